// The combat replay viewer: opening and loading a battle's replay section, the layout of its
// units, the frame-by-frame playback, its controls and verbs, and the replay sound.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing.h"
#include "platform/frame_loop.h"

struct Game;
class Drawing;
struct obj_CombatReplay;

inline constexpr Rgb kReplayAttackerDefault{0x50, 0xAA, 0xFF};
inline constexpr Rgb kReplayDefenderDefault{0xFF, 0x91, 0x46};
// Frames of the hit flash, the explosion and the reveal glow.
inline constexpr double kReplayFlashFrames = 7, kReplayExplosionFrames = 28,
                        kReplayRevealFrames = 12;
// Intro frames that only darken the screens beneath; the texts, units and controls follow.
inline constexpr double kReplayDarkenFrames = 18;

// The new viewer, or nullptr when the text is no valid combat replay (an open viewer then
// stays as it was). A valid text replaces any open viewer.
obj_CombatReplay* scr_CombatReplayOpen(Game& g, std::string_view text,
                                       Rgb attacker = kReplayAttackerDefault,
                                       Rgb defender = kReplayDefenderDefault);
// Parses ReplayText, resets playback and lays out; returns ReplayLoaded.
bool scr_CombatReplayLoad(Game& g);
// Recomputes positions when the GUI size changed; true.
bool scr_CombatReplayLayout(Game& g);
// The entity a shot or damage record names, or -1.
int scr_CombatReplayFindEntity(const Game& g, int side, int kind, int type, int ordinal);
// Destroys the viewer and frees its fleet image.
void scr_CombatReplayDestroy(Game& g);

void scr_CombatReplayStep(Game& g);
bool scr_CombatReplayActivateEffect(obj_CombatReplay& r, int entity);
void scr_CombatReplayArcBegin(obj_CombatReplay& r, int from, int to, int64_t seed);

// The frame's keys and presses while a viewer exists.
void scr_CombatReplayInput(Game& g);
// The back button's size for the chosen menu size, its width kept inside the GUI.
double combatReplayBackWidth(const Game& g);
double combatReplayBackHeight(const Game& g);
// One control of a replay viewer, in GUI units: a text key and its box.
struct ReplayControl {
    const char* label;
    double left, top, right, bottom;
};
// What a viewer draws and hit-tests: its bottom bar of equal columns (a null label leaves its
// column empty, and the bar's labels follow the viewer's state and the sound setting), then
// its Back button. Nothing for a viewer that is not open.
std::vector<ReplayControl> combatReplayControls(const Game& g);
std::vector<ReplayControl> turnReplayControls(const Game& g);
void drawReplayControls(const Game& g, Drawing& d, const std::vector<ReplayControl>& controls);
// The controls of the viewer that has the input and is drawn this frame, in window pixels (k
// per GUI unit), for scripted clicks; false when no viewer is open, so the screens beneath,
// which take no input then, offer none.
bool replayVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out);

// The viewer's verbs for the client dispatcher; false for a verb that is not one of them.
bool combatReplayVerbCommand(Game& g, const std::string& verb, double value);

// The short replay sound; whether it played. Muted by ReplaySoundToggle and held to one play
// per 70 ms of the run clock.
bool scr_ReplaySound(Game& g);
// Its 2205 samples at 22,050 Hz.
std::vector<int16_t> replaySoundSamples();
