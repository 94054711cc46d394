// The crossing-routes list of the Paths overlay, built from the client's mirror of the map.
#pragma once

struct Game;
struct obj_ClientController;

// Lists every known route that properly crosses another known route (while the overlay is on)
// and returns the count; an unchanged known map returns the cached list without a rebuild.
int scr_RebuildConnectionCrossings(Game& g);
int rebuildConnectionCrossings(obj_ClientController& c);
