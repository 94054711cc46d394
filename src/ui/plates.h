// The stretched button skin, nine-slice and tall panel plates, fitted text and plate slots.
#pragma once
#include <string>
#include <string_view>

#include "platform/drawing.h"

struct Game;

inline constexpr Rgb kPlateTint{0x91, 0x99, 0x9D};
inline constexpr Rgb kRaceListPlateTint{0x52, 0x9B, 0x74};

// False for an empty rectangle; otherwise the skin fills it and the result is true.
bool scr_DrawButtonSkin(const Game& g, double Left, double Top, double Right, double Bottom,
                        Rgb Tint, double Alpha);
void scr_DrawMenuPlate(Game& g, double Left, double Top, double Right, double Bottom, int variant,
                       bool OpenBottom, Rgb PlateTint);
void scr_DrawTallMenuPlate(Game& g, double Left, double Top, double Right, double Bottom,
                           int variant);
// One text, "#" a line break, shrunk uniformly to the maximum width, never enlarged.
void scr_DrawTextFitLine(const Game& g, double x, double y, std::string_view text, double maxWidth);
void scr_DrawTextFitLine(const Game& g, double x, double y, double value, double maxWidth);
int scr_UIPlateVariant(Game& g, double PlateSlot, bool PlateVisible);
void scr_UIPlateHideAll(Game& g);

// "#" turned into line breaks.
std::string uiDisplayText(std::string_view label);
