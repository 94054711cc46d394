// The name, address and device-code rules.
#include "accounts/name_rules.h"

// Checks names and host addresses and changes nothing but the port it hands back. A name is
// scanned once while its letters and digits are counted, and the stricter identity rules apply
// only after the common ones pass. An address is trimmed, split at its first colon and checked
// part by part, with a port from the text handed over only at the end.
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

std::string scr_NetworkNormalizeHostAddress(std::string_view text, int defaultPort,
                                            int& parsedPort) {
    parsedPort = defaultPort;
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    std::string_view s = text.substr(a, b - a);
    std::string_view host = s;
    int port = defaultPort;
    // Splitting at the first colon refuses "::1", whose port part would be ":1".
    if (size_t colon = s.find(':'); colon != std::string_view::npos) {
        host = s.substr(0, colon);
        std::string_view digits = s.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return {};
        // Five digits at most keep the sum at 99999 or below, so it cannot overflow before the
        // range test; "70000" is read in full and then refused.
        port = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return {};  // a second ":" included
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return {};
    }
    if (host.empty() || host.size() > 253) return {};
    for (char c : host)
        if (c == ' ' || c == '\t' || c == '/' || c == '\\' || c == ':') return {};
    parsedPort = port;
    return std::string(host);
}
