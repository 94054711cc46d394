/*
 * Finds the newest beginning checkpoint of a stored campaign and reads from it who holds which
 * seat. Both probes clear the Routed* fields, then pass a callback to one shared routine, which
 * picks the file, takes its records from the cache or the disk, fills the campaign's Routed*
 * fields and replays the seat lines in file order. The callback runs before the checkpoint's
 * checks are judged, so what it collects counts only when that routine returns true. After a
 * failed probe the Routed* fields can therefore still hold values.
 */
#include "storage/campaign_probe.h"

#include <limits>
#include <string_view>

#include "game.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_format.h"
#include "storage/save_codec.h"

// Leaves path untouched when no folder qualifies. With Turn3, Turn12 and Turn7 found in that order
// and no checkpoint in Turn12, best goes from -1 to 3, stays 3 at Turn12, and ends at 7.
int64_t saveNewestCheckpoint(FileSystem& fs, const std::string& hostFolder, std::string& path) {
    int64_t best = -1;
    for (std::string n = fs.findFirst(pathJoin(hostFolder, "Turn*"), true); !n.empty();
         n = fs.findNext()) {
        const int64_t round = saveTurnFolderRound(n);
        if (round <= best) continue;
        const std::string file =
            pathJoin(pathJoin(hostFolder, n), masterFileName(kMasterBeginningState));
        if (!fs.exists(file)) continue;
        best = round;
        path = file;
    }
    fs.findClose();
    return best;
}

namespace {

// What the probe reads of a checkpoint: the last of each head record and every seat line.
bool readProbedCheckpoint(FileSystem& fs, const std::string& path, CampaignProbeRead& out) {
    bool tooLarge = false;
    size_t size = 0;
    const int file = fs.pieceOpenRead(path, std::numeric_limits<size_t>::max(), tooLarge, size);
    if (file < 0) return false;
    const auto record = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view tag = line.substr(0, line.find('|'));
        // The end is good only when "END" is the file's last record.
        if (!line.empty()) out.end = tag == masterTag(MasterRecord::End);
        if (tag == masterTag(MasterRecord::Header)) {
            out.format = scr_SaveNumber(line, 1);
            out.beginningState = scr_SaveToken(line, 2) == kMasterBeginningState;
            out.headerSeen = true;
        } else if (tag == masterTag(MasterRecord::Campaign)) {
            out.campaignHigh = scr_SaveNumber(line, 1);
            out.campaignLow = scr_SaveNumber(line, 2);
            out.campaignSeen = true;
        } else if (tag == masterTag(MasterRecord::GalaxyName)) {
            out.galaxyName = scr_SaveDecode(scr_SaveToken(line, 1));
        } else if (tag == masterTag(MasterRecord::State)) {
            out.turn = scr_SaveNumber(line, 1);
            out.playerCount = scr_SaveNumber(line, 4);
            out.stateSeen = true;
        } else if (tag == masterTag(MasterRecord::Player) ||
                   tag == masterTag(MasterRecord::NPCHome)) {
            // Copied into a string of its own, because the view points into the read buffer, which
            // is erased after each piece.
            out.seatLines.emplace_back(line);
        }
    };
    // Scanned in large pieces, each line looked at where it lies: a line at a time through a
    // stream copied every byte twice more.
    std::string text;
    bool readable = true;
    for (;;) {
        const int64_t n = fs.pieceRead(file, text, size_t(1) << 18);
        if (n < 0) readable = false;
        if (n <= 0) break;
        size_t pos = 0;
        for (size_t nl; (nl = text.find('\n', pos)) != std::string::npos; pos = nl + 1)
            record(std::string_view(text).substr(pos, nl - pos));
        // Keeps the unfinished tail so that the next piece continues it. With "A|1\nB|2" in the
        // buffer, "A|1" is recorded, four characters go and "B|2" waits; without a newline pos
        // stays 0 and nothing is dropped.
        text.erase(0, pos);
    }
    // The last line may lack its newline. After a read error the tail may be half a record, so it
    // is left out.
    if (readable && !text.empty()) record(text);
    fs.pieceClose(file);
    return readable;
}

