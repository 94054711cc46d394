// Draft previews on the map: the route of the move being planned or reviewed with its stop,
// and pulsing rings on the stars of the reviewed order or turn report row. Both only draw.
#pragma once

struct Game;
class Drawing;

// Runs as the client controller on the world layer (world units), after the routes.
void scr_DrawMovePreview(const Game& g, Drawing& d);
// Likewise, last on the world layer.
void scr_DrawOrderHighlights(const Game& g, Drawing& d);
