// Registration of the accounts subsystem's seams, handlers and client commands.
#include "accounts/account_wiring.h"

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

// Connects the account subsystem to the layers that call it. registerAccountSeams fills the
// network layer's table of functions, registers the handlers for the host's two account messages
// and puts the account commands in front of the client's existing verb handling. From then on a
// verb reaches accountClientCommand first, which drives the dialog, the title screens or a
// request, and passes on only if it is not recognised. The lambdas receive the game as an argument
// and keep no reference to it.
constexpr uint32_t kMessageAccountVerified = 20;

struct LoginAction {
    const char* command;
    const char* action;
};
// The command on the left is what the client sends, the action on the right what the dialog
// understands. "AccountLoginCase", for instance, arrives there as "Case" with the value 0.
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
    // Neither signing out nor opening the dialog is allowed during a network mode or while the
    // shared request slot is occupied.
    if (a.NetworkMode != 0 || a.SharedAuthRequestID >= 0) return;
    if (sharedAuthValidSession(g)) {
        // All three automatic sign-in fields are set before the logout request, so no automatic
        // attempt is left allowed or tracked while the session ends.
        a.SharedAuthAutoAllowed = false;
        a.SharedAuthAutoChecked = true;
        a.SharedAuthAutoRequestID = -1;
        (void)localIdentityWriteString(g, "Account", "AutoSignIn", "0");
        (void)scr_SharedAuthBeginLogout(g);
        c.AccountLoginUsername.clear();
        c.AccountLoginPassword.clear();
        c.AccountLoginShowPassword = false;
        // Calling an empty std::function throws, so the seam is tested first; without one only the
        // controller's fields are cleared.
        if (a.TextEntrySeam.setTypedText) a.TextEntrySeam.setTypedText({});
    } else {
        g.global.StartupTitleHierarchyActive = true;
        g.global.StartupPresentationPhase = 2;
        (void)scr_AccountLoginOpen(g, "AccountMenu");
    }
    sharedAuthUpdateLayout(g);
}

// Sets the complete group of title flags, because the player may arrive from the sign-in dialog
// with the title in another phase. Loading starts after the flags are set, and its result does not
// affect the opening.
void notificationSettingsOpen(Game& g) {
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
}

}  // namespace

bool accountClientCommand(Game& g, const std::string& command, double value) {
    obj_ServerController& a = g.ServerController;
    for (const LoginAction& l : kLoginActions) {
        if (command == l.command) {
            (void)scr_AccountLoginCommand(g, l.action, 0);
            // The dialog's own answer is dropped: the command belongs to accounts even if the
            // dialog is closed, so no other layer gets to see it.
            return true;
        }
    }
    const bool screenOpen = g.global.StartupNotificationSettingsOpen;
    if (command == "AccountLoginKey") {
        (void)scr_AccountLoginCommand(g, "Key", int(value));
    } else if (command == "AccountMenu") {
        accountMenu(g);
    } else if (command == "TitleNotificationSettings") {
        // The settings open at once only with a valid session. Otherwise the dialog opens, and its
        // purpose repeats this command after a confirmed sign-in.
        if (!scr_SharedAuthRequireLogin(g, "NotificationSettings")) notificationSettingsOpen(g);
    } else if (command == "NotificationPreferred") {
        sharedAuthNotificationChoosePreferred(g, int(value));
    } else if (command == "NotificationAdditional") {
        sharedAuthNotificationToggleAdditional(g, int(value));
    } else if (command == "NotificationSave") {
        // Saving depends on the open screen and on notification state 2, so drafts are not sent in
        // any other state.
        if (screenOpen && a.SharedAuthNotificationState == 2) {
            (void)scr_SharedAuthBeginNotificationPut(
                g, a.SharedAuthNotificationDraftPreferred,
                a.SharedAuthNotificationDraftEmailAdditional,
                a.SharedAuthNotificationDraftDiscordAdditional);
            sharedAuthUpdateLayout(g);
        }
    } else if (command == "NotificationRefresh") {
        // Refreshing needs a free request slot, shown by a negative ID.
        if (screenOpen && a.SharedAuthRequestID < 0) {
            (void)scr_SharedAuthBeginNotificationGet(g);
            sharedAuthUpdateLayout(g);
        }
    } else if (command == "NotificationSettingsBack") {
        g.global.StartupNotificationSettingsOpen = false;
        g.global.StartupTitleOptionsOpen = true;
        // Returns the highlight to option 3, the same entry the dialog selects when a settings
        // sign-in is cancelled.
        g.global.StartupTitleSelection = 3;
        sharedAuthUpdateLayout(g);
    } else if (command == "AndroidPushSettings") {
        // The native settings are opened only with a session token; without one the command is
        // handled but has no effect.
        if (!a.SharedAuthToken.empty()) a.Native->qv_push_settings();
    } else {
        return false;
    }
    return true;
}

