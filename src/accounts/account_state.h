// The accounts subsystem's state on obj_ServerController: the account service session, its
// request slots, remembered and automatic sign-in, the push bridge, peer verification's
// seams, the local identity, and (until the client record takes it) the text prompt dialog.
#pragma once
#include "accounts/account_login_dialog.h"
#include "accounts/automatic_signin.h"
#include "accounts/local_identity.h"
#include "accounts/peer_verification.h"
#include "accounts/push_bridge.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "accounts/text_entry_dialog.h"

struct AccountState : SharedAuthState,
                      SharedAuthSlots,
                      SharedAuthRememberStore,
                      AutoSignInState,
                      PushBridgeState,
                      AccountLoginState,
                      LocalIdentity,
                      TextEntryState {
    PeerVerificationSeams PeerVerificationSeam;
};
