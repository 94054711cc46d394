/*
 * Turns typed or detected host addresses into usable ones and remembers the hosts joined. Parsing
 * leaves its port in ParsedHostPort beside the returned host, and detection feeds the address this
 * computer hosts on. Remembering a host updates the rows and last-join fields in ServerController
 * first, then writes the ini from them, so the file follows the memory state. The official host
 * test stands apart and uses only its arguments and constants.
 */
#include "net/host_address.h"

#include <cmath>

#include "game.h"
#include "platform/ini.h"

namespace {

constexpr size_t kMaxHostLength = 253;

std::string trimBlanks(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    return text.substr(a, b - a);
}

// Four dotted parts, each exactly `value`.
bool dottedAll(const std::string& address, const char* value) {
    const std::string v(value);
    return address == v + "." + v + "." + v + "." + v;
}

// Opens the network ini, lets `write` fill keys, and saves it whole.
template <class F>
void writeNetworkIni(Game& g, F write) {
    FileSystem& fs = g.platform.files();
    IniFile ini;
    (void)ini.open(fs, g.platform.settingsPath(g.ServerController.NetworkSettingsPath));
    write(ini);
    (void)ini.close(fs);
}

void writeLastHostKeys(const obj_ServerController& s, IniFile& ini) {
    ini.writeString("Network", "LastHost", s.LastJoinAddress);
    ini.writeReal("Network", "LastPort", s.LastJoinPort);
}

}  // namespace

std::string scr_NetworkNormalizeHostAddress(Game& g, const std::string& text) {
    obj_ServerController& s = g.ServerController;
    // Set before any refusal, so a bad port leaves the default here. A host refused after a good
    // port leaves that port behind, so read ParsedHostPort only when the result is not empty.
    s.ParsedHostPort = s.GameListenPort;
    std::string host = trimBlanks(text);
    // The first colon splits the text; a second one lands in the port and fails the digit test,
    // which refuses IPv6 literals.
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        // Five digits keep value at 99999 or less, so the sum cannot overflow before the range
        // test. Leading zeros pass: "00080" gives 80.
        if (port.empty() || port.size() > 5) return "";
        int value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return "";
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return "";
        host.resize(colon);
        s.ParsedHostPort = value;
    }
    if (host.empty() || host.size() > kMaxHostLength) return "";
    // Only the ends of the whole text were trimmed, so "host :80" is refused for the blank left
    // before the colon.
    if (host.find_first_of(" \t/\\:") != std::string::npos) return "";
    return host;
}

std::string scr_DetectLocalIPv4(Game& g) {
    Environment& env = g.platform.env();
    const std::string name = env.get("COMPUTERNAME");
    auto usable = [&](const std::string& address) {
        return address.size() >= 7 && address.find('.') != std::string::npos &&
               address.find(':') == std::string::npos && !dottedAll(address, "0") &&
               !dottedAll(address, "255") && address != "127.0.0.1" &&
               (name.empty() || address != name);
    };
    const std::string named = env.get("HALVEX_LOCAL_IPV4");
    // A named address is final: when it is unusable the result is "" and the interfaces are not
    // tried.
    if (!named.empty()) return usable(named) ? named : "";
    // Without a named address the machine's own interfaces say it (there is no name
    // resolution here): the first one that other computers can reach.
    for (const std::string& address : env.interfaceIPv4Addresses()) {
        if (!address.starts_with("127.") && usable(address)) return address;
    }
    return "";
}

std::string networkHostingAddress(Game& g) {
    obj_ServerController& s = g.ServerController;
    s.DetectedHostAddress = scr_DetectLocalIPv4(g);
    // DetectedHostAddress stays empty when nothing was found; only the returned address falls back
    // to loopback.
    return s.DetectedHostAddress.empty() ? kLoopbackAddress : s.DetectedHostAddress;
}

