/*
 * Connects the accounts code with the host by filling stored function slots, so either side
 * reaches the other through a slot.
 */
#include "host/account_startup.h"

#include "accounts/account_login_dialog.h"
#include "accounts/account_wiring.h"
#include "accounts/shared_auth_session.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "host/session_commands.h"

void registerAccountStartup(Game& g) {
    obj_ServerController& s = g.ServerController;
    registerAccountSeams(g);
    // The lambdas capture nothing and receive the Game on each call.
    s.PeerVerificationSeam.scr_NetworkDisconnect = [](Game& gg, int peer) {
        scr_NetworkDisconnect(gg, peer);
    };
    s.AccountLoginSeam.networkCommand = [](Game& gg, const std::string& command) {
        scr_NetworkCommand(gg, command);
    };
    SessionSeams& session = s.SessionSeamsSet;
    session.scr_SharedAuthRequireLogin = [](Game& gg, const std::string& purpose) {
        return scr_SharedAuthRequireLogin(gg, purpose);
    };
    // The integer argument is ignored, and KeswynHostAddress is read at call time, so later
    // changes count.
    session.scr_KeswynGameEndpoint = [](Game& gg, const std::string& host, int) {
        return scr_KeswynGameEndpoint(host, gg.ServerController.KeswynHostAddress);
    };
}
