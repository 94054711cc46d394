// Seams of networking: the operations above net/ that the dispatcher and the host's network
// code call up into, set by the application's wiring (src/app/wiring.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/seams.h"

struct Game;

// An unset member means that operation is not in this build: a caller skips it and never acts
// as if it had run (a question it would answer is answered "no").
struct NetworkSeams {
    // The dispatcher (net/) and the client's release of its seat ask the host whether host
    // work runs or waits.
    std::function<bool(Game&)> scr_ServerWorldBusy;
    // The dispatcher hands a verified directory peer's request to the host's deferral queue.
    std::function<bool(Game&, int peer, const uint8_t* data, size_t size, uint32_t type)>
        scr_DirectoryDefer;
    // The dispatcher starts the account service's redeem of a peer's answered challenge.
    std::function<int(Game&, const std::string& challenge, const std::string& secret, int key)>
        scr_SharedAuthBeginChallengeRedeem;
    // The client's handling of a message of another build from its host.
    std::function<void(Game&, uint32_t build)> clientBuildMismatch;
    // The title's play menu with the saved-galaxy choice open again (a directory client that
    // was opening saved galaxies when its connection ended): the title screens' own.
    std::function<void(Game&)> titleResumeReturn;
};
