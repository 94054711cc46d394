// Automatic sign-in: the start-up decision and the watch of its request.
#include "accounts/automatic_signin.h"

#include "accounts/local_identity.h"
#include "accounts/push_bridge.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "platform/ini.h"

// Signs the saved account in, trying once after each start-up. The init reads the player's switch
// from the identity ini, so scr_LocalIdentityInit must have set LocalIdentityPath and the saved
// name first. The first step then either gives up until the next init or starts a request, and
// later steps wait for that request to end.
void scr_AccountStartupInit(Game& g) {
    obj_ServerController& a = g.ServerController;
    scr_PushClientInit(g);
    a.SharedAuthAutoChecked = false;
    a.SharedAuthAutoRequestID = -1;
    IniFile ini;
    (void)ini.open(g.platform.files(), g.platform.settingsPath(a.LocalIdentityPath));
    a.SharedAuthAutoAllowed = ini.readReal("Account", "AutoSignIn", 1) != 0;
}

void scr_AccountStartupStep(Game& g) {
    obj_ServerController& a = g.ServerController;
    if (!a.SharedAuthAutoChecked) {
        // The step runs only in frames, after every controller has been created.
        a.SharedAuthAutoChecked = true;
        if (!a.SharedAuthAutoAllowed || g.platform.env().get("QUORVANE_DEDICATED_HOST") == "1" ||
            !a.SharedAuthToken.empty() || !a.SharedAuthRememberAvailable ||
            !scr_SharedAuthUsernameValid(a.SavedAccountUsername))
            return;
        a.SharedAuthAutoRequestID = scr_SharedAuthBeginRemembered(g, a.SavedAccountUsername);
    }
    // While the shared request still carries this ID, the sign-in is running. Once the ID differs,
    // the result is taken a single time, because the watch goes back to -1.
    if (a.SharedAuthAutoRequestID < 0 || a.SharedAuthRequestID == a.SharedAuthAutoRequestID) return;
    a.SharedAuthAutoRequestID = -1;
    if (a.SharedAuthLastResult == 2 && !a.SharedAuthToken.empty())
        (void)scr_LocalIdentityRememberAccountUsername(g, a.SharedAuthUsername);
    sharedAuthUpdateLayout(g);
}
