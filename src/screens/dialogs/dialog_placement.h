// The layout pass's dialog placement step: after the grid, it re-places every button of
// whichever text dialog this pass laid out.
#pragma once

struct Game;

void dialogPlacementStep(Game& g);
