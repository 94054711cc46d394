// The client's apply of the per-viewer snapshot: the whole message checked first by its
// decoder, then applied to the world mirror, the seat's view and the result rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/resumable.h"
#include "net/snapshot_message.h"
#include "platform/byte_buffer.h"

struct Game;

// Applies a snapshot to g.ClientController (and the session options on g.ServerController).
// True when applied, or accepted unchanged while a past turn's report is open; false when
// refused, with nothing changed.
bool scr_NetworkApplySnapshot(Game& g, const uint8_t* data, size_t size);
// The same, with the turn report and the campaign cache written on a worker thread inside a
// job, and the mirror and each file a stretch of its own (the host applying its own view).
Resumable<bool> clientApplySnapshotInPieces(Game& g, std::shared_ptr<const ByteBuffer> bytes);
// Ends the view of an older turn report and applies the snapshot kept meanwhile, if any;
// true when one was applied.
bool clientEndHistoricalView(Game& g);
