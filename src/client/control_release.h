// Withdrawal of control: handing the local seat to its NPC, for the host's own seat (a host
// job) or at a remote host (message 40, answered by 41), with its time-out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "net/message_catalogue.h"

struct Game;

// A remote request unanswered this long is given up as unconfirmed.
inline constexpr int64_t kReleaseControlTimeoutMs = 30000;
// The reader panel's in-game menu and the withdrawal confirmation.
inline constexpr int kReaderInGameMenu = 8;
inline constexpr int kReaderReleaseConfirm = 12;

// "Open", "Confirm" or "Cancel".
void scr_ClientReleaseControl(Game& g, std::string_view action);
void scr_ClientReleaseControlFinish(Game& g, bool released);
// The per-frame time-out of a remote request.
void scr_ClientReleaseControlStep(Game& g);
// Message 41 as the network dispatcher hands it over (consumed in any case).
void clientOnReleaseControlResult(Game& g, int socket, const uint8_t* data, size_t size);
