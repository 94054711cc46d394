// The races' emblems and art strips, handed to `save` one finished canvas at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "canvas.h"

void drawRaceArt(const std::function<void(const std::string&, const Canvas&)>& save);

// A race's colours (row = race id - 1, 0 to 20) and its sigil, for art drawn elsewhere.
struct RaceColours {
    uint32_t main, accent, sky;
};
RaceColours raceColours(int row);
void drawRaceSigil(Canvas& c, int row, double cx, double cy, double R);
