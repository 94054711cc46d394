// A client's handling of each message from its host (registration, refusals, snapshots,
// submission answers, route status, notices, the directory's resume list) and of a message
// of another build. Each reports to the player on the status line.
#pragma once
#include <cstdint>

struct Game;

inline constexpr int kDirectoryNoticeCapacity = 32;

// The gates in front of every client handler: a private-directory client takes nothing before
// its device is accepted, and while a pairing code waits only the seat status gets through.
bool clientMessageGatesPass(Game& g, uint32_t type);

// The client's answer to a message of another build from its host.
void clientOnBuildMismatch(Game& g, uint32_t build);

// Registers the client's handlers with the dispatcher.
void registerClientMessages(Game& g);
