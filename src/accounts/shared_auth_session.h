// The account service session: whether this program is signed in, as whom, until when, the
// single request in flight, the last outcome, the retry-after gate, and the account rules.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "accounts/native_extension.h"
#include "client/shared_auth_identity.h"

#include "core/state_version.h"
#include "net/host_address.h"
#include "text/utf8.h"

struct Game;
struct HttpCompletion;

// The maker's official server and domain are in net/host_address.h (the client's dispatcher
// asks the same rule); a development configuration replaces the account service's base
// address by a local service (see sharedAuthConfigure).
// The environment variable that points a development build at a local account service.
inline constexpr std::string_view kLocalAccountServiceVar = "QUORVANE_LOCAL_ACCOUNT_SERVICE";
// A directory's key at the account service, sent with the challenges it creates and redeems
// so that the service tells them from a stranger's.
inline constexpr std::string_view kDirectoryKeyVar = "QUORVANE_ACCOUNT_DIRECTORY_KEY";

// The session fields, plain fields of obj_ServerController.
struct SharedAuthSession : SharedAuthIdentity {
    std::string SharedAuthProductionBaseURL{kSharedAuthProductionBaseURL};
    bool SharedAuthUseLocalService = false;
    std::string SharedAuthGameID = "quorvane";
    int SharedAuthRequestID = -1;
    int SharedAuthRequestKind = 0;
    int64_t SharedAuthRequestStartedMS = 0;
    int64_t SharedAuthRequestTimeoutMS = 10000;
    int64_t SharedAuthRetryAfterMS = 0;
    int SharedAuthLastHTTPStatus = 0;
    int SharedAuthLastResult = 0;  // 0 idle, 1 pending, 2 succeeded, -1 failed
    std::string SharedAuthLastError;
    std::string SharedAuthPendingUsername;
    int SharedAuthLoginDiscardRequestID = -1;
    std::string SharedAuthToken;  // a secret: memory only, never logged
    int64_t SharedAuthTokenExpiresMS = 0;
    int SharedAuthAccountID = 0;
    int SharedAuthRequestCapacity = 454;
    std::string SharedAuthDirectoryKey;  // a secret: memory only, never logged
};

// The notification preferences as the answers fill them (their screen comes with its own code).
struct SharedAuthNotificationFields {
    int SharedAuthNotificationState = 0;  // 0 none, 1 loading or saving, 2 loaded
    int SharedAuthNotificationOperation = 0;
    std::string SharedAuthNotificationError;
    std::string SharedAuthNotificationContractStatus;
    std::string SharedAuthNotificationPreferred;
    bool SharedAuthNotificationEmailAvailable = false;
    bool SharedAuthNotificationDiscordAvailable = false;
    bool SharedAuthNotificationPushAvailable = false;
    bool SharedAuthNotificationEmailAdditional = false;
    bool SharedAuthNotificationDiscordAdditional = false;
    bool SharedAuthNotificationPushAdditional = false;
    std::string SharedAuthNotificationDraftPreferred;
    bool SharedAuthNotificationDraftEmailAdditional = false;
    bool SharedAuthNotificationDraftDiscordAdditional = false;
    bool AndroidPushShuttingDown = false;
};

// The remembered sign-in fields that requests and answers read; the store's own operations
// reach them through the seams.
struct SharedAuthRememberFields {
    bool SharedAuthRememberAvailable = false;
    bool SharedAuthRememberOptIn = false;
    bool SharedAuthRememberPendingOptIn = false;
    bool SharedAuthRememberHeld = false;
    int SharedAuthRememberScope = 0;
    std::string SharedAuthRememberUsername;
    std::string SharedAuthRememberSecret;  // a secret: memory only
    std::string SharedAuthRememberNotice;
};

// The whole account service state on obj_ServerController.
struct SharedAuthState : SharedAuthSession, SharedAuthNotificationFields, SharedAuthRememberFields {
    NativeExtension* Native = &desktopNativeExtension();
    // Moves whenever an account change alters what a screen shows; the layout pass runs again.
    StateVersion AccountScreenRevision;
};

// The four process-wide values that carry a valid session across a restart.
struct SharedAuthRestartCarry {
    bool RestartAuthExists = false;  // set by every restart hand-over
    std::string RestartAuthToken;
    std::string RestartAuthUsername;
    int RestartAuthAccountID = 0;
    double RestartAuthExpiresAt = 0;  // calendar date-time, days
    // The remembered sign-in's block list and a name whose remembered sign-in a close dropped.
    std::string RestartRememberBlockedNames;
    std::string RestartRememberSkipUsername;
};

bool scr_SharedAuthInit(Game& g);
bool scr_SharedAuthClearSession(Game& g);
// 12 to 128 characters (UTF-8 characters, not bytes), any characters.
bool scr_SharedAuthPasswordValid(std::string_view password);
std::string scr_SharedAuthJSONEscape(std::string_view text);

// A valid session: a token and the run clock before its expiry.
bool sharedAuthValidSession(Game& g);
// An account change altered what a screen shows: the layout pass runs again.
void sharedAuthUpdateLayout(Game& g);
// The hand-over before a restart: the carry is reset, then filled from a valid session.
void sharedAuthRestartHandOver(Game& g);
// Applies the development configuration: a loopback plain-HTTP address in
// QUORVANE_LOCAL_ACCOUNT_SERVICE becomes the base address, with the local-service flag.
// Anything else there is ignored (the production service stays in use). A directory's key
// comes from QUORVANE_ACCOUNT_DIRECTORY_KEY.
void sharedAuthConfigure(Game& g);
// Overwrites a secret's bytes before letting it go.
void sharedAuthWipe(std::string& secret);
