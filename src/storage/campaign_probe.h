// The campaign probe: where an identity sits in a stored campaign's newest beginning
// checkpoint, read once without loading the campaign; and the newest complete checkpoint of
// a campaign folder, which the chooser shares.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

struct Game;

// What the probe read of one version of a checkpoint file: the last of each head record
// and its PLAYER and NPCHOME lines in file order.
struct CampaignProbeRead {
    std::string path;
    FileStamp stamp;
    bool headerSeen = false, beginningState = false, campaignSeen = false, stateSeen = false;
    bool end = false;
    double format = 0, campaignHigh = 0, campaignLow = 0, turn = 0, playerCount = 0;
    std::string galaxyName;
    std::vector<std::string> seatLines;
};
// By campaign folder, its newest checkpoint only; emptied when it would hold more campaigns
// than a directory stores.
using CampaignProbeCache = std::unordered_map<std::string, CampaignProbeRead>;
// What the campaign probe read of each campaign's newest checkpoint (g.global.ProbeCache).
struct CampaignProbeGlobals {
    CampaignProbeCache ProbeCache;
};
inline constexpr size_t kProbeCacheFiles = 4096;

// The greatest round N of `hostFolder`'s "TurnN" folders holding "Master_BeginningState.hxl"
// (-1 when none) and that checkpoint's path in `path`.
int64_t saveNewestCheckpoint(FileSystem& fs, const std::string& hostFolder, std::string& path);

// True only when the newest checkpoint (round 1 or later) is whole, of this campaign and
// round, and holds the seat: the identity's, or with `directorySeat` above 0 that player id
// among service-account seats. The Routed* outputs hold what was read.
bool scr_SaveProbeCampaign(Game& g, double high, double low, double kind, double identityHigh,
                           double identityLow, double directorySeat = 0);

// A service-account seat (identity kind 3) of a stored campaign.
struct ProbedAccountSeat {
    int slot = 0;  // player id, 1 to 225
    double account = 0, opaqueHigh = 0, opaqueLow = 0;
    std::string name;
};
// Every service-account seat of the newest checkpoint by player id, read in one pass: for each
// slot exactly what the probe with that `directorySeat` finds (nothing when the checkpoint
// fails its checks). The Routed* path, name, round and player count hold what was read.
std::vector<ProbedAccountSeat> saveProbeAccountSeats(Game& g, uint32_t high, uint32_t low);