// The newest beginning checkpoint of a campaign, read once per version of the file: fills
// the routed path, name, round and player count; `seatLine` sees every PLAYER and NPCHOME
// line with its tag. True when the header, campaign, round and end all check out.
template <class SeatLine>
bool probeNewestCheckpoint(Game& g, double high, double low, SeatLine&& seatLine) {
    obj_ServerController& s = g.ServerController;
    if (!(high > 0) || !(low > 0)) return false;
    if (high > kCampaignIDMax || low > kCampaignIDMax) return false;
    FileSystem& fs = g.platform.files();
    // The folder name is formatted from the validated numbers alone.
    const std::string host = pathJoin(
        pathJoin(s.SaveRoot, saveCampaignFolderName(uint32_t(high), uint32_t(low))), "Host");
    if (!fs.dirExists(host)) return false;
    const int64_t round = saveNewestCheckpoint(fs, host, s.RoutedCampaignPath);
    if (round < 1) return false;

    // A directory probes every campaign of a player for each resume list: a file already
    // read is not read again until it is replaced.
    auto& cache = g.global.ProbeCache;
    const std::optional<FileStamp> before = fs.stamp(s.RoutedCampaignPath);
    const CampaignProbeRead* read = nullptr;
    if (before) {
        // Keyed by the host folder, so a newer round takes over the campaign's entry. A hit needs
        // the same path and the same stamp.
        const auto it = cache.find(host);
        if (it != cache.end() && it->second.path == s.RoutedCampaignPath &&
            it->second.stamp == *before)
            read = &it->second;
    }
    CampaignProbeRead fresh;
    if (!read) {
        if (!readProbedCheckpoint(fs, s.RoutedCampaignPath, fresh)) return false;
        read = &fresh;
        // Stamped again after reading: if the file was replaced meanwhile, the two stamps differ
        // and the result serves this call alone without entering the cache.
        const std::optional<FileStamp> after = fs.stamp(s.RoutedCampaignPath);
        if (before && after && *before == *after) {
            // Replacing a known campaign's entry does not grow the map, so only a new key at the
            // limit empties it. No pointer is lost, since read points at fresh here.
            if (cache.size() >= kProbeCacheFiles && !cache.count(host)) cache.clear();
            fresh.stamp = *before;
            fresh.path = s.RoutedCampaignPath;
            read = &(cache[host] = std::move(fresh));
        }
    }
    s.RoutedCampaignName = read->galaxyName;
    s.RoutedTurn = read->turn;
    s.RoutedPlayerCount = read->playerCount;
    for (const std::string& line : read->seatLines)
        seatLine(std::string_view(line).substr(0, line.find('|')), std::string_view(line));
    const bool header = read->headerSeen && read->format >= s.MinimumSaveFormatVersion &&
                        read->format <= s.SaveFormatVersion && read->beginningState;
    const bool campaign =
        read->campaignSeen && read->campaignHigh == high && read->campaignLow == low;
    // Ties the content to its folder: a Turn12 folder whose state record says turn 11 fails.
    const bool state = read->stateSeen && read->turn == double(round);
    return header && campaign && state && read->end;
}

void clearRouted(obj_ServerController& s) {
    s.RoutedCampaignPath.clear();
    s.RoutedCampaignName.clear();
    s.RoutedTurn = s.RoutedPlayerID = s.RoutedOpaqueHigh = s.RoutedOpaqueLow = 0;
    s.RoutedSubmitted = s.RoutedPlayerCount = s.RoutedRaceID = s.RoutedHomeID = 0;
    s.RoutedDirectorySeatAccount = 0;
    s.RoutedDirectorySeatName.clear();
}

}  // namespace

