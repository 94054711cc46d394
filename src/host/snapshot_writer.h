// The host's side of the per-viewer snapshot: what one viewer may see of the world, its own
// result rows and designs, under fog of war, concealment and opponent anonymity, worked out
// into the snapshot record that net/snapshot_message encodes.
#pragma once
#include <cstdint>
#include <vector>

#include "core/resumable.h"
#include "platform/byte_buffer.h"

struct Game;
struct SnapshotData;

// Fills `out` with what the viewer (0, the GM view, to 225) may see; false, with `out` of no
// meaning, for a viewer outside that range. Reads the host's world and the viewer's intel.
Resumable<bool> snapshotViewOf(Game& g, int viewer, SnapshotData& out);

// The whole snapshot message for viewer 0 (the GM view, for the host's own client only) to
// 225, header included; the message size is the buffer's size. A viewer outside that range
// gets the bare header, which every reader refuses.
Resumable<ByteBuffer> scr_NetworkSnapshot(Game& g, int viewer);

// The small inputs of a running game's snapshot for the viewer, as numbers (texts hashed):
// every session number it reads, every seat's numbers it shows that viewer, and the viewer's
// own records. What is left out (stars, fleets, routes, intel, result rows, rule tables) is
// covered by the version of SnapshotCache. Whoever changes snapshotViewOf to read more adds
// it to one of the two.
// `ownSubmittedAt`, when given, gets the place in `out` of a seated viewer's own submission
// flag (SIZE_MAX when there is none): the one input whose change rewrites only a word.
void snapshotSmallInputs(Game& g, int viewer, std::vector<uint64_t>& out,
                         size_t* ownSubmittedAt = nullptr);
