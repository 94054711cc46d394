// The account service's address and the signed-in name: the part of the account session that
// scopes the client's remembered directory memberships.
#pragma once
#include <string>
#include <string_view>

inline constexpr std::string_view kSharedAuthProductionBaseURL = "https://accounts.keswyn.games";

// Fields of obj_ServerController through the account session (accounts/shared_auth_session.h).
struct SharedAuthIdentity {
    std::string SharedAuthBaseURL{kSharedAuthProductionBaseURL};
    std::string SharedAuthUsername;
};
