// The push bridge: the hand-over step and its labels.
#include "accounts/push_bridge.h"

#include <nlohmann/json.hpp>

#include "accounts/notification_preferences.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "text/text.h"

namespace {
// Hands the signed-in session to the device's push extension at most once a second, and reloads
// the notification preferences when the extension reports another revision. A step builds the
// label text if there is none yet, passes token, account and labels on, then compares the
// extension's revision with the stored one. A change raises a pending flag, which waits until no
// account request is running and the notification settings are open.
constexpr const char* kPushLabels[] = {
    "Galaxy reminders",
    "Android Push",
    "Push status",
    "Loading push settings...",
    "Close",
    "Disable Push on this device",
    "Enable Push on this device",
    "Use Push as preferred method",
    "Toggle last-chance Push",
    "Devices: All (change to Latest)",
    "Devices: Latest (change to All)",
    "Push settings saved.",
    "Push settings unavailable. Try again after reconnecting.",
    "Account push preferences",
};
}  // namespace

// Assigning a fresh PushBridgeState puts the revision back to -1 and empties the labels, so the
// next step builds the text again.
void scr_PushClientInit(Game& g) {
    obj_ServerController& a = g.ServerController;
    static_cast<PushBridgeState&>(a) = PushBridgeState{};
    a.AndroidPushInitialised = true;
    a.AndroidPushShuttingDown = false;
    a.SharedAuthNotificationPushAvailable = false;
    a.SharedAuthNotificationPushAdditional = false;
}

std::string pushBridgeLabels(Game& g) {
    nlohmann::json labels = nlohmann::json::object();
    for (const char* label : kPushLabels) labels[label] = std::string(scr_Text(g, label));
    return labels.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void scr_AndroidPushStep(Game& g) {
    obj_ServerController& a = g.ServerController;
    if (!a.AndroidPushInitialised) scr_PushClientInit(g);
    if (a.AndroidPushShuttingDown) return;
    const int64_t now = g.platform.clock().runMs();
    // A step run at 5000 sets the next one to 6000; calls in between return here.
    if (now < a.AndroidPushNextStep) return;
    a.AndroidPushNextStep = now + 1000;
    if (a.AndroidPushLabels.empty()) a.AndroidPushLabels = pushBridgeLabels(g);
    std::string token, account;
    // Only the production service's session means anything to the push service.
    if (sharedAuthValidSession(g) && a.SharedAuthBaseURL == a.SharedAuthProductionBaseURL) {
        // Without a valid session both strings stay empty, and the extension is still called with
        // them.
        token = a.SharedAuthToken;
        if (a.SharedAuthAccountID > 0) account = std::to_string(a.SharedAuthAccountID);
    }
    a.Native->qv_push_session(token, account, a.AndroidPushLabels);
    sharedAuthWipe(token);
    const double revision = a.Native->qv_push_revision();
    if (revision != a.AndroidPushRevision) {
        a.AndroidPushRevision = revision;
        a.AndroidPushRefreshPending = true;
    }
    // The flag stays set until every condition holds, so a revision change seen during another
    // request is not lost.
    if (a.AndroidPushRefreshPending && a.SharedAuthRequestID < 0 && !a.SharedAuthToken.empty() &&
        g.global.StartupNotificationSettingsOpen) {
        a.AndroidPushRefreshPending = false;
        (void)scr_SharedAuthBeginNotificationGet(g);
    }
}
