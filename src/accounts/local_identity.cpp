// The identity ini: made once, read at every start, written one key at a time.
#include "accounts/local_identity.h"

#include <cmath>
#include <random>

#include "accounts/name_rules.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "platform/ini.h"
#include "platform/secure_crypto.h"

namespace {
// 1 to 2^31 inclusive, uniform: 2^32 is a multiple of 2^31.
uint32_t drawLow() {
    uint32_t r = 0;
    // The secure source comes first; std::random_device steps in only when that reports failure.
    if (!secureRandomBytes(&r, sizeof r)) r = std::random_device{}();
    // Adding 1 keeps the half above 0: a draw of 0 gives 1 and 4294967295 gives 2147483648, so a
    // new pair is never taken for a missing one.
    return r % 2147483648u + 1;
}

// A stored half outside what a pair can hold reads as 0 (a missing key).
uint32_t halfOrZero(double v) {
    // The range is tested before the cast, since converting a double that uint32_t cannot hold is
    // undefined; a fraction is cut, so 12.9 reads as 12.
    return std::isfinite(v) && v >= 0 && v <= 4294967295.0 ? uint32_t(v) : 0;
}
}  // namespace

void scr_LocalIdentityInit(Game& g) {
    auto& s = g.ServerController;
    auto& fs = g.platform.files();
    s.LocalIdentityKind = 1;
    bool internal = fs.exists(pathJoin(g.platform.env().programDir(), kInternalChannelMarker));
    // Later reads and writes of the ini go through this path, so it must be set before
    // scr_AccountStartupInit or localIdentityWriteString runs.
    s.LocalIdentityPath = internal ? kInternalIdentityIniName : kIdentityIniName;

    IniFile ini;
    ini.open(fs, g.platform.settingsPath(s.LocalIdentityPath));
    s.LocalIdentityHigh = halfOrZero(ini.readReal("Identity", "High", 0));
    s.LocalIdentityLow = halfOrZero(ini.readReal("Identity", "Low", 0));
    s.SavedPlayerName = ini.readString("Profile", "LastPlayerName", "Player");
    if (!scr_PlayerNameValid(s.SavedPlayerName, true)) s.SavedPlayerName = "Player";
    s.SavedAccountUsername = ini.readString("Account", "LastUsername", "");
    if (!s.SavedAccountUsername.empty() && !scr_SharedAuthUsernameValid(s.SavedAccountUsername))
        s.SavedAccountUsername.clear();
    // A pair is made only when both halves are 0; one zero half beside a nonzero one is kept as
    // stored.
    if (s.LocalIdentityHigh == 0 && s.LocalIdentityLow == 0) {
        s.LocalIdentityHigh = halfOrZero(std::floor(g.platform.clock().dateTimeNow()));
        s.LocalIdentityLow = drawLow();
        ini.writeReal("Identity", "High", double(s.LocalIdentityHigh));
        ini.writeReal("Identity", "Low", double(s.LocalIdentityLow));
    }
    ini.close(fs);
}

bool localIdentityWriteString(Game& g, const std::string& section, const std::string& key,
                              const std::string& value) {
    auto& fs = g.platform.files();
    IniFile ini;
    ini.open(fs, g.platform.settingsPath(g.ServerController.LocalIdentityPath));
    ini.writeString(section, key, value);
    return ini.close(fs);
}

bool scr_LocalIdentityRememberAccountUsername(Game& g, std::string_view username) {
    if (!scr_SharedAuthUsernameValid(username)) return false;
    g.ServerController.SavedAccountUsername = std::string(username);
    // The write's result is not passed on: true means that the name is valid and held in memory.
    localIdentityWriteString(g, "Account", "LastUsername", std::string(username));
    return true;
}
