// The stretched button skin, nine-slice and tall panel plates, fitted text and plate slots.
#pragma once
#include <string>
#include <string_view>

#include "platform/drawing.h"

struct Game;
struct PlateSlots;

inline constexpr Rgb kPlateTint{0x91, 0x99, 0x9D};
inline constexpr Rgb kRaceListPlateTint{0x52, 0x9B, 0x74};

// False for an empty rectangle; otherwise the skin fills it and the result is true.
bool scr_DrawButtonSkin(const Game& g, Drawing& d, double Left, double Top, double Right,
                        double Bottom, Rgb Tint, double Alpha);
// False (nothing drawn) for an empty rectangle.
bool scr_DrawMenuPlate(const Game& g, Drawing& d, double Left, double Top, double Right,
                       double Bottom, int variant, bool OpenBottom, Rgb PlateTint);
bool scr_DrawTallMenuPlate(const Game& g, Drawing& d, double Left, double Top, double Right,
                           double Bottom, int variant);
// One text, "#" a line break, shrunk uniformly to the maximum width, never enlarged; returns
// the scale used.
// Words moved to new lines ("\n") so that no line is wider than the span in the current
// font; a single word wider than the span keeps a line of its own.
std::string uiWrapText(Drawing& d, std::string_view text, double span);
double scr_DrawTextFitLine(Drawing& d, double x, double y, std::string_view text, double maxWidth);
double scr_DrawTextFitLine(Drawing& d, double x, double y, double value, double maxWidth);
// Reports whether the slot shows this frame; a slot turning from hidden to showing draws a new
// art variant. Returns the slot's variant (0 for a slot outside 0..31 or before creation).
int scr_UIPlateVariant(const Game& g, PlateSlots& plates, double PlateSlot, bool PlateVisible);
// Every slot hidden; false when the UI controller has not been created.
bool scr_UIPlateHideAll(const Game& g, PlateSlots& plates);

// "#" turned into line breaks.
std::string uiDisplayText(std::string_view label);
