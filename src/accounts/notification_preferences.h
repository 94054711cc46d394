// Notification preferences: the get and put requests, the failure rule the screen falls back
// by, and the edit rules of the draft.
#pragma once
#include <string>

struct Game;

int scr_SharedAuthBeginNotificationGet(Game& g);
int scr_SharedAuthBeginNotificationPut(Game& g, const std::string& preferred, bool emailAdditional,
                                       bool discordAdditional);
bool scr_SharedAuthNotificationFail(Game& g, const std::string& reason);

// The draft's edits (value 1 e-mail, 2 Discord, 3 push); each acts only while the screen is
// open and the preferences are loaded, and clears the last message.
void sharedAuthNotificationChoosePreferred(Game& g, int value);
void sharedAuthNotificationToggleAdditional(Game& g, int value);