// Must run before the network layer uses these functions and before verbs are expected to reach
// the account commands.
void registerAccountSeams(Game& g) {
    obj_ServerController& s = g.ServerController;
    NetworkSeams& n = s.NetworkSeamsSet;
    s.SharedAuthIntegrationEnabled = true;
    n.scr_LocalIdentityInit = [](Game& gg) { scr_LocalIdentityInit(gg); };
    // Where a seam returns nothing, the result of the account function is discarded here, so a
    // failure is not reported to the network layer through this call.
    n.scr_SharedAuthInit = [](Game& gg) { (void)scr_SharedAuthInit(gg); };
    n.scr_SharedAuthRememberInit = [](Game& gg) { (void)scr_SharedAuthRememberInit(gg); };
    // Unlike most of its neighbours, this seam passes its result back to the caller.
    n.scr_SharedAuthPendingPeerBegin = [](Game& gg, int peer) {
        return scr_SharedAuthPendingPeerBegin(gg, peer);
    };
    n.scr_SharedAuthPendingPeerClear = [](Game& gg, int peer) {
        (void)scr_SharedAuthPendingPeerClear(gg, peer);
    };
    n.sharedAuthRememberRelease = [](Game& gg) { sharedAuthRememberRelease(gg); };
    n.scr_SharedAuthClearSession = [](Game& gg) { (void)scr_SharedAuthClearSession(gg); };
    n.scr_SharedAuthRequestClearAll = [](Game& gg) { (void)scr_SharedAuthRequestClearAll(gg); };
    n.scr_AccountLoginStep = [](Game& gg) { (void)scr_AccountLoginStep(gg); };
    n.scr_SharedAuthPendingPeerStep = [](Game& gg) { (void)scr_SharedAuthPendingPeerStep(gg); };
    n.sharedAuthRequestTimeouts = [](Game& gg) { scr_SharedAuthRequestTimeoutStep(gg); };
    n.scr_SharedAuthBeginChallengeRedeem = [](Game& gg, const std::string& challenge,
                                              const std::string& secret, int key) {
        return scr_SharedAuthBeginChallengeRedeem(gg, challenge, secret, key);
    };
    n.scr_AndroidPushStep = [](Game& gg) { scr_AndroidPushStep(gg); };
    n.scr_AccountStartupInit = [](Game& gg) { scr_AccountStartupInit(gg); };
    n.scr_AccountStartupStep = [](Game& gg) { scr_AccountStartupStep(gg); };
    // Shutdown only raises a flag; the lambda itself makes no call into the push bridge.
    n.pushShutdown = [](Game& gg) { gg.ServerController.AndroidPushShuttingDown = true; };

    // Both handlers pass on the message's raw data and size, so checking the contents is left to
    // the functions they call.
    networkHandlerRegister(
        g, NetworkRole::Client, kMessageAccountChallengeOffer,
        [](Game& gg, const NetworkMessage& m) { sharedAuthClientOnOffer(gg, m.data, m.size); });
    networkHandlerRegister(
        g, NetworkRole::Client, kMessageAccountVerified,
        [](Game& gg, const NetworkMessage& m) { sharedAuthClientOnVerified(gg, m.data, m.size); });

    s.AccountLoginSeam.clientCommand = [](Game& gg, const std::string& command) {
        scr_ClientCommand(gg, command);
    };
    // Other layers' verb cases stay reachable behind the account's own.
    ClientSeams& cs = g.ClientController.Seams;
    // The earlier handler is moved into the new lambda before the assignment takes place, which
    // keeps it alive as the next link of the chain. Simply overwriting it would cut off the verbs
    // of other layers.
    cs.VerbCase = [next = std::move(cs.VerbCase)](Game& gg, const std::string& verb, double x,
                                                  double y) {
        // Account commands take a single value, so only x is passed to them. An unrecognised verb
        // goes on with both values, or yields false when no earlier handler was set.
        if (accountClientCommand(gg, verb, x)) return true;
        return next ? next(gg, verb, x, y) : false;
    };
}
