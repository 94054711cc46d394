// The data root and its save baseline, the save roots, and campaign folders: their names,
// creation and the newest complete checkpoint of the campaign begun last.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/resumable.h"

struct Game;

inline constexpr const char* kSaveBaselineTag = "HALVEX_SAVE_BASELINE";
inline constexpr uint32_t kCampaignIDMax = 2147483647;

// Start-up of storage: the constants, the data root, the baseline and both save roots.
// The outcome is in SaveReady and SaveLastError.
void scr_SaveInit(Game& g);
// True when the data root may be used; may purge the saves of an older baseline first.
bool scr_SaveApplyBaseline(Game& g, const std::string& root);
// Removes a folder and everything in it without following links; true when no folder is
// left (also when there never was one, or the path is a plain file, which stays).
bool scr_SaveDeleteTree(Game& g, const std::string& path);
// Opens a new campaign: (0, 0) allocates an id, any other pair is a reserved id. True when
// its folders are ready.
Resumable<bool> scr_SaveBeginCampaign(Game& g, double high, double low);
// Path of the newest "Master_BeginningState.hxl" of the campaign begun last, or "".
std::string scr_SaveFindLatest(Game& g);

// Writes a one-line pointer or marker file through the atomic replace (so it is on disk
// once this returns true); a failure is logged and only reported.
bool savePointerFileWrite(Game& g, const std::string& path, std::string_view text);

// "Campaign_" + high + "-" + low.
std::string saveCampaignFolderName(uint32_t high, uint32_t low);
// Whether a name is exactly "Campaign_" digits "-" digits with both numbers 1 to
// kCampaignIDMax written without leading zeros.
bool saveCampaignFolderNameValid(std::string_view name);
// The campaign id of a folder name that passes saveCampaignFolderNameValid; false otherwise.
bool saveCampaignIdOfFolder(std::string_view name, uint32_t& high, uint32_t& low);
// The round of a "Turn" folder name written as "Turn" + round (no leading zeros), or -1.
int64_t saveTurnFolderRound(std::string_view name);
// The plain name rule: 1 to 24 characters of codes 32 to 126, not all blanks.
bool saveDisplayNameValid(std::string_view name);
// What "DisplayName.txt" holds: the galaxy name when it passes the name rule, else the
// timestamp of the save stamp.
std::string saveDisplayName(const std::string& galaxyName, double stamp);
