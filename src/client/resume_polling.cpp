/*
 * Tracks which turns of its saved galaxies the client has opened, polls the server for the galaxy
 * list and falls back to a cached turn when a galaxy cannot be opened. Records in the ini file are
 * grouped by scope, the signed-in account or device on one endpoint, and an empty scope means
 * nothing is read or stored. scr_ClientResumeMarkOpened writes those records;
 * scr_ClientResumeRefreshStatus and scr_ClientResumeOfflineTarget read them back. Two frame steps
 * share the ServerController's state: the offline step times a pending open request and passes a
 * failure on to the cached turn, while the poll step stays idle as long as such a request is
 * pending.
 */
#include "client/resume_polling.h"

#include <algorithm>
#include <cmath>

#include "client/campaign_cache.h"
#include "client/client_files.h"
#include "client/directory_client.h"
#include "client/directory_memberships.h"
#include "client/shared_auth_identity.h"
#include "game.h"
#include "net/network_transport.h"
#include "net/private_seat_wire.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "storage/save_codec.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

// The wait after a poll that went unanswered.
constexpr int64_t kPollEveryMs = 15000;
// The shorter wait after a poll that could not be sent at all.
constexpr int64_t kPollRetryMs = 1000;
// Keys here name a campaign and seat, such as "Campaign_7-9_3-4", and the value is the scope that
// last recorded that seat's cache.
constexpr const char* kCacheOwners = "CacheOwners";

obj_ServerController& sv(Game& g) {
    return g.ServerController;
}

int64_t nowMs(Game& g) {
    return g.platform.clock().runMs();
}

void status(Game& g, std::string_view text) {
    g.ClientController.OrderStatus = std::string(scr_Text(g, text));
}

// Changes only A to Z, so other bytes, including those of UTF-8 letters, pass through unchanged.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// High 7 and low 9 give "Campaign_7-9", which serves both as an ini key and as the campaign's
// cache directory name.
std::string campaignKey(uint32_t high, uint32_t low) {
    return "Campaign_" + std::to_string(high) + "-" + std::to_string(low);
}

std::string resumeFilePath(Game& g) {
    return pathJoin(clientJoinedGamesRoot(g), kResumeTurnsFile);
}

// A stored number as a u32; 0 when missing or not a whole number in range.
uint32_t storedU32(const IniFile& ini, const std::string& section, const std::string& key) {
    const double v = ini.readReal(section, key, 0);
    // The range test comes before the cast because converting a double outside the u32 range is
    // undefined.
    return scr_ClientResumeSeenValid(v) ? uint32_t(v) : 0;
}

// Writes only what changes, so that a turn seen again does not rewrite the file.
void putNumber(IniFile& ini, const std::string& section, const std::string& key, uint32_t v) {
    if (!ini.hasKey(section, key) || ini.readReal(section, key, -1) != double(v))
        (void)ini.writeReal(section, key, double(v));
}

void putText(IniFile& ini, const std::string& section, const std::string& key,
             const std::string& v) {
    // The key test matters for an empty text: a missing key also reads as "", and without the test
    // the empty value would never be stored.
    if (!ini.hasKey(section, key) || ini.readString(section, key, "") != v)
        (void)ini.writeString(section, key, v);
}

// Also clears the pending open request, so that scr_ClientResumeOfflineStep stops timing it.
void closeKeepingSignIn(Game& g) {
    seamRun(g.ClientController.Seams.NetworkClose, g, true);
    sv(g).DirectoryResumePending = false;
}

void updateLayout(Game& g) {
    g.ClientController.ScreenRevision.bump();
}

}  // namespace

// Brackets are replaced after scr_SaveEncode has run, so the encoder never sees the percent signs
// added here.
std::string clientIniSectionText(std::string_view text) {
    const std::string encoded = scr_SaveEncode(text);
    std::string out;
    out.reserve(encoded.size());
    for (char c : encoded) {
        if (c == '[') {
            out += "%5B";
        } else if (c == ']') {
            out += "%5D";
        } else {
            out += c;
        }
    }
    return out;
}

// Writes `out` only on success; a caller's earlier value survives a refused token.
bool clientDigitsU32(std::string_view token, uint32_t& out) {
    if (token.empty()) return false;
    uint64_t v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        // Holding the value at 2^33 keeps a long run of digits from wrapping the 64-bit sum, while
        // still leaving it above the u32 limit tested below.
        v = std::min<uint64_t>(v * 10 + uint64_t(c - '0'), uint64_t(1) << 33);
    }
    if (v > 4294967295u) return false;
    out = uint32_t(v);
    return true;
}

