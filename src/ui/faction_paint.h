// Palette colours, players' map colours and ship or structure art painted in faction colours.
#pragma once
#include <string>
#include <string_view>

#include "platform/drawing.h"

struct Game;

// The fixed colours 0..8, generated hues from 9 on (the index taken down to a whole number).
Rgb scr_PaletteColor(double PaletteID);
// The map colour of a player in the client's view: #9BA5B4 for nobody (0 or less).
Rgb scr_PlayerColor(const Game& g, double PlayerID);
// The id given as numeric text; text that is not a number counts as nobody.
Rgb scr_PlayerColor(const Game& g, std::string_view PlayerID);
// "spr_Paint_..." for the 40 painted pieces, "" for any other art.
std::string scr_FactionPaintSprite(std::string_view art);
// The art ids of one piece, looked up once for drawing it many times: a painted piece is three
// frames (main, trim, highlight), any other art one frame in the main colour.
struct FactionArt {
    int sprite = -1;
    bool painted = false;
};
FactionArt scr_FactionArt(const Game& g, std::string_view art);
void scr_DrawFactionArt(Drawing& d, const FactionArt& art, double x, double y, double xscale,
                        double yscale, double rotation, Rgb main, Rgb trim, Rgb highlight,
                        double alpha, int passes);
// The whole drawing is repeated `passes` times at the same place.
void scr_DrawFactionSprite(const Game& g, Drawing& d, std::string_view art, double x, double y,
                           double xscale, double yscale, double rotation, Rgb main, Rgb trim,
                           Rgb highlight, double alpha, int passes);
