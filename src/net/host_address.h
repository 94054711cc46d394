// Host addresses: the typed "host[:port]" endpoint, this computer's LAN address, and the
// last host and three recent hosts kept in the network ini.
#pragma once
#include <string>
#include <string_view>

struct Game;

// The host part of "host[:port]" with blanks and tabs trimmed, or "" when refused; the port
// (GameListenPort when none was given) goes to ParsedHostPort.
std::string scr_NetworkNormalizeHostAddress(Game& g, const std::string& text);
// This computer's LAN IPv4 address as dotted text, or "".
std::string scr_DetectLocalIPv4(Game& g);
// Detects the LAN address into DetectedHostAddress and gives the address this computer hosts
// on: that one, else loopback. Another machine's name (the default server, the last host
// joined) never stands for this computer.
std::string networkHostingAddress(Game& g);
inline constexpr const char* kLoopbackAddress = "127.0.0.1";
// Records a joined host as recent entry 1 and writes both ini sections; false (nothing
// changed) for an empty address or a port outside 1..65535.
bool scr_NetworkRememberHost(Game& g, const std::string& address, double port,
                             const std::string& galaxy, int intent);
// Writes [Network] LastHost and LastPort from LastJoinAddress and LastJoinPort.
void networkWriteLastHost(Game& g);

// The maker's official game server and service domain (this build's configuration).
inline constexpr std::string_view kKeswynOfficialServerAddress = "203.0.113.10";
inline constexpr std::string_view kKeswynOfficialServiceDomain = "keswyn.games";
// The official host test; `keswynHostAddress` is the configured default game server.
bool scr_KeswynGameEndpoint(std::string_view host, std::string_view keswynHostAddress);
