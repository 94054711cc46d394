// Binding a directory peer to its seat of a just-started campaign and sending a directory
// peer its campaign snapshot, each only while the connection is provably the same one.
#pragma once
#include <cstdint>

#include "platform/byte_buffer.h"

struct Game;

bool scr_ServerDirectorySendSnapshot(Game& g, int peer, int key, int64_t account, int socket,
                                     int playerId, const ByteBuffer& message);
bool scr_ServerDirectoryBindStartedSeat(Game& g, int peer, int key, int64_t account, int socket,
                                        int playerId, int lobby);
