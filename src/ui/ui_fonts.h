// The GUI's font roles: loading at start-up, reloading for the text size, selecting a role.
#pragma once

struct Game;
class Drawing;

inline constexpr const char* kFontCompactFile = "Rajdhani-Medium.ttf";
inline constexpr const char* kFontBodyFile = "NotoSans-Regular.ttf";
inline constexpr const char* kFontControlFile = "Rajdhani-SemiBold.ttf";

// Once at start-up, after the text table and before the controllers.
void scr_UIFontInit(Game& g);
// Reloads the five text fonts for the size (taken down to a whole number, clamped to 0..2).
void scr_UIFontSetTextSize(Game& g, double n);
// Makes the font of role 0..6 current on the drawing; any other role gives the body font.
void scr_UIFont(const Game& g, Drawing& d, int Role);
// The size the font of role 0..6 is loaded at for the current text size, in GUI units.
int uiFontSize(const Game& g, int Role);
// The handle scr_UIFont would make current (-1: the built-in fallback).
int uiFontForRole(const Game& g, const Drawing& d, int Role);
