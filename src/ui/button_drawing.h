// One command button on the GUI layer: colour class, skin with shadow, emblems, fitted label.
#pragma once
#include <string>
#include <string_view>

#include "platform/drawing.h"

struct Game;

// A button's label as it is drawn: "#" breaks lines, except in the typed sign-in fields.
std::string uiButtonLabelShown(std::string_view Command, std::string_view Label);

void scr_DrawButton(const Game& g, Drawing& d, double Left, double Top, double Right, double Bottom,
                    std::string_view Label, std::string_view Command, double Value);
// The same with its plain label drawn at no more than `most` of its font's size: the buttons of
// one row share the scale of the one that has to shrink most.
void uiDrawButtonAtMost(const Game& g, Drawing& d, double Left, double Top, double Right,
                        double Bottom, std::string_view Label, std::string_view Command,
                        double Value, double most);
// The scale a plain label is drawn at on a button of that size without emblems (1 when it fits),
// in the font the button draws it with.
double uiButtonLabelFit(const Game& g, Drawing& d, double width, double height,
                        std::string_view Label, std::string_view Command);

// Colour a mixed toward b by w, each channel rounded to the nearest whole number.
Rgb uiMix(Rgb a, Rgb b, double w);
