// The directory client screen: the join list with its paging, the create button, a resume's
// progress, the lobby's controls and notices; the placement of both directory screens, and
// the panel's headings.
#pragma once
#include <string>

struct Game;
struct GuiFrame;

// The lobby option codes the lobby's controls carry as their values, enabled or greyed.
inline constexpr double kLobbyOptionTime = 101, kLobbyOptionNPCs = 102,
                        kLobbyOptionVisibility = 103, kLobbyOptionSize = 104,
                        kLobbyOptionWaitDays = 105, kLobbyOptionShortStart = 106,
                        kLobbyOptionAutoStart = 107, kLobbyStart = 108, kLobbyOptionAutoMin = 109,
                        kLobbyErase = 110;
// The greyed row that the button drawing shows as a resume's progress bar.
inline constexpr double kResumeProgressRow = -38;

void directoryClientLayout(Game& g);
// The destination screen's buttons in a plain stack.
void directoryDestinationPlacement(Game& g);
// The join list's rows with the action slots below them, or a plain stack. The directory
// lobby with its snapshot is left to the lobby.
void directoryClientPlacement(Game& g);
void directoryClientDraw(const GuiFrame& f);

// "{0} ready of {1}", and in Friendly visibility the first four seats' names.
std::string directoryLobbyMemberSummary(const Game& g);
