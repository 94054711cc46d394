// The name rule.
#include "accounts/name_rules.h"

bool scr_PlayerNameValid(std::string_view name, bool identityName) {
    if (name.empty() || name.size() > 24) return false;
    bool visible = false;
    int alnum = 0;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c > 126) return false;
        visible = visible || c > 32;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++alnum;
    }
    if (!visible) return false;
    if (!identityName) return true;
    if (alnum < 3 || name.front() == ' ' || name.back() == ' ') return false;
    if (name.size() == 3) {
        auto low = [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
        if (low(name[0]) == 'n' && low(name[1]) == 'p' && low(name[2]) == 'c') return false;
    }
    return true;
}
