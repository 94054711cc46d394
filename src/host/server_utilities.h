// Small host utilities: which stored delivery copy to serve, sending a snapshot to a directory
// peer and binding a started seat only while the connection is provably the same one,
// finalizing a file written under its temporary name, and the lobby random stream.
#pragma once
#include <cstdint>
#include <string>

#include "platform/byte_buffer.h"

struct Game;

// The round's slot copy (the folder's TurnSlot<round mod 2>/ beside the given file) when it
// holds that round, else the given path.
std::string scr_ServerDeliveryPath(Game& g, const std::string& path, int round);
// The file is a stored snapshot of that round (at least 40 bytes, magic, type 1, round at 36).
bool scr_ServerDeliveryMatches(Game& g, const std::string& path, int round);

// Sends the message to a directory peer only while the slot still has this socket and
// verification key, is verified as the account, is bound to it, to the loaded campaign and
// to the seat, and the seat is that service account's with the slot's opaque pair.
bool scr_ServerDirectorySendSnapshot(Game& g, int peer, int key, int64_t account, int socket,
                                     int playerId, const ByteBuffer& message);
// Binds a lobby member's connection to its seat of the campaign its lobby just became.
bool scr_ServerDirectoryBindStartedSeat(Game& g, int peer, int key, int64_t account, int socket,
                                        int playerId, int lobby);

// Puts the temporary file in place of the final one through the one atomic replace, so a
// crash leaves either the old or the new file; true when the final file exists afterwards.
bool scr_ServerFinalizeFile(Game& g, const std::string& tempPath, const std::string& finalPath);

// A whole number 0..n - 1 from the directory's lobby stream (n clamped to 1..2147483646).
int64_t scr_ServerLobbyRandom(Game& g, double n);
