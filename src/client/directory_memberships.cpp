/*
 * Remembers, in an ini file under the joined-games root, which lobbies and saved galaxies an
 * account has on each directory server, and turns that record into rows for servers other than the
 * connected one. A section per account numbers the servers as Host0, Host1 and so on, and each
 * server has a pending and a started group of entries. The remember and forget functions write the
 * current server's groups, while the reader rebuilds DirectoryOtherRows from the rest. Switching
 * servers rereads those rows, closes the connection and connects to the chosen one, with an
 * offline attempt if that fails.
 */
#include "client/directory_memberships.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "client/client_files.h"
#include "client/resume_polling.h"
#include "game.h"
#include "net/host_address.h"
#include "net/seat_ids.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "storage/save_codec.h"

namespace {

// Bounds both the entries read from one group and the total rows kept over all servers, so a huge
// stored Count cannot make the reading run on.
constexpr int kOtherRowsMax = 4096;

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

// Changes only A to Z, so the result does not depend on the locale and bytes above ASCII pass
// through unchanged.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string membershipsPath(Game& g) {
    return pathJoin(clientJoinedGamesRoot(g), kDirectoryMembershipsFile);
}

// This text is the identity of a server in the file, compared byte for byte, so the writers and
// the readers must all build it here.
std::string currentEndpoint(Game& g) {
    return lowerAscii(sv(g).HostAddress) + ":" + std::to_string(sv(g).HostPort);
}

// A stored count with its fraction cut, clamped to 0..`most`.
int storedCount(const IniFile& ini, const std::string& section, const std::string& key, int most) {
    const double v = std::trunc(ini.readReal(section, key, 0));
    return int(std::clamp(v, 0.0, double(most)));
}

std::string hostKey(int i) {
    return "Host" + std::to_string(i);
}

// The index of the server with this endpoint, or `servers` when it is not remembered.
int serverIndex(const IniFile& ini, const std::string& section, int servers,
                const std::string& endpoint) {
    for (int i = 0; i < servers; ++i)
        if (ini.readString(section, hostKey(i), "") == endpoint) return i;
    return servers;
}

// For section "S" and server 2 this gives "S_2_Pending" or "S_2_Started". The group is tied to the
// server's index, so remembered hosts must keep their numbers.
std::string groupName(const std::string& section, int server, bool pending) {
    return section + "_" + std::to_string(server) + (pending ? "_Pending" : "_Started");
}

// The closing bar matters for prefix matching: "7|4|" does not match an entry for 7 and 42, which
// begins "7|42|".
std::string entryPrefix(uint32_t high, uint32_t low) {
    return std::to_string(high) + "|" + std::to_string(low) + "|";
}

