// The purchase drawer screen: its rows and controls are the reader panel's, so the layout
// builds no buttons and only keeps the payment mode within what the seat may use.
#pragma once

struct Game;

void purchaseDrawerLayout(Game& g);
