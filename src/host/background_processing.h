// Background processing of stored campaigns: one campaign on disk loaded, brought up to date
// (published, resolved or passed) and put away again, by a directory or a host without peers.
#pragma once
#include "core/resumable.h"

struct Game;

// Most candidates one directory scan examines, and a plain host considers of its listing.
inline constexpr int kBackgroundScanBudget = 128;

// True when a round was published, a turn resolved or players passed. On a directory host
// (high, low) above 0 works on that one campaign and (0, 0) scans from the scan cursor; a
// plain host with its own campaign loaded and no peer scans the first 128 campaign folders
// and restores its own campaign afterwards.
Resumable<bool> scr_ProcessOneInboxCampaign(Game& g, double high, double low);
