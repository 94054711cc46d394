// The build fleet screen: the fleet of a move or combat draft being put together at its
// source star, its buttons and its panel.
#pragma once
#include <string>

struct Game;
struct GuiFrame;
struct obj_ClientController;

// The ship type rows the client's table and the draft both hold.
int fleetShipRows(const obj_ClientController& c);

void buildFleetLayout(Game& g);
void buildFleetDraw(const GuiFrame& f);
