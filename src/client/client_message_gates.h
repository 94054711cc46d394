// The gates in front of every client handler: a private-directory client takes nothing before
// its device is accepted, and while a pairing code waits only the seat status gets through.
#pragma once
#include <cstdint>

struct Game;

bool clientMessageGatesPass(Game& g, uint32_t type);
