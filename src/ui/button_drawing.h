// One command button on the GUI layer: colour class, skin with shadow, emblems, fitted label.
#pragma once
#include <string_view>

#include "platform/drawing.h"

struct Game;

void scr_DrawButton(const Game& g, double Left, double Top, double Right, double Bottom,
                    std::string_view Label, std::string_view Command, double Value);

// Colour a mixed toward b by w, each channel rounded to the nearest whole number.
Rgb uiMix(Rgb a, Rgb b, double w);
