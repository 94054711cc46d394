// Notification preferences: requests, failure rule and draft edits.
#include "accounts/notification_preferences.h"

#include <vector>

#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "game.h"

namespace {

// Starts a get (kind 7) or a put (kind 8) by the common refusals; -1 when refused.
int beginNotification(Game& g, int kind, std::string body, const char* putRefusal) {
    obj_ServerController& a = g.ServerController;
    auto refuse = [&](const char* word) {
        a.SharedAuthNotificationState = -1;
        a.SharedAuthNotificationError = word;
        return -1;
    };
    // The order of the tests decides the word shown: a put to an unavailable method while another
    // request runs reports "request-pending". A refusal leaves the operation field as it was.
    if (a.SharedAuthRequestID >= 0) return refuse("request-pending");
    if (!sharedAuthValidSession(g)) {
        scr_SharedAuthClearSession(g);
        return refuse("invalid-or-expired");
    }
    if (sharedAuthRateLimited(g)) return refuse("rate-limited");
    // The put's own refusal comes last, after the session and rate tests, and stops the empty body
    // passed with it from being sent.
    if (putRefusal) return refuse(putRefusal);
    // State 1 with operation 1 marks a get in progress, with operation 2 a put;
    // scr_SharedAuthNotificationFail reads the operation to choose its fallback.
    a.SharedAuthNotificationState = 1;
    a.SharedAuthNotificationOperation = kind == kAuthNotificationGet ? 1 : 2;
    const int id = sharedAuthStartSingle(g, kind, std::move(body), a.SharedAuthToken);
    if (id < 0) {
        a.SharedAuthNotificationState = -1;
        a.SharedAuthNotificationError = "request-start-failed";
    }
    return a.SharedAuthRequestID;
}

bool available(const obj_ServerController& a, const std::string& method) {
    if (method == "email") return a.SharedAuthNotificationEmailAvailable;
    if (method == "discord") return a.SharedAuthNotificationDiscordAvailable;
    if (method == "push") return a.SharedAuthNotificationPushAvailable;
    return false;
}

bool editable(Game& g) {
    // State 2 is the loaded state; during a request (1) or after a failed load (-1) the draft
    // stays locked.
    return g.global.StartupNotificationSettingsOpen &&
           g.ServerController.SharedAuthNotificationState == 2;
}

void edited(Game& g) {
    // Operation 0 is neither get nor put, so an earlier put no longer counts in the failure rule.
    g.ServerController.SharedAuthNotificationOperation = 0;
    g.ServerController.SharedAuthNotificationError.clear();
    sharedAuthUpdateLayout(g);
}

}  // namespace

int scr_SharedAuthBeginNotificationGet(Game& g) {
    obj_ServerController& a = g.ServerController;
    a.SharedAuthLastError.clear();
    a.SharedAuthNotificationError.clear();
    return beginNotification(g, kAuthNotificationGet, {}, nullptr);
}

int scr_SharedAuthBeginNotificationPut(Game& g, const std::string& preferred, bool emailAdditional,
                                       bool discordAdditional) {
    obj_ServerController& a = g.ServerController;
    a.SharedAuthLastError.clear();
    a.SharedAuthNotificationError.clear();
    // Push has no parameter here: the put carries on the value held in the state, while e-mail and
    // Discord come from the caller.
    const bool pushAdditional = a.SharedAuthNotificationPushAdditional;
    const bool refused = !available(a, preferred) ||
                         (emailAdditional && !a.SharedAuthNotificationEmailAvailable) ||
                         (discordAdditional && !a.SharedAuthNotificationDiscordAvailable) ||
                         (pushAdditional && !a.SharedAuthNotificationPushAvailable);
    std::vector<std::string> extra;
    // The preferred method is left out of the extra list: "email" preferred with both flags set
    // and push off gives only "discord" as extra.
    if (emailAdditional && preferred != "email") extra.emplace_back("email");
    if (discordAdditional && preferred != "discord") extra.emplace_back("discord");
    if (pushAdditional && a.SharedAuthNotificationPushAvailable && preferred != "push")
        extra.emplace_back("push");
    return beginNotification(
        g, kAuthNotificationPut,
        refused ? std::string() : sharedAuthNotificationPutBody(preferred, extra),
        refused ? "destination-unavailable" : nullptr);
}

bool scr_SharedAuthNotificationFail(Game& g, const std::string& reason) {
    obj_ServerController& a = g.ServerController;
    // A failed put with a valid session goes back to 2, so the draft can be edited and sent again;
    // a failed get or a lost session gives -1, which locks it.
    a.SharedAuthNotificationState =
        a.SharedAuthNotificationOperation == 2 && sharedAuthValidSession(g) ? 2 : -1;
    a.SharedAuthNotificationError = reason;
    sharedAuthUpdateLayout(g);
    return false;
}

void sharedAuthNotificationChoosePreferred(Game& g, int value) {
    if (!editable(g)) return;
    obj_ServerController& a = g.ServerController;
    static const char* const kMethods[] = {"", "email", "discord", "push"};
    // The range test guards the array index; an unknown value or an unavailable method leaves the
    // preference unchanged.
    if (value >= 1 && value <= 3 && available(a, kMethods[value]))
        a.SharedAuthNotificationDraftPreferred = kMethods[value];
    // A method cannot be both preferred and additional, so choosing e-mail while its extra flag is
    // set clears that flag.
    if (a.SharedAuthNotificationDraftPreferred == "email")
        a.SharedAuthNotificationDraftEmailAdditional = false;
    if (a.SharedAuthNotificationDraftPreferred == "discord")
        a.SharedAuthNotificationDraftDiscordAdditional = false;
    edited(g);
}

void sharedAuthNotificationToggleAdditional(Game& g, int value) {
    if (!editable(g)) return;
    obj_ServerController& a = g.ServerController;
    if (value == 1 && a.SharedAuthNotificationEmailAvailable &&
        a.SharedAuthNotificationDraftPreferred != "email")
        a.SharedAuthNotificationDraftEmailAdditional =
            !a.SharedAuthNotificationDraftEmailAdditional;
    if (value == 2 && a.SharedAuthNotificationDiscordAvailable &&
        a.SharedAuthNotificationDraftPreferred != "discord")
        a.SharedAuthNotificationDraftDiscordAdditional =
            !a.SharedAuthNotificationDraftDiscordAdditional;
    // Runs even when no flag changed, so the last message goes away and the layout is updated.
    edited(g);
}
