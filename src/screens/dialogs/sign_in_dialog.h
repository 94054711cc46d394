// The account sign-in dialog: its buttons, their places at the normal menu size and its panel.
#pragma once
#include <string>

struct Game;
struct GuiFrame;
struct ScreenInput;

// The password button's label: "Saved sign-in" while nothing is typed, the dialog is editing
// and a remembered sign-in is ready, "Password" while nothing is typed, else "Password: {0}"
// with one "*" per character (the characters themselves while shown).
std::string signInPasswordLabel(const Game& g);
// Screen chain: the fields, the keyboard with the prefix "AccountLogin", the actions, and the
// remember pair when this device can keep a sign-in.
void signInLayout(Game& g);
// Re-places every button once the grid has run (normal menu size) and sets where the status
// text stands.
void signInPlacement(Game& g);
// Heading, the invitation, the field being edited, and the status text.
void signInDraw(const GuiFrame& f);
// Its input layer: typing into the field being edited, its buttons, Tab, Esc and Enter.
extern const ScreenInput signInInput;