// Leaves the received list and DirectoryResumePending alone. A next poll time of 0 makes a poll
// due as soon as the other conditions in scr_ClientResumePollStep hold.
void scr_ClientResumeReset(Game& g) {
    obj_ServerController& s = sv(g);
    s.DirectoryOfflineTarget.reset();
    s.DirectoryPendingRows.clear();
    s.DirectoryOtherRows.clear();
    s.DirectoryOtherRowsScope.clear();
    s.DirectoryResumePollInFlight = false;
    s.DirectoryResumePollStartedMS = 0;
    s.DirectoryResumeNextPollMS = 0;
    s.DirectoryResumeNewAR.clear();
    s.DirectoryResumeTurnReadyAR.clear();
}

std::string scr_ClientResumeScope(Game& g) {
    return scr_ClientResumeScope(g, sv(g).HostAddress, sv(g).HostPort);
}

std::string scr_ClientResumeScope(Game& g, const std::string& address, int port) {
    const obj_ServerController& s = sv(g);
    // A scope exists only in mode 2 with authentication state 3, so callers that need one must ask
    // before the connection is given up.
    if (s.NetworkMode != 2 || s.ClientAuthState != 3 || address.empty() || port < 1 || port > 65535)
        return {};
    // The address is lower-cased so that the same host typed in another case finds the same
    // records.
    const std::string endpoint = lowerAscii(address) + ":" + std::to_string(port);
    // A private device key takes precedence over the shared sign-in. The "private-device" prefix
    // sets these scopes apart from the account scopes below.
    if (s.PrivateDirectoryClient && scr_PrivateSeatHex(s.PrivateDirectoryClientKey, 128))
        return clientIniSectionText("private-device|" + endpoint + "|" +
                                    s.PrivateDirectoryClientKey);
    if (!s.ClientKeswynAuthentication || !s.SharedAuthIntegrationEnabled ||
        !scr_SharedAuthUsernameValid(s.SharedAuthUsername))
        return {};
    // The sign-in service is part of the scope, so the same user name on two services keeps
    // separate records.
    return clientIniSectionText(lowerAscii(s.SharedAuthBaseURL) + "|" + endpoint + "|" +
                                lowerAscii(s.SharedAuthUsername));
}

bool scr_ClientResumeSeenValid(double value) {
    // NaN and infinity fail the first test, and a fraction such as 2.5 fails the comparison with
    // its floor.
    return std::isfinite(value) && value == std::floor(value) && value >= 0 &&
           value <= 4294967295.0;
}

void scr_ClientResumeRefreshStatus(Game& g) {
    obj_ServerController& s = sv(g);
    FileSystem& fs = g.platform.files();
    const std::string scope = scr_ClientResumeScope(g);
    const std::string path = resumeFilePath(g);
    IniFile ini;
    // A missing or unreadable file is no error here: each row then counts as last seen at turn 0.
    const bool read = !scope.empty() && fs.exists(path) && ini.open(fs, path);
    // The smallest of the count and the list lengths bounds the loop, so lists of unequal length
    // are never read past their end.
    const size_t rows =
        std::min({size_t(std::max(0, s.DirectoryResumeCount)), s.DirectoryResumeHighAR.size(),
                  s.DirectoryResumeLowAR.size(), s.DirectoryResumeTurnAR.size(),
                  s.DirectoryResumeSubmittedAR.size()});
    s.DirectoryResumeNewAR.assign(rows, false);
    s.DirectoryResumeTurnReadyAR.assign(rows, false);
    for (size_t r = 0; r < rows; ++r) {
        const uint32_t seen =
            read ? storedU32(ini, scope,
                             campaignKey(s.DirectoryResumeHighAR[r], s.DirectoryResumeLowAR[r]))
                 : 0;
        // With turn 5 stored, turn 6 is new and turn 5 is not. The comparison is made in 64 bits,
        // so a negative turn does not turn into a large unsigned one.
        s.DirectoryResumeNewAR[r] = !scope.empty() && int64_t(s.DirectoryResumeTurnAR[r]) > seen;
        s.DirectoryResumeTurnReadyAR[r] = !s.DirectoryResumeSubmittedAR[r];
    }
}

