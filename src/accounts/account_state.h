// The accounts subsystem's state on obj_ServerController: the account service session and
// the local identity.
#pragma once
#include "accounts/local_identity.h"
#include "accounts/shared_auth_session.h"

struct AccountState : SharedAuthState, LocalIdentity {};