bool scr_SaveProbeCampaign(Game& g, double high, double low, double kind, double identityHigh,
                           double identityLow, double directorySeat) {
    obj_ServerController& s = g.ServerController;
    clearRouted(s);
    // Tested after the clearing, so a refused kind also leaves no earlier campaign's values
    // behind.
    if (!(kind > 0)) return false;
    bool matched = false;
    const bool whole =
        probeNewestCheckpoint(g, high, low, [&](std::string_view tag, std::string_view line) {
            // A home line counts when it follows the matching PLAYER line and names the same
            // player id; otherwise the home stays 0.
            if (tag == masterTag(MasterRecord::NPCHome)) {
                if (matched && scr_SaveNumber(line, 1) == s.RoutedPlayerID)
                    s.RoutedHomeID = scr_SaveNumber(line, 2);
                return;
            }
            // A directorySeat above 0 replaces the test of identityHigh: with kind 3, identityLow
            // 0 and directorySeat 7, the line of player 7 matches if field 11 holds a positive
            // account.
            const bool seat =
                scr_SaveNumber(line, 10) == kind && scr_SaveNumber(line, 12) == identityLow &&
                (directorySeat > 0
                     ? scr_SaveNumber(line, 1) == directorySeat && scr_SaveNumber(line, 11) > 0
                     : scr_SaveNumber(line, 11) == identityHigh);
            if (!seat) return;
            matched = true;
            s.RoutedPlayerID = scr_SaveNumber(line, 1);
            s.RoutedDirectorySeatName = scr_SaveDecode(scr_SaveToken(line, 2));
            s.RoutedRaceID = scr_SaveNumber(line, 3);
            s.RoutedSubmitted = scr_SaveNumber(line, 7) != 0 ? 1 : 0;
            s.RoutedOpaqueHigh = scr_SaveNumber(line, 8);
            s.RoutedOpaqueLow = scr_SaveNumber(line, 9);
            s.RoutedDirectorySeatAccount = scr_SaveNumber(line, 11);
        });
    return whole && matched;
}

std::vector<ProbedAccountSeat> saveProbeAccountSeats(Game& g, uint32_t high, uint32_t low) {
    obj_ServerController& s = g.ServerController;
    clearRouted(s);
    // Indexed by player id itself, so entry 0 stays unused; a slot still 0 marks an entry that no
    // line filled.
    std::vector<ProbedAccountSeat> bySlot(size_t(kMaxHumanPlayers) + 1);
    const bool whole =
        probeNewestCheckpoint(g, high, low, [&](std::string_view tag, std::string_view line) {
            if (tag != masterTag(MasterRecord::Player) || scr_SaveNumber(line, 10) != 3 ||
                scr_SaveNumber(line, 12) != 0 || !(scr_SaveNumber(line, 11) > 0))
                return;
            const double slot = scr_SaveNumber(line, 1);
            // The range test comes first because converting an out-of-range double to int is
            // undefined. It refuses NaN too, and 2.5 falls to the second test, as int gives 2.
            if (!(slot >= 1 && slot <= kMaxHumanPlayers) || slot != double(int(slot))) return;
            // As with one probe per slot, the later of two lines for a slot holds.
            ProbedAccountSeat& seat = bySlot[size_t(slot)];
            seat.slot = int(slot);
            seat.account = scr_SaveNumber(line, 11);
            seat.opaqueHigh = scr_SaveNumber(line, 8);
            seat.opaqueLow = scr_SaveNumber(line, 9);
            seat.name = scr_SaveDecode(scr_SaveToken(line, 2));
        });
    std::vector<ProbedAccountSeat> out;
    // Seats gathered from a checkpoint that failed its checks are dropped here.
    if (!whole) return out;
    for (ProbedAccountSeat& seat : bySlot)
        if (seat.slot > 0) out.push_back(std::move(seat));
    return out;
}