bool scr_ClientResumeMarkOpened(Game& g, uint32_t high, uint32_t low, int turn, uint32_t seatHigh,
                                uint32_t seatLow) {
    const std::string scope = scr_ClientResumeScope(g);
    // A missing seat pair does not stop the record: the turn is still stored, but the offline
    // details are left as they were.
    if (scope.empty() || high == 0 || low == 0 || turn < 1) return false;
    FileSystem& fs = g.platform.files();
    if (!fs.makeDirs(clientJoinedGamesRoot(g))) return false;
    IniFile ini;
    // A file that exists but cannot be read is left alone rather than replaced by a new one.
    if (!ini.open(fs, resumeFilePath(g))) return false;
    const std::string key = campaignKey(high, low);
    // With turn 12 stored, opening turn 9 keeps 12, and putNumber then has nothing to write.
    putNumber(ini, scope, key, std::max(storedU32(ini, scope, key), uint32_t(turn)));
    if (seatHigh > 0 && seatLow > 0) {
        // One seat pair is kept per campaign and scope, so the last seat opened is the one offered
        // offline.
        putNumber(ini, scope, key + "_SeatHigh", seatHigh);
        putNumber(ini, scope, key + "_SeatLow", seatLow);
        // Storing the scope here replaces an earlier owner, which can then no longer open this
        // seat's cache offline.
        putText(ini, kCacheOwners,
                key + "_" + std::to_string(seatHigh) + "-" + std::to_string(seatLow), scope);
    }
    // The file is closed before the refresh because the refresh opens it again from disk and must
    // find the new turn there.
    const bool written = ini.close(fs);
    scr_ClientResumeRefreshStatus(g);
    return written;
}

std::string scr_ClientResumeRowStatus(Game& g, int row) {
    const obj_ServerController& s = sv(g);
    // The flag lists are checked as well as the count, since the refresh may have made them
    // shorter than DirectoryResumeCount.
    if (row < 0 || row >= s.DirectoryResumeCount || size_t(row) >= s.DirectoryResumeNewAR.size() ||
        size_t(row) >= s.DirectoryResumeTurnReadyAR.size())
        return {};
    // A new row with orders still to give reads " / New / Turn ready".
    std::string text = " / ";
    if (s.DirectoryResumeNewAR[size_t(row)]) text += std::string(scr_Text(g, "New")) + " / ";
    text +=
        scr_Text(g, s.DirectoryResumeTurnReadyAR[size_t(row)] ? "Turn ready" : "Orders submitted");
    return text;
}

std::optional<DirectoryOfflineTargetRecord> scr_ClientResumeOfflineTarget(
    Game& g, const std::string& address, int port, uint32_t high, uint32_t low) {
    FileSystem& fs = g.platform.files();
    // The scope is built for the given endpoint, which need not be the current host, but the
    // client must still be signed in at this moment.
    const std::string scope = scr_ClientResumeScope(g, address, port);
    const std::string path = resumeFilePath(g);
    IniFile ini;
    if (scope.empty() || !fs.exists(path) || !ini.open(fs, path)) return std::nullopt;
    const std::string key = campaignKey(high, low);
    const uint32_t seatHigh = storedU32(ini, scope, key + "_SeatHigh");
    const uint32_t seatLow = storedU32(ini, scope, key + "_SeatLow");
    // Seat numbers of 0 mean that no seat was recorded for this campaign under this scope.
    if (seatHigh == 0 || seatLow == 0) return std::nullopt;
    // A cache that another account or device saved last is never offered to this one.
    const std::string owner = ini.readString(
        kCacheOwners, key + "_" + std::to_string(seatHigh) + "-" + std::to_string(seatLow), "");
    if (owner != scope) return std::nullopt;
    const std::string cache = pathJoin(pathJoin(clientJoinedGamesRoot(g), key),
                                       "Current_" + seatFileStem(seatHigh, seatLow) + ".hxp");
    if (!fs.exists(cache)) return std::nullopt;
    return DirectoryOfflineTargetRecord{cache, address, port, high, low};
}

