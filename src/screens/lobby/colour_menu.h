// The faction colour menu: its input layer, its drawing in the lobby's right column (with the
// race preview picture shown whether it is open or not), and the local race's emblem frame.
#pragma once
#include <string_view>

struct Game;
struct GuiFrame;
class Drawing;
struct ScreenInput;

// While the menu is open the input chain runs this instead of the rest of its handling.
void scr_ColorMenuInput(Game& g);
// Its input layer: offered while the menu is open, whatever screen shows.
extern const ScreenInput colourMenuInput;
// Drawn by the full lobby after the preview plate.
void scr_DrawColorMenu(const GuiFrame& f);
// The first of the local race's two frames in the emblem strip, or -1.
int scr_SelectedRaceEmblemFrame(const Game& g);

// Where fitted art was drawn; nothing drawn leaves `drawn` false.
struct FittedArt {
    bool drawn = false;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Draws a frame of the named art scaled uniformly to fit the box and centred in it; missing
// art or a negative frame draws nothing.
FittedArt lobbyDrawArtFitted(const Game& g, Drawing& d, std::string_view art, int frame,
                             double left, double top, double right, double bottom);
