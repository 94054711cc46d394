// The client commands the accounts subsystem answers, and its handlers of the host's messages.
#include "accounts/account_commands.h"

#include "accounts/account_login_dialog.h"
#include "accounts/automatic_signin.h"
#include "accounts/local_identity.h"
#include "accounts/notification_preferences.h"
#include "accounts/peer_verification.h"
#include "accounts/push_bridge.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_requests.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "client/client_command.h"
#include "game.h"
#include "net/message_catalogue.h"

namespace {

// Answers command strings from the client and reports whether the string belonged to the account
// subsystem. A string is looked up in a table of dialog actions first, and the remaining commands
// are compared one by one. The dialog's fields live on the client controller, the session and its
// request slot on the server controller, and the title's screens in g.global, so a command often
// touches two of them and then calls sharedAuthUpdateLayout to bring the layout in line. The
// network rows at the end route the host's two account messages to their handlers.
constexpr uint32_t kMessageAccountVerified = 20;

struct LoginAction {
    const char* command;
    const char* action;
};
// These actions carry no argument and are sent with the value 0. "Key" is absent because it needs
// the command's value.
constexpr LoginAction kLoginActions[] = {
    {"AccountLoginUsername", "Username"},
    {"AccountLoginPassword", "Password"},
    {"AccountLoginCase", "Case"},
    {"AccountLoginSymbols", "Symbols"},
    {"AccountLoginBack", "Back"},
    {"AccountLoginToggleField", "ToggleField"},
    {"AccountLoginSubmit", "Submit"},
    {"AccountLoginRememberToggle", "RememberToggle"},
    {"AccountLoginForget", "Forget"},
    {"AccountLoginCancel", "Cancel"},
    {"AccountLoginPreviewPassword", "PreviewPassword"},
};

// The title's account entry: sign out with a valid session, else open the dialog.
void accountMenu(Game& g) {
    obj_ServerController& a = g.ServerController;
    obj_ClientController& c = g.ClientController;
    // A request ID of 0 or more means the request slot is taken, so the entry does nothing while a
    // request runs or a network mode is active.
    if (a.NetworkMode != 0 || a.SharedAuthRequestID >= 0) return;
    if (sharedAuthValidSession(g)) {
        // Automatic sign-in is switched off in memory and in the stored setting before the logout
        // begins. A later successful sign-in in the dialog turns both on again.
        a.SharedAuthAutoAllowed = false;
        a.SharedAuthAutoChecked = true;
        a.SharedAuthAutoRequestID = -1;
        (void)localIdentityWriteString(g, "Account", "AutoSignIn", "0");
        (void)scr_SharedAuthBeginLogout(g);
        c.AccountLoginUsername.clear();
        c.AccountLoginPassword.clear();
        c.AccountLoginShowPassword = false;
        // The platform keeps its own copy of the typed text, so it is emptied together with the
        // fields.
        g.platform.input().setTypedText({});
    } else {
        g.global.StartupTitleHierarchyActive = true;
        g.global.StartupPresentationPhase = 2;
        (void)scr_AccountLoginOpen(g, "AccountMenu");
    }
    sharedAuthUpdateLayout(g);
}

}  // namespace

// The result of the load request is ignored: the screen opens and true is returned even if the
// request could not start.
bool scr_NotificationSettingsOpen(Game& g) {
    auto& t = g.global;
    t.StartupTitleHierarchyActive = false;
    t.StartupPresentationPhase = 1;
    t.StartupTitleMenuOpen = true;
    t.StartupTitlePlayOpen = false;
    t.StartupTitleOptionsOpen = true;
    t.StartupNotificationSettingsOpen = true;
    t.StartupTitleSelection = 0;
    (void)scr_SharedAuthBeginNotificationGet(g);
    sharedAuthUpdateLayout(g);
    return true;
}

bool accountClientCommand(Game& g, const std::string& command, double value) {
    obj_ServerController& a = g.ServerController;
    for (const LoginAction& l : kLoginActions) {
        if (command == l.command) {
            (void)scr_AccountLoginCommand(g, l.action, 0);
            // A table match counts as handled even when the dialog refuses the action, for example
            // because it is closed.
            return true;
        }
    }
    const bool screenOpen = g.global.StartupNotificationSettingsOpen;
    if (command == "AccountLoginKey") {
        (void)scr_AccountLoginCommand(g, "Key", int(value));
    } else if (command == "AccountMenu") {
        accountMenu(g);
    } else if (command == "TitleNotificationSettings") {
        // True here means the sign-in dialog was opened instead. After the sign-in, its purpose
        // issues this same command again, which then reaches the screen.
        if (!scr_SharedAuthRequireLogin(g, "NotificationSettings"))
            (void)scr_NotificationSettingsOpen(g);
    } else if (command == "NotificationPreferred") {
        sharedAuthNotificationChoosePreferred(g, int(value));
    } else if (command == "NotificationAdditional") {
        sharedAuthNotificationToggleAdditional(g, int(value));
    } else if (command == "NotificationSave") {
        // The drafts are sent only from the open screen and in notification state 2; otherwise the
        // command is still reported as handled.
        if (screenOpen && a.SharedAuthNotificationState == 2) {
            (void)scr_SharedAuthBeginNotificationPut(
                g, a.SharedAuthNotificationDraftPreferred,
                a.SharedAuthNotificationDraftEmailAdditional,
                a.SharedAuthNotificationDraftDiscordAdditional);
            sharedAuthUpdateLayout(g);
        }
    } else if (command == "NotificationRefresh") {
        // A refresh waits for a free request slot instead of competing with a running request.
        if (screenOpen && a.SharedAuthRequestID < 0) {
            (void)scr_SharedAuthBeginNotificationGet(g);
            sharedAuthUpdateLayout(g);
        }
    } else if (command == "NotificationSettingsBack") {
        g.global.StartupNotificationSettingsOpen = false;
        g.global.StartupTitleOptionsOpen = true;
        g.global.StartupTitleSelection = 3;
        sharedAuthUpdateLayout(g);
    } else if (command == "AndroidPushSettings") {
        if (!a.SharedAuthToken.empty()) a.Native->qv_push_settings();
    } else {
        return false;
    }
    return true;
}

std::vector<NetworkHandlerRow> accountClientHandlers() {
    return {
        {NetworkRole::Client, kMessageAccountChallengeOffer,
         [](Game& gg, const NetworkMessage& m) { sharedAuthClientOnOffer(gg, m.data, m.size); }},
        {NetworkRole::Client, kMessageAccountVerified,
         [](Game& gg, const NetworkMessage& m) { sharedAuthClientOnVerified(gg, m.data, m.size); }},
    };
}
