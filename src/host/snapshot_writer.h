// The host's writer of the per-viewer snapshot: what one viewer may see of the world, its
// own result rows and designs, under fog of war, concealment and opponent anonymity.
#pragma once
#include "core/resumable.h"
#include "platform/byte_buffer.h"

struct Game;

// The whole snapshot message for viewer 0 (the GM view, for the host's own client only) to
// 225, header included; the message size is the buffer's size. A viewer outside that range
// gets the bare header, which every reader refuses.
Resumable<ByteBuffer> scr_NetworkSnapshot(Game& g, int viewer);
