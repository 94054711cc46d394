// Drawing of the turn replay viewer: its header, note and controls over the screens, and its
// own map on the world layer in place of the live map's layers.
#pragma once

struct Game;
class Drawing;

// The bars, texts and seven controls; nothing before loading or while a battle's viewer is
// open.
void scr_TurnReplayDraw(const Game& g, Drawing& d);
// The viewer's map copy and the current event, in world units.
void scr_TurnReplayMap(const Game& g, Drawing& d);
