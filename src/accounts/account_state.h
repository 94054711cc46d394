// The accounts subsystem's state on obj_ServerController: the account service session and
// the local identity, and (until the client record takes it) the text prompt dialog.
#pragma once
#include "accounts/local_identity.h"
#include "accounts/shared_auth_session.h"
#include "accounts/text_entry_dialog.h"

struct AccountState : SharedAuthState, LocalIdentity, TextEntryState {};
