// The directory client's saved galaxies: the resume scope, "ResumeTurns.ini" (the last turn
// opened, and which account cached which seat), the poll, the open-request time-out and the
// fallback to a cached turn offline.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/directory_client_state.h"

struct Game;

inline constexpr const char* kResumeTurnsFile = "ResumeTurns.ini";

// A text made safe as an ini section name: save-line escapes, then "[" and "]" as "%5B" and
// "%5D" (a bracket would end the section name early).
std::string clientIniSectionText(std::string_view text);
// A run of 1 to 10 digits whose value fits a u32; false for anything else.
bool clientDigitsU32(std::string_view token, uint32_t& out);

void scr_ClientResumeReset(Game& g);
// The account or device on the endpoint (by default HostAddress and HostPort); "" for none.
std::string scr_ClientResumeScope(Game& g);
std::string scr_ClientResumeScope(Game& g, const std::string& address, int port);
// A whole number from 0 to 4294967295.
bool scr_ClientResumeSeenValid(double value);
// Recomputes DirectoryResumeNewAR and DirectoryResumeTurnReadyAR for every resume row.
void scr_ClientResumeRefreshStatus(Game& g);
// Records `turn` of the campaign as opened under the current scope (never lowering it) and,
// with a seat pair, that seat's cache as this scope's. True when it wrote.
bool scr_ClientResumeMarkOpened(Game& g, uint32_t high, uint32_t low, int turn,
                                uint32_t seatHigh = 0, uint32_t seatLow = 0);
// " / [New / ]Turn ready|Orders submitted" of a resume row; "" outside the list.
std::string scr_ClientResumeRowStatus(Game& g, int row);
// The cached campaign this scope may open offline for the campaign on that endpoint.
std::optional<DirectoryOfflineTargetRecord> scr_ClientResumeOfflineTarget(
    Game& g, const std::string& address, int port, uint32_t high, uint32_t low);
// Opens the armed offline target (and disarms it); true when the campaign is open offline.
bool scr_ClientResumeTryOffline(Game& g);
// The open-request time-out, every frame; true when the network step must end this frame.
bool scr_ClientResumeOfflineStep(Game& g);
// A client connection failure offered first to the resume; true when handled here.
bool scr_ClientResumeConnectionFailed(Game& g);
// The resume list poll, every frame.
void scr_ClientResumePollStep(Game& g);
