// The push notification bridge: the once-a-second hand-over of the session to the device's
// push extension, and the reload of the preferences when its revision changes.
#pragma once
#include <cstdint>
#include <string>

struct Game;

// Fields of obj_ServerController (AndroidPushShuttingDown sits with the notification fields,
// which the session clear reads).
struct PushBridgeState {
    bool AndroidPushInitialised = false;
    int64_t AndroidPushNextStep = 0;
    double AndroidPushRevision = -1;
    bool AndroidPushRefreshPending = false;
    std::string AndroidPushLabels;
};

void scr_PushClientInit(Game& g);
void scr_AndroidPushStep(Game& g);
// The labels object handed over with the session, built from the text table.
std::string pushBridgeLabels(Game& g);
