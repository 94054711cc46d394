// The client's campaign cache: the last running-game snapshot of each campaign and seat kept
// byte for byte, its opening offline, and the list of caches for the campaign chooser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/resumable.h"
#include "platform/byte_buffer.h"

struct Game;

inline constexpr const char* kLatestCachePointer = "LatestOfflineCache.txt";
inline constexpr int kCacheListMaxRows = 128;

// Stores the snapshot as the mirror's campaign and seat's cache, with the campaign's display
// name and the latest-cache pointer; true when the cache stands under its final name.
bool scr_ClientSaveCampaignCache(Game& g, const uint8_t* packet, size_t size);
// The same; inside a job the file is written, flushed and renamed on a worker thread while the
// frame goes on (plainly, it all runs in the call).
Resumable<bool> clientSaveCampaignCacheInPieces(Game& g, std::shared_ptr<const ByteBuffer> packet);
// Stores the view held back from the cache (it differed only by the seat's own submitted
// flag); true when one was stored. Every path that leaves the galaxy calls it.
bool clientStoreHeldCache(Game& g);
// The same, only once the program is neither hosting nor connected.
void clientStoreHeldCacheOffline(Game& g);
// Opens a cache offline: `path` (a full path) or, when empty, the one the pointer names; an
// expected campaign (high above 0) must match. True when open in offline mode.
bool scr_ClientLoadLatestCampaignCache(Game& g, const std::string& path, uint32_t expectedHigh = 0,
                                       uint32_t expectedLow = 0);
// Fills the campaign chooser with the caches that can be opened; the number of rows.
int scr_ClientListCampaignCaches(Game& g);

// Whether a pointer line has exactly the form Campaign_<d>-<d>/Current_Player_<d>-<d>.hxp.
bool clientCachePointerValid(std::string_view line);
