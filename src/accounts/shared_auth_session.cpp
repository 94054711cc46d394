// The account service session: initialisation, clearing, the restart carry and the rules.
#include "accounts/shared_auth_session.h"

#include <cmath>

#include "accounts/shared_auth_slots.h"
#include "game.h"
#include "platform/http.h"

namespace {
void clearNotificationFields(SharedAuthNotificationFields& n) {
    bool shuttingDown = n.AndroidPushShuttingDown;
    n = SharedAuthNotificationFields{};
    n.AndroidPushShuttingDown = shuttingDown;
}
}  // namespace

void sharedAuthWipe(std::string& secret) {
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
}

bool sharedAuthValidSession(Game& g) {
    const auto& a = g.ServerController;
    return !a.SharedAuthToken.empty() && g.platform.clock().runMs() < a.SharedAuthTokenExpiresMS;
}

void sharedAuthUpdateLayout(Game& g) {
    g.ServerController.AccountScreenRevision.bump();
}

void sharedAuthConfigure(Game& g) {
    auto& a = g.ServerController;
    std::string local = g.platform.env().get(std::string(kLocalAccountServiceVar));
    while (!local.empty() && local.back() == '/') local.pop_back();
    if (!local.empty() && httpUrlIsLoopback(local)) {
        a.SharedAuthBaseURL = local;
        a.SharedAuthUseLocalService = true;
    }
    a.SharedAuthDirectoryKey = g.platform.env().get(std::string(kDirectoryKeyVar));
}

bool scr_SharedAuthInit(Game& g) {
    auto& a = g.ServerController;
    static_cast<SharedAuthSession&>(a) = SharedAuthSession{};
    clearNotificationFields(a);
    sharedAuthConfigure(g);
    a.SharedAuthRequestCapacity = std::max(32, 2 * kMaxHumanPlayers + 4);
    sharedAuthSlotsReset(g);

    auto& carry = g.global;
    if (carry.RestartAuthExists) {
        double remainingMs =
            (carry.RestartAuthExpiresAt - g.platform.clock().dateTimeNow()) * 86400000.0;
        if (!carry.RestartAuthToken.empty() && std::isfinite(remainingMs) && remainingMs > 0 &&
            carry.RestartAuthAccountID >= 0) {
            a.SharedAuthToken = carry.RestartAuthToken;
            a.SharedAuthUsername = carry.RestartAuthUsername;
            a.SharedAuthAccountID = carry.RestartAuthAccountID;
            // A token never outlives the longest lifetime an answer may give.
            a.SharedAuthTokenExpiresMS =
                g.platform.clock().runMs() + int64_t(std::min(remainingMs, 3.1536e13));
        }
    }
    carry.RestartAuthToken.clear();
    carry.RestartAuthUsername.clear();
    carry.RestartAuthAccountID = 0;
    carry.RestartAuthExpiresAt = 0;
    return true;
}

void sharedAuthRestartHandOver(Game& g) {
    auto& a = g.ServerController;
    auto& carry = g.global;
    carry.RestartAuthExists = true;
    carry.RestartAuthToken.clear();
    carry.RestartAuthUsername.clear();
    carry.RestartAuthAccountID = 0;
    carry.RestartAuthExpiresAt = 0;
    if (!sharedAuthValidSession(g)) return;
    carry.RestartAuthToken = a.SharedAuthToken;
    carry.RestartAuthUsername = a.SharedAuthUsername;
    carry.RestartAuthAccountID = a.SharedAuthAccountID;
    carry.RestartAuthExpiresAt =
        g.platform.clock().dateTimeNow() +
        double(a.SharedAuthTokenExpiresMS - g.platform.clock().runMs()) / 86400000.0;
}

bool scr_SharedAuthClearSession(Game& g) {
    auto& a = g.ServerController;
    if (a.AndroidPushShuttingDown)
        a.Native->qv_push_suspend();
    else
        a.Native->qv_push_clear();
    a.SharedAuthNotificationPushAvailable = false;
    a.SharedAuthNotificationPushAdditional = false;
    a.SharedAuthToken.clear();
    a.SharedAuthTokenExpiresMS = 0;
    a.SharedAuthAccountID = 0;
    a.DirectoryNoticeCount = 0;
    a.SharedAuthUsername.clear();
    a.SharedAuthPendingUsername.clear();
    clearNotificationFields(a);
    return true;
}

bool scr_SharedAuthPasswordValid(std::string_view password) {
    size_t n = utf8Length(password);
    return n >= 12 && n <= 128;
}

std::string scr_SharedAuthJSONEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case 8:
                out += "\\b";
                break;
            case 9:
                out += "\\t";
                break;
            case 10:
                out += "\\n";
                break;
            case 12:
                out += "\\f";
                break;
            case 13:
                out += "\\r";
                break;
            default:
                if (c >= 32) out += ch;
        }
    }
    return out;
}
