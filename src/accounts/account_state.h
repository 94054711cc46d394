// The accounts subsystem's state on obj_ServerController: the account service session, its
// request slots, remembered and automatic sign-in, the push bridge, the seams it calls up
// through and the local identity.
#pragma once
#include <functional>
#include <string>

#include "accounts/account_login_dialog.h"
#include "accounts/automatic_signin.h"
#include "accounts/local_identity.h"
#include "accounts/peer_verification.h"
#include "accounts/push_bridge.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "accounts/text_entry_dialog.h"

struct Game;

// Operations above accounts that it calls, set by the application's wiring.
struct AccountSeams {
    // The host's full disconnect of a peer whose verification failed.
    std::function<void(Game&, int peer)> scr_NetworkDisconnect;
    // The directory sends a newly verified peer the lobby notices stored for it.
    std::function<bool(Game&, int peer)> scr_ServerLobbyNoticeFlush;
};

struct AccountState : SharedAuthState,
                      SharedAuthSlots,
                      SharedAuthRememberStore,
                      AutoSignInState,
                      PushBridgeState,
                      AccountLoginState,
                      LocalIdentity {
    AccountSeams AccountSeam;
};