bool scr_ClientResumeTryOffline(Game& g) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryOfflineTarget) return false;
    // The target is copied before it is disarmed, so it is tried once only, even if loading the
    // cache fails.
    const DirectoryOfflineTargetRecord target = *s.DirectoryOfflineTarget;
    s.DirectoryOfflineTarget.reset();
    const int mode = s.NetworkMode;
    const int socket = s.ClientSocket;
    // Mode 4 first, so that opening the cache does not store it again.
    s.NetworkMode = 4;
    if (!scr_ClientLoadLatestCampaignCache(g, target.path, target.high, target.low)) {
        // Only the mode is put back here; the caller decides how to report the failure.
        s.NetworkMode = mode;
        return false;
    }
    // The loader let go of the socket; the close must still release it.
    s.ClientSocket = socket;
    closeKeepingSignIn(g);
    // Set again after the close, so that mode 4 holds whatever the close did to it. The resume
    // scope is empty from here until the mode is 2 again.
    s.NetworkMode = 4;
    s.HostAddress = target.address;
    s.HostPort = target.port;
    sessionMenuClose(s, SessionMenu::DirectoryDestination);
    sessionMenuClose(s, SessionMenu::JoinMode);
    s.ConnectionRetryAvailable = false;
    g.global.StartupTitleHierarchyActive = false;
    updateLayout(g);
    g.ClientController.OrderStatus = scr_TextFormat(
        g, "Server unavailable. Opened cached Turn {0} offline.", g.ClientController.TurnNumber);
    return true;
}

bool scr_ClientResumeConnectionFailed(Game& g) {
    obj_ServerController& s = sv(g);
    // With neither an open request nor an armed target the failure is not the resume's, and the
    // caller has to handle it.
    if (!s.DirectoryResumePending && !s.DirectoryOfflineTarget) return false;
    if (scr_ClientResumeTryOffline(g)) return true;
    // No cached turn could be opened, so the player goes back to the directory destination menu.
    // The result is still true because the failure has been dealt with.
    closeKeepingSignIn(g);
    s.NetworkMode = 0;
    s.DirectoryClientPurpose = 2;
    sessionMenuOpen(s, SessionMenu::DirectoryDestination);
    sessionMenuClose(s, SessionMenu::JoinMode);
    updateLayout(g);
    status(g, "Could not open Galaxy. No usable offline turn is available.");
    return true;
}

bool scr_ClientResumeOfflineStep(Game& g) {
    obj_ServerController& s = sv(g);
    if (!s.DirectoryResumePending) return false;
    int64_t progress = s.DirectoryResumeStartedMS;
    // A galaxy still arriving in chunks is progress: only silence fails the request.
    if (const NetworkTransportRecord* r = networkTransportFind(g, s.ClientSocket);
        r && r->rxSize > 0)
        progress = std::max(progress, r->rxSeen);
    // With a 5000 ms limit, a request started at 1000 would fail at 6000; if data last arrived at
    // 9000 and is still buffered, it fails at 14000.
    if (nowMs(g) - progress < s.ConnectionHandshakeTimeoutMS) return false;
    return scr_ClientResumeConnectionFailed(g);
}

void scr_ClientResumePollStep(Game& g) {
    obj_ServerController& s = sv(g);
    // Polls only while the signed-in client is looking at a list it already has, outside a lobby
    // and with no open request or login in the way.
    if (s.NetworkMode != 2 || !s.DirectoryClientActive || s.DirectoryClientPurpose != 2 ||
        !s.DirectoryClientListReady || s.DirectoryClientInLobby || s.DirectoryResumePending ||
        !s.ClientConnectionReady || s.ClientAuthState != 3 || g.ClientController.AccountLoginOpen)
        return;
    const int64_t now = nowMs(g);
    if (s.DirectoryResumePollInFlight) {
        // An unanswered poll holds back the next one until the handshake time-out. The old list
        // stays in place, and the message appears only if there is one to show.
        if (now - s.DirectoryResumePollStartedMS < s.ConnectionHandshakeTimeoutMS) return;
        s.DirectoryResumePollInFlight = false;
        s.DirectoryResumeNextPollMS = now + kPollEveryMs;
        if (s.DirectoryResumeReady)
            status(g, "Could not refresh turn status. Showing the last received list.");
        return;
    }
    if (now < s.DirectoryResumeNextPollMS) return;
    // The other rows belong to a local section; when that has changed they are read again before
    // the request goes out.
    if (s.DirectoryOtherRowsScope != scr_ClientDirectoryLocalSection(g))
        scr_ClientDirectoryReadOtherRows(g);
    if (scr_ClientDirectorySend(g, "ResumeList")) {
        s.DirectoryClientListRequested = true;
    } else {
        // Without this delay a failing send would be repeated every frame.
        s.DirectoryResumeNextPollMS = now + kPollRetryMs;
    }
}
