// The session commands: the one entry point that every hosting, joining, reconnecting and
// lobby-setting action goes through, the campaign chooser's actions, and the client
// connect that a join starts and the frame loop finishes.
#pragma once
#include <string>

struct Game;
struct SocketEvent;

// Runs the first command of the table whose name matches exactly and whose gate is open;
// anything else does nothing and shows nothing. Outcomes go to OrderStatus and the screens.
void scr_NetworkCommand(Game& g, const std::string& command);
// "Previous", "Next", "Select" (with `row`), "Load" or "Cancel"; false when the chooser is
// closed, else the action's result.
bool scr_SaveCampaignSelection(Game& g, const std::string& action, int row = 0);

void sessionListenPortFromEnvironment(Game& g);
// A client connect still under way: true when this event answered it (the event is then
// handled here, the networking event sees it afterwards only on success).
bool sessionConnectEvent(Game& g, const SocketEvent& event);
// Each frame: a connect unanswered for 15 s fails with its text.
void sessionConnectWatch(Game& g);

inline constexpr int kJoinConnectTimeoutMS = 15000;
