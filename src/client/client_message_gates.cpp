/*
 * Two tests run in order on the server controller's state and the message type, changing nothing.
 */
#include "client/client_message_gates.h"

#include "game.h"

bool clientMessageGatesPass(Game& g, uint32_t type) {
    const obj_ServerController& s = g.ServerController;
    if (s.PrivateDirectoryClient && s.ClientAuthState != 3) return false;
    if (!s.PrivatePairCode.empty() && type != 47) return false;
    return true;
}
