// Every seam assignment of the program. A seam exists only where a lower layer must call an
// operation of a higher one; a call down or within a layer is a direct call in the code.
#include "app/wiring.h"

#include "accounts/account_commands.h"
#include "accounts/account_login_dialog.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "accounts/text_entry_dialog.h"
#include "client/campaign_cache.h"
#include "client/client_messages.h"
#include "client/directory_client.h"
#include "client/private_directory_client.h"
#include "client/seat_proof_client.h"
#include "devtools/cheat_command.h"
#include "devtools/developer_commands.h"
#include "directory/deadline_table.h"
#include "directory/directory_host.h"
#include "directory/lobby_messages.h"
#include "directory/lobby_store.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/device_pairing.h"
#include "host/directory_deferred.h"
#include "host/galaxy_startup.h"
#include "host/host_messages.h"
#include "host/network_lifecycle.h"
#include "host/seat_proof_gate.h"
#include "host/seat_release.h"
#include "host/server_utilities.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "host/session_verbs.h"
#include "net/network_dispatcher.h"
#include "screens/lobby/lobby_verbs.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/turn_replay.h"
#include "screens/title/title_menus.h"
#include "screens/title/title_verbs.h"
#include "screens/tutorials/tutorial_popup.h"

namespace {

// net/: the dispatcher asks the host and accounts.
void wireNetwork(Game& g) {
    NetworkSeams& n = g.ServerController.NetworkSeamsSet;
    n.scr_ServerWorldBusy = [](Game& gg) { return scr_ServerWorldBusy(gg); };
    n.scr_DirectoryDefer = [](Game& gg, int peer, const uint8_t* data, size_t size, uint32_t type) {
        return directoryDeferOrRefuse(gg, peer, data, size, type);
    };
    n.scr_SharedAuthBeginChallengeRedeem = [](Game& gg, const std::string& challenge,
                                              const std::string& secret, int key) {
        return scr_SharedAuthBeginChallengeRedeem(gg, challenge, secret, key);
    };
    n.clientBuildMismatch = clientOnBuildMismatch;
    // A directory client that was opening saved galaxies goes back to the play menu.
    n.titleResumeReturn = [](Game& gg) { (void)scr_TitleHierarchyReturn(gg, 0, true); };
    // The transport hands each whole message to the dispatcher (tests listen here instead).
    networkDispatcherInstall(g);

    // The dispatcher's handler table: each subsystem offers its rows, registered here.
    for (auto rows :
         {hostMessageHandlers(), clientMessageHandlers(), seatProofGateHandlers(),
          seatProofClientHandlers(), privateDirectoryClientHandlers(), directoryClientHandlers(),
          directoryHostHandlers(), privateDirectoryHandlers(), accountClientHandlers()})
        for (NetworkHandlerRow& row : rows)
            networkHandlerRegister(g, row.role, row.type, std::move(row.handler));
}

// sim/ and storage/: the rules' lobby stream and the checkpoint's deadline entry.
void wireRulesAndStorage(Game& g) {
    g.global.ServerLobbyRandomSeam = [](Game& gg, double n) {
        return scr_ServerLobbyRandom(gg, n);
    };
    g.ServerController.scr_ServerDeadlineUpsert = [](Game& gg, double h, double l, double turn,
                                                     double at) {
        return scr_ServerDeadlineUpsert(gg, h, l, turn, at);
    };
}

// client/: its commands reach the host, accounts and the host's pairing panel.
void wireClient(Game& g) {
    ClientSeams& c = g.ClientController.Seams;
    c.GalaxyStartupActive = [](Game& gg) { return scr_GalaxyStartupActive(gg); };
    c.BeginLocalRelease = seatReleaseBeginLocal;
    c.NetworkSubmit = scr_NetworkSubmit;
    c.NetworkUndoSubmission = scr_NetworkUndoSubmission;
    c.NetworkCommand = [](Game& gg, const std::string& command) {
        scr_NetworkCommand(gg, command);
    };
    c.NetworkClose = [](Game& gg, bool keep) { scr_NetworkClose(gg, keep); };
    c.SharedAuthRequireLogin = [](Game& gg, const std::string& purpose) {
        return scr_SharedAuthRequireLogin(gg, purpose);
    };
    c.OpenTextPrompt = [](Game& gg, const std::string& purpose, const std::string& prompt,
                          const std::string& text) { textEntryOpen(gg, purpose, prompt, text); };
    c.TutorialOpen = [](Game& gg, int topic, const std::string& title, const std::string& body) {
        (void)scr_TutorialOpen(gg, topic, title, body);
    };
    // The objects go only once the command that asked has finished (scr_ApplicationRestart).
    c.RestartGame = [](Game& gg) { gg.restartRequested = true; };
    // The pairing panel's verbs first, then the account screens', the session's, the title's,
    // the lobby's, the developer tools' and the combat replay's.
    c.VerbOwners = {privatePairCommand,      accountClientCommand, sessionVerbCommand,
                    titleVerbCommand,        lobbyVerbCommand,     devtoolsVerbCommand,
                    combatReplayVerbCommand, turnReplayVerbCommand};
}

// host/: the session commands lead back to the title menus.
void wireSession(Game& g) {
    SessionSeams& s = g.ServerController.SessionSeamsSet;
    s.scr_TitleHierarchyReturn = [](Game& gg, int row, bool play, bool newGame) {
        (void)scr_TitleHierarchyReturn(gg, row, play, newGame);
    };
    s.scr_ServerCommand = [](Game& gg, const std::string& command) {
        scr_ServerCommand(gg, command);
    };
}

// accounts/: peer verification reaches the host's disconnect and the directory's notices.
void wireAccounts(Game& g) {
    AccountSeams& a = g.ServerController.AccountSeam;
    a.scr_NetworkDisconnect = [](Game& gg, int peer) { scr_NetworkDisconnect(gg, peer); };
    a.scr_ServerLobbyNoticeFlush = [](Game& gg, int peer) {
        return scr_ServerLobbyNoticeFlush(gg, peer);
    };
}

}  // namespace

