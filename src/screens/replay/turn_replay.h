// The turn replay viewer: opening and closing it, its borrowed camera, the frame-by-frame
// playback (battles handed to the combat replay viewer), its keys, presses and verbs.
#pragma once
#include <string>

struct Game;
struct obj_TurnReplay;

// Any open viewer closed (camera given back), a new one loaded from the shown result rows and
// the camera framed on its first event.
obj_TurnReplay* scr_TurnReplayOpen(Game& g);
// Closes an open combat replay, gives the camera back and destroys the viewer.
void scr_TurnReplayClose(Game& g);
// Frames the current event; nothing while the event and the GUI size are those of the last fit.
void scr_TurnReplayCamera(Game& g);
void scr_TurnReplayCameraRestore(Game& g);
void scr_TurnReplayStep(Game& g);

// Ticks the event at this index lasts.
double turnReplayEventLength(const obj_TurnReplay& r, int event);

// The frame's keys and presses while the viewer has the input.
void scr_TurnReplayInput(Game& g);

// The viewer's verbs for the client dispatcher; false for a verb that is not one of them.
bool turnReplayVerbCommand(Game& g, const std::string& verb, double value);
