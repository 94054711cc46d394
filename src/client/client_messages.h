// A client's handling of each message from its host (registration, refusals, snapshots,
// submission answers, route status, notices, the directory's resume list) and of a message
// of another build. Each reports to the player on the status line.
#pragma once
#include <cstdint>
#include <vector>

#include "client/client_message_gates.h"
#include "net/message_catalogue.h"

struct Game;

// The client's answer to a message of another build from its host.
void clientOnBuildMismatch(Game& g, uint32_t build);

// The client's handlers of its host's messages.
std::vector<NetworkHandlerRow> clientMessageHandlers();