bool scr_NetworkRememberHost(Game& g, const std::string& address, double port,
                             const std::string& galaxy, int intent) {
    obj_ServerController& s = g.ServerController;
    const double whole = std::trunc(port);
    // Written as a negated range so that NaN is refused too, and tested before the conversion to
    // int, which is undefined for values int cannot hold. A port of 80.9 counts as 80.
    if (address.empty() || !(whole >= 1 && whole <= 65535)) return false;
    const int p = int(whole);
    int match = -1;
    for (int r = 0; r < s.RecentHostCount && r < kRecentHostRows; ++r) {
        // Address and port alone identify a host, so joining it again with another galaxy or
        // intent refreshes its row.
        if (s.RecentHostAddressAR[size_t(r)] == address && s.RecentHostPortAR[size_t(r)] == p) {
            match = r;
        }
    }
    // The row to be overwritten. With three rows, a new host takes slot 1 when one is kept and
    // slot 2 when all are full, dropping the oldest; a match in row 1 leaves row 2 alone.
    const int slot = match >= 0 ? match : std::min(s.RecentHostCount, kRecentHostRows - 1);
    // Runs downwards so that each row is copied on before it is overwritten.
    for (int r = slot; r > 0; --r) {
        const size_t to = size_t(r), from = size_t(r - 1);
        s.RecentHostAddressAR[to] = s.RecentHostAddressAR[from];
        s.RecentHostPortAR[to] = s.RecentHostPortAR[from];
        s.RecentHostGalaxyAR[to] = s.RecentHostGalaxyAR[from];
        s.RecentHostIntentAR[to] = s.RecentHostIntentAR[from];
        s.RecentHostUsedAR[to] = s.RecentHostUsedAR[from];
    }
    s.RecentHostAddressAR[0] = address;
    s.RecentHostPortAR[0] = p;
    s.RecentHostGalaxyAR[0] = galaxy;
    s.RecentHostIntentAR[0] = intent;
    s.RecentHostUsedAR[0] = g.platform.clock().dateTimeNow();
    if (match < 0 && s.RecentHostCount < kRecentHostRows) ++s.RecentHostCount;

    s.LastJoinAddress = address;
    s.LastJoinPort = p;
    writeNetworkIni(g, [&](IniFile& ini) {
        writeLastHostKeys(s, ini);
        // Unused rows are written as well, so the file has the same set of keys whatever the
        // count.
        for (size_t r = 0; r < size_t(kRecentHostRows); ++r) {
            const std::string n = std::to_string(r + 1);
            ini.writeString("RecentHosts", "Address" + n, s.RecentHostAddressAR[r]);
            ini.writeReal("RecentHosts", "Port" + n, s.RecentHostPortAR[r]);
            ini.writeString("RecentHosts", "Galaxy" + n, s.RecentHostGalaxyAR[r]);
            ini.writeReal("RecentHosts", "Intent" + n, s.RecentHostIntentAR[r]);
            ini.writeReal("RecentHosts", "Used" + n, s.RecentHostUsedAR[r]);
        }
    });
    return true;
}

void networkWriteLastHost(Game& g) {
    writeNetworkIni(g, [&](IniFile& ini) { writeLastHostKeys(g.ServerController, ini); });
}

bool scr_KeswynGameEndpoint(std::string_view host, std::string_view keswynHostAddress) {
    auto lower = [](std::string_view s) {
        std::string r(s);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return r;
    };
    std::string h = lower(host);
    // One trailing dot, the DNS root form, is dropped so that it does not hide a match; a lone "."
    // becomes empty and is refused.
    if (!h.empty() && h.back() == '.') h.pop_back();
    if (h.empty()) return false;
    std::string domain = lower(kKeswynOfficialServiceDomain);
    if (h == kKeswynOfficialServerAddress ||
        (!keswynHostAddress.empty() && h == lower(keswynHostAddress)) || h == domain)
        return true;
    // The dot is part of the suffix, so a longer name that merely ends in the same letters does
    // not match, and something must stand before the dot.
    return h.size() > domain.size() + 1 && h.ends_with("." + domain);
}