// Writes only on a real change. The hasKey test tells a missing key from one stored as empty text,
// which would otherwise both read as "".
void putText(IniFile& ini, const std::string& section, const std::string& key,
             const std::string& v) {
    if (!ini.hasKey(section, key) || ini.readString(section, key, "") != v)
        (void)ini.writeString(section, key, v);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Names the section by account and not by server, so one account's memberships on several servers
// share a section. An empty result means there is no resume scope yet, and the callers then
// neither read nor write the file.
std::string scr_ClientDirectoryLocalSection(Game& g) {
    if (scr_ClientResumeScope(g).empty()) return {};
    const obj_ServerController& s = sv(g);
    // Brackets are escaped as in the resume scope: a bracket in the account service's address
    // (an IPv6 literal) would otherwise end the section name and lose the memberships.
    return clientIniSectionText(s.PrivateDirectoryClient
                                    ? "private-device|" + s.PrivateDirectoryClientKey
                                    : lowerAscii(s.SharedAuthBaseURL) + "|" +
                                          lowerAscii(s.SharedAuthUsername));
}

// With `one` set, a single entry is updated or appended and the others stay; without it, the whole
// group is rewritten from the rows in memory. The started group takes its rows from the resume
// list, the pending group from DirectoryPendingRows.
void scr_ClientDirectoryRememberRows(Game& g, bool pending,
                                     const std::optional<DirectoryClientRow>& one) {
    const std::string section = scr_ClientDirectoryLocalSection(g);
    if (section.empty()) return;
    FileSystem& fs = g.platform.files();
    const std::string root = clientJoinedGamesRoot(g);
    if (!fs.makeDirs(root) || !fs.dirExists(root)) return;
    IniFile ini;
    // A file that exists but cannot be read is left as it is.
    if (!ini.open(fs, membershipsPath(g))) return;
    const int servers = storedCount(ini, section, "Servers", kMembershipServersMax);
    const std::string endpoint = currentEndpoint(g);
    const int i = serverIndex(ini, section, servers, endpoint);
    // An unknown endpoint gives an index equal to the number of servers, so this stops only when
    // the table is full and the current server is not in it. With room left, say 2 servers stored,
    // the new one becomes Host2 and Servers becomes 3.
    if (i >= kMembershipServersMax) return;
    if (i == servers) {
        (void)ini.writeString(section, hostKey(i), endpoint);
        (void)ini.writeReal(section, "Servers", servers + 1);
    }
    const std::string group = groupName(section, i, pending);
    if (one) {
        const int stored = storedCount(ini, group, "Count", kMembershipPendingSlots);
        const std::string prefix = entryPrefix(one->high, one->low);
        // Ends at the entry with the same ids, whose label is then refreshed, or at `stored`,
        // which appends. When every slot is taken by other entries the lobby is not recorded.
        int k = 0;
        while (k < stored && !startsWith(ini.readString(group, std::to_string(k), ""), prefix)) ++k;
        if (k < kMembershipPendingSlots) {
            putText(ini, group, std::to_string(k), prefix + scr_SaveEncode(one->label));
            if (k == stored) (void)ini.writeReal(group, "Count", stored + 1);
        }
        (void)ini.close(fs);
        return;
    }
    const obj_ServerController& s = sv(g);
    // The resume list lies in parallel arrays with a separate count, so the shortest of them
    // limits the loop and no index runs past an end.
    const size_t rows =
        pending
            ? s.DirectoryPendingRows.size()
            : std::min({size_t(std::max(0, s.DirectoryResumeCount)), s.DirectoryResumeHighAR.size(),
                        s.DirectoryResumeLowAR.size(), s.DirectoryResumeNameAR.size()});
    // The default of -1 never equals a row count, so a missing Count is written even for an empty
    // list. When a list shrinks from 5 to 3, entries 3 and 4 stay in the file, but readers stop at
    // Count.
    if (ini.readReal(group, "Count", -1) != double(rows))
        (void)ini.writeReal(group, "Count", double(rows));
    for (size_t r = 0; r < rows; ++r) {
        const std::string entry =
            pending ? entryPrefix(s.DirectoryPendingRows[r].high, s.DirectoryPendingRows[r].low) +
                          scr_SaveEncode(s.DirectoryPendingRows[r].label)
                    : entryPrefix(s.DirectoryResumeHighAR[r], s.DirectoryResumeLowAR[r]) +
                          scr_SaveEncode(s.DirectoryResumeNameAR[r]);
        putText(ini, group, std::to_string(r), entry);
    }
    (void)ini.close(fs);
}

void scr_ClientDirectoryRememberLobby(Game& g) {
    const obj_ServerController& s = sv(g);
    // Nothing is recorded before the authentication state reaches 3.
    if (s.ClientAuthState != 3) return;
    scr_ClientDirectoryRememberRows(
        g, true,
        DirectoryClientRow{s.DirectoryClientLobbyHigh, s.DirectoryClientLobbyLow,
                           s.DirectoryClientLobbyName});
}

// The row in memory goes first, so it disappears even when there is no file or the server is not
// remembered in it.
void scr_ClientDirectoryForgetLobby(Game& g, uint32_t high, uint32_t low) {
    obj_ServerController& s = sv(g);
    std::erase_if(s.DirectoryPendingRows,
                  [&](const DirectoryClientRow& r) { return r.high == high && r.low == low; });
    s.DirectoryResumeNextPollMS = 0;
    const std::string section = scr_ClientDirectoryLocalSection(g);
    FileSystem& fs = g.platform.files();
    const std::string path = membershipsPath(g);
    IniFile ini;
    if (section.empty() || !fs.exists(path) || !ini.open(fs, path)) return;
    const int servers = storedCount(ini, section, "Servers", kMembershipServersMax);
    const int i = serverIndex(ini, section, servers, currentEndpoint(g));
    if (i >= servers) return;
    const std::string group = groupName(section, i, true);
    const int stored = storedCount(ini, group, "Count", kMembershipPendingSlots);
    const std::string prefix = entryPrefix(high, low);
    // A matching entry is emptied and not removed, so later entries keep their numbers and Count
    // stays right. The reader skips an emptied entry because it yields no ids. The loop does not
    // stop at the first match, so duplicates are cleared too.
    for (int k = 0; k < stored; ++k)
        if (startsWith(ini.readString(group, std::to_string(k), ""), prefix))
            (void)ini.writeString(group, std::to_string(k), "");
    (void)ini.close(fs);
}

void scr_ClientDirectoryReadOtherRows(Game& g) {
    obj_ServerController& s = sv(g);
    s.DirectoryOtherRows.clear();
    const std::string section = scr_ClientDirectoryLocalSection(g);
    // Recorded even when empty, so the rows can be matched to the account they were read for.
    s.DirectoryOtherRowsScope = section;
    FileSystem& fs = g.platform.files();
    const std::string path = membershipsPath(g);
    IniFile ini;
    if (section.empty() || !fs.exists(path) || !ini.open(fs, path)) return;
    const std::string current = currentEndpoint(g);
    std::unordered_set<std::string> seen;
    const int servers = storedCount(ini, section, "Servers", kMembershipServersMax);
    // Normalising an address writes ParsedHostPort; the reading must not disturb it.
    const int parsedPort = s.ParsedHostPort;
    for (int i = 0; i < servers; ++i) {
        const std::string endpoint = ini.readString(section, hostKey(i), "");
        // The connected server is left out because its memberships are already held in the pending
        // rows and the resume list.
        if (endpoint.empty() || endpoint == current) continue;
        // The port comes back through ParsedHostPort, so it has to be read straight after this
        // call. An endpoint stored as "Host:7000" is refused below, since the rebuilt text is in
        // lower case.
        const std::string address = scr_NetworkNormalizeHostAddress(g, endpoint);
        const int port = s.ParsedHostPort;
        // Only endpoints stored in canonical form are used.
        if (address.empty() || lowerAscii(address) + ":" + std::to_string(port) != endpoint)
            continue;
        // Started entries are read first, so when a galaxy is stored in both groups the duplicate
        // check keeps the started row and drops the pending one.
        for (const bool pending : {false, true}) {
            const std::string group = groupName(section, i, pending);
            const int count = storedCount(ini, group, "Count", kOtherRowsMax);
            for (int r = 0; r < count && s.DirectoryOtherRows.size() < size_t(kOtherRowsMax); ++r) {
                const std::string entry = ini.readString(group, std::to_string(r), "");
                uint32_t high = 0, low = 0;
                const std::string name = scr_SaveDecode(scr_SaveToken(entry, 2));
                // Zero ids are refused here, which leaves a zero `high` free to mean "any row"
                // when switching servers.
                if (!clientDigitsU32(scr_SaveToken(entry, 0), high) ||
                    !clientDigitsU32(scr_SaveToken(entry, 1), low) || high == 0 || low == 0 ||
                    !scr_PlayerNameValid(name))
                    continue;
                if (!seen.insert(endpoint + "|" + std::to_string(high) + "|" + std::to_string(low))
                         .second)
                    continue;
                s.DirectoryOtherRows.push_back(
                    {address, port, name, endpoint, high, low, !pending});
            }
        }
    }
    s.ParsedHostPort = parsedPort;
}

// Returns indexes into the lobby list arrays, not ids. Lobbies where the account already holds a
// seat are left out, so they are not shown twice beside the pending rows.
std::vector<int> scr_ClientDirectoryOpenRows(Game& g) {
    const obj_ServerController& s = sv(g);
    std::vector<int> rows;
    const int count = std::min(s.DirectoryClientListCount, int(s.DirectoryClientHighAR.size()));
    for (int i = 0; i < count; ++i) {
        const bool pending =
            std::any_of(s.DirectoryPendingRows.begin(), s.DirectoryPendingRows.end(),
                        [&](const DirectoryClientRow& r) {
                            return r.high == s.DirectoryClientHighAR[size_t(i)] &&
                                   r.low == s.DirectoryClientLowAR[size_t(i)];
                        });
        if (!pending) rows.push_back(i);
    }
    return rows;
}

// With 5 listed lobbies of which 2 are pending, 3 rows on other servers and 4 saved galaxies, the
// count is 3 + 2 + 3 + 4 = 12. Saved galaxies count only once the resume list is ready.
int scr_ClientDirectoryCombinedCount(Game& g) {
    const obj_ServerController& s = sv(g);
    return int(scr_ClientDirectoryOpenRows(g).size() + s.DirectoryPendingRows.size() +
               s.DirectoryOtherRows.size()) +
           (s.DirectoryResumeReady ? std::max(0, s.DirectoryResumeCount) : 0);
}

// A zero `high` takes the first remembered row on that endpoint, whatever `low` is. True means the
// switch was begun, not that it connected; false means the current connection was left untouched.
bool scr_ClientDirectorySwitchServer(Game& g, const std::string& endpoint, uint32_t high,
                                     uint32_t low) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryClientActive || s.DirectoryClientPurpose != 2 || s.DirectoryClientInLobby ||
        s.DirectoryResumePending || s.ClientAuthState != 3)
        return false;
    scr_ClientDirectoryReadOtherRows(g);
    const auto it = std::find_if(
        s.DirectoryOtherRows.begin(), s.DirectoryOtherRows.end(), [&](const DirectoryOtherRow& r) {
            return r.endpoint == endpoint && (high == 0 || (r.high == high && r.low == low));
        });
    if (it == s.DirectoryOtherRows.end()) return false;
    // A copy: closing the connection empties the rows.
    const DirectoryOtherRow row = *it;
    // Worked out while the current connection still gives the scope.
    const std::optional<DirectoryOfflineTargetRecord> target =
        row.started ? scr_ClientResumeOfflineTarget(g, row.address, row.port, row.high, row.low)
                    : std::nullopt;
    // Taken before the close, so the command below follows the kind of directory being left.
    const bool privateDirectory = s.PrivateDirectoryClient;
    seamRun(g.ClientController.Seams.NetworkClose, g, true);
    s.NetworkMode = 0;
    s.DirectoryClientPurpose = 2;
    s.DirectoryClientPage = 0;
    s.PendingJoinAddress = row.address;
    s.PendingJoinPort = row.port;
    s.JoinIntent = 1;
    const auto& command = g.ClientController.Seams.NetworkCommand;
    if (command) command(g, privateDirectory ? "CompleteJoin" : "CompleteDirectoryConnect");
    // After the connect command, which resets the membership and resume state.
    s.DirectoryOfflineTarget = target;
    // NetworkMode was set to 0 above, so any value but 2 here means the connect did not take hold,
    // which includes the case where no command seam is set.
    if (s.NetworkMode != 2) (void)scr_ClientResumeTryOffline(g);
    return true;
}
