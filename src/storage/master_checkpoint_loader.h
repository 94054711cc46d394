// The master checkpoint loader: a "Master_BeginningState.hxl" file read whole into staging,
// checked record by record and as a campaign, and only then applied to the world and host.
#pragma once
#include <cstddef>
#include <string>

#include "core/resumable.h"

struct Game;
struct RuleTables;

// The longest checkpoint the largest campaign can write with these rule tables, with a
// margin; a longer file is refused before it is read.
size_t masterCheckpointSizeCap(const RuleTables& t);

// True when the campaign was applied (SessionPhase 0, LoadedCampaign true); false with
// SaveLastError set and nothing else changed when the file was refused.
Resumable<bool> scr_SaveLoadMaster(Game& g, std::string path);
