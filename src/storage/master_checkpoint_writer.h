// The master checkpoint writer: the whole campaign of the current round as save lines,
// replaced whole under the campaign's "Host/Turn<N>" folder.
#pragma once
#include <string>
#include <string_view>

#include "core/resumable.h"

struct Game;

inline constexpr int kMasterFormatVersion = 6;
inline constexpr const char* kMasterBeginningState = "BeginningState";
inline constexpr const char* kMasterOrdersAddendum = "OrdersAddendum";

// Writes the checkpoint of the kind ("BeginningState" or "OrdersAddendum"). True when the
// final file holds the complete content; false with SaveLastError set, except when the host
// is not hosting, storage is not ready, no campaign is open or the kind is unknown.
Resumable<bool> scr_SaveMaster(Game& g, std::string kind);

// The checkpoint's path for a campaign folder, round and kind.
std::string saveMasterPath(const std::string& campaignRoot, int round, std::string_view kind);
