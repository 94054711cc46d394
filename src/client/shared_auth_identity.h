// The account service's address and the signed-in name: the part of the account session that
// scopes the client's remembered directory memberships.
#pragma once
#include <string>
#include <string_view>

inline constexpr std::string_view kSharedAuthProductionBaseURL = "https://accounts.keswyn.games";

// Fields of obj_ServerController through the account session (accounts/shared_auth_session.h).
// 3 to 32 characters, each a letter, a digit or "_": the account service's own rule.
inline bool scr_SharedAuthUsernameValid(std::string_view username) {
    if (username.size() < 3 || username.size() > 32) return false;
    for (char c : username) {
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!ok) return false;
    }
    return true;
}

struct SharedAuthIdentity {
    std::string SharedAuthBaseURL{kSharedAuthProductionBaseURL};
    std::string SharedAuthUsername;
};
