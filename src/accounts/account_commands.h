// The client commands of the sign-in dialog, the title's account entry and the notification
// screen, and the client's handlers of the account exchange with its host.
#pragma once
#include <string>
#include <vector>

#include "net/message_catalogue.h"

struct Game;

// True when `command` is one of the account commands (then it was handled).
bool accountClientCommand(Game& g, const std::string& command, double value);
// Opens the title's notification settings (under the options, entry 0 highlighted) and starts
// loading the account's preferences; true. Leaves any screen entered from the title.
bool scr_NotificationSettingsOpen(Game& g);
// The client's handlers of the host's account challenge offer and verification.
std::vector<NetworkHandlerRow> accountClientHandlers();