void wireGame(Game& g) {
    wireNetwork(g);
    wireRulesAndStorage(g);
    wireClient(g);
    wireAccounts(g);
    wireSession(g);
}

std::vector<SeamState> wiringSeamStates(const Game& g) {
    std::vector<SeamState> out;
    auto add = [&out](const char* name, bool set) { out.push_back({name, set}); };
    const NetworkSeams& n = g.ServerController.NetworkSeamsSet;
    add("NetworkSeams::scr_ServerWorldBusy", bool(n.scr_ServerWorldBusy));
    add("NetworkSeams::scr_DirectoryDefer", bool(n.scr_DirectoryDefer));
    add("NetworkSeams::scr_SharedAuthBeginChallengeRedeem",
        bool(n.scr_SharedAuthBeginChallengeRedeem));
    add("NetworkSeams::clientBuildMismatch", bool(n.clientBuildMismatch));
    add("NetworkSeams::titleResumeReturn", bool(n.titleResumeReturn));
    const ClientSeams& c = g.ClientController.Seams;
    add("ClientSeams::GalaxyStartupActive", bool(c.GalaxyStartupActive));
    add("ClientSeams::BeginLocalRelease", bool(c.BeginLocalRelease));
    add("ClientSeams::NetworkSubmit", bool(c.NetworkSubmit));
    add("ClientSeams::NetworkUndoSubmission", bool(c.NetworkUndoSubmission));
    add("ClientSeams::NetworkCommand", bool(c.NetworkCommand));
    add("ClientSeams::NetworkClose", bool(c.NetworkClose));
    add("ClientSeams::SharedAuthRequireLogin", bool(c.SharedAuthRequireLogin));
    add("ClientSeams::OpenTextPrompt", bool(c.OpenTextPrompt));
    add("ClientSeams::VerbOwners", c.VerbOwners.size() == 8);
    add("ClientSeams::TutorialOpen", bool(c.TutorialOpen));
    add("ClientSeams::RestartGame", bool(c.RestartGame));
    const AccountSeams& a = g.ServerController.AccountSeam;
    add("AccountSeams::scr_NetworkDisconnect", bool(a.scr_NetworkDisconnect));
    add("AccountSeams::scr_ServerLobbyNoticeFlush", bool(a.scr_ServerLobbyNoticeFlush));
    const SessionSeams& s = g.ServerController.SessionSeamsSet;
    add("SessionSeams::scr_TitleHierarchyReturn", bool(s.scr_TitleHierarchyReturn));
    add("SessionSeams::scr_ServerCommand", bool(s.scr_ServerCommand));
    add("global.ServerLobbyRandomSeam", bool(g.global.ServerLobbyRandomSeam));
    add("CampaignStorage::scr_ServerDeadlineUpsert",
        bool(g.ServerController.scr_ServerDeadlineUpsert));
    add("NetworkTransportPeers::packetEvent", bool(g.global.NetworkTransportPeers.packetEvent));
    return out;
}
