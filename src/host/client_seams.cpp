/*
 * Fills the callback tables through which client, text entry and directory code call host
 * operations, and connects message types to their handlers. Most callbacks receive the Game at
 * call time and simply forward it. The finish of a local release job and the two client messages
 * bound here lead back into client code, so control passes both ways through this registration.
 */
#include "host/client_seams.h"

#include "accounts/shared_auth_session.h"
#include "accounts/text_entry_dialog.h"
#include "client/combat_groups.h"
#include "client/control_release.h"
#include "client/directory_client.h"
#include "game.h"
#include "host/client_messages.h"
#include "host/client_requests.h"
#include "host/galaxy_startup.h"
#include "host/host_messages.h"
#include "host/network_lifecycle.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "net/message_catalogue.h"
#include "net/packet_header.h"

void registerClientSeams(Game& g) {
    ClientSeams& seams = g.ClientController.Seams;
    seams.GalaxyStartupActive = [](Game& gg) { return scr_GalaxyStartupActive(gg); };
    seams.ServerWorldBusy = [](Game& gg) { return scr_ServerWorldBusy(gg); };
    seams.NetworkSubmit = [](Game& gg) { scr_NetworkSubmit(gg); };
    seams.NetworkUndoSubmission = [](Game& gg) { scr_NetworkUndoSubmission(gg); };
    seams.NetworkCommand = [](Game& gg, const std::string& command) {
        scr_NetworkCommand(gg, command);
    };
    // When a ReleaseLocal job ends, only its verdict is passed on; the job itself is not needed by
    // the client's finish.
    scr_ServerWorkRegisterFinish(g, ServerWorkPurpose::ReleaseLocal,
                                 [](Game& gg, ServerWorkJob&, bool accepted) {
                                     scr_ClientReleaseControlFinish(gg, accepted);
                                 });
    seams.OpenTextPrompt = [](Game& gg, const std::string& purpose, const std::string& prompt,
                              const std::string& text) {
        textEntryOpen(gg, purpose, prompt, text);
    };
    // This callback's signature carries no Game, so it captures g by reference. The Game must
    // therefore stay at the same address for as long as the callback can be called.
    g.ServerController.TextEntrySeam.directorySend = [&g](const std::string& action) {
        (void)scr_ClientDirectorySend(g, action);
    };
    DirectoryClientSeams& directory = g.ServerController.DirectoryClientSeamsSet;
    directory.scr_NetworkClose = [](Game& gg, bool keepAccountSession) {
        scr_NetworkClose(gg, keepAccountSession);
    };
    // An adapter: the seam's signature passes a Game, which the username check does not use.
    directory.scr_SharedAuthUsernameValid = [](Game&, const std::string& username) {
        return scr_SharedAuthUsernameValid(username);
    };
    registerDirectoryClient(g);
    registerHostMessages(g);
    registerClientMessages(g);
    // The client's own messages from its host; each handler checks the socket and mode itself.
    networkHandlerRegister(g, NetworkRole::Client, kMessageSubmittedOrdersReview,
                           [](Game& gg, const NetworkMessage& m) {
                               // The gate runs before the payload is looked at, so a message that
                               // it holds back is dropped here without reaching the handler.
                               if (clientMessageGatesPass(gg, m.type))
                                   clientOnSubmittedOrdersReview(gg, m.socket, m.data, m.size);
                           });
    networkHandlerRegister(g, NetworkRole::Client, kMessageReleaseControlResult,
                           [](Game& gg, const NetworkMessage& m) {
                               if (clientMessageGatesPass(gg, m.type))
                                   clientOnReleaseControlResult(gg, m.socket, m.data, m.size);
                           });
}
