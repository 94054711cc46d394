// Tutorial pop-ups: opening a topic, choosing the lobby's next tip, placing the panel beside the
// control it explains, and drawing it.
#pragma once
#include <string_view>
#include <vector>

#include "platform/frame_loop.h"

struct Game;
struct GuiFrame;

inline constexpr int kTutorialTopicMax = 30;

// Opens topic `topicId` (taken down to a whole number) with its title and body keys, or topic 1
// in its place while the introduction has not been seen (the request then waits behind it).
// False, with nothing changed, when the topic is out of range or seen, tutorials are off, a tip
// or another overlay is open, or the start-up still shows.
bool scr_TutorialOpen(Game& g, double topicId, std::string_view titleKey, std::string_view bodyKey);
// True while the lobby of a new galaxy shows to a player who holds a place in it.
bool scr_LobbyTutorialEligible(const Game& g);
// Opens the tip of the top-most, left-most unseen lobby control and points it at that control;
// true when a tip opened.
bool scr_LobbyTutorialOpen(Game& g);

// The topic a button raises and its texts; id 0 when it raises none.
struct TutorialTopic {
    int id = 0;
    std::string_view title;
    std::string_view body;
};
TutorialTopic tutorialTopicOf(const Game& g, std::string_view command, double value);

// Layout step, last of every pass: the focus rectangle, the panel beside it, the dismiss button.
void tutorialTargetStep(Game& g);
// Frame step: the veil, panel, choices and dismiss button while a tip is open.
bool tutorialOverlayDraw(const GuiFrame& f);
// While a tip is open it takes every input: its two choices and its dismiss button are the
// window's only controls (in window pixels at `k` per unit). False, listing none, without a tip.
bool tutorialVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out);
