// The lobby's buttons (the full and the plain lobby, the seat-less host in play, the colour
// picker's two), the full lobby's geometry and placement, and the host's start rule.
#pragma once

struct Game;

// The chain's lobby screen: colour roles, Ready, the option block, start and pairing.
void lobbyLayout(Game& g);
// The host without a seat in play: zoom, restart and pairing.
void seatlessHostLayout(Game& g);
// Appended after any screen while the colour picker is open: apply and cancel.
void colorPickerButtonsStep(Game& g);
// The full lobby's race column, pictures, right column, detail band and emblems.
void inlineLobbyGeometryStep(Game& g);
// After the corners are placed: the right emblem moves left of a confirm button standing on it
// (the start or apply corner lies on the detail strip's right end).
void inlineLobbyEmblemStep(Game& g);
// The preview centre and the swatch strip.
void colorPickerGeometryStep(Game& g);
// After the grid: the option row, the directory's leave and erase, Ready and the colour roles.
void inlineLobbyPlacementStep(Game& g);

// True when this host's listener was refused (its port taken): the lobby says so and offers
// to retry the port.
bool lobbyPortRefused(const Game& g);
// The width of the full lobby's exit buttons (and of its port retry) in a panel `pw` wide.
double lobbyExitWidth(double pw);

// True when the host's lobby may start now (at least one human connected, a second one or
// NPCs, and every seat that counts named and ready).
bool lobbyStartRule(const Game& g);
