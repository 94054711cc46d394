#include "host/network_step.h"

#include <string>

#include "accounts/account_login_dialog.h"
#include "accounts/peer_verification.h"
#include "accounts/shared_auth_requests.h"
#include "client/control_release.h"
#include "client/directory_client.h"
#include "client/resume_polling.h"
#include "client/title_state.h"
#include "directory/deadline_table.h"
#include "directory/lobby_commands.h"
#include "game.h"
#include "host/background_processing.h"
#include "host/client_requests.h"
#include "host/directory_deferred.h"
#include "host/network_lifecycle.h"
#include "host/port_mapper.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/seat_proof_gate.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "host/submission_queue.h"
#include "net/network_transport.h"
#include "net/seat_ids.h"
#include "text/text.h"

namespace {

int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

void leavePresentation(Game& g) {
    startupPresentationEnd(g.global);
    g.ServerController.NetworkScreenRevision.bump();
}

// A program started only to host that cannot host says why and ends, so that whoever
// started it (an operator, a service manager) sees it failed and can start it again.
void unattendedStartFailed(Game& g) {
    g.platform.log().debug("Dedicated host did not start: " + g.ClientController.OrderStatus);
    g.exitCode = 1;
    g.quitRequested = true;
}

void unattendedStart(Game& g) {
    obj_ServerController& s = g.ServerController;
    Environment& env = g.platform.env();
    s.DedicatedStartupPending = false;
    if (s.NetworkMode != 0) return;
    const bool directory = env.get("QUORVANE_DIRECTORY_HOST") == "1";
    if (directory || env.get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1") {
        scr_NetworkCommand(g, directory ? "StartDirectoryHost" : "StartPrivateDirectory");
        if (s.DirectoryHostActive) {
            leavePresentation(g);
        } else {
            unattendedStartFailed(g);
        }
        return;
    }
    const std::string name = env.get("QUORVANE_GALAXY_NAME");
    if (!scr_PlayerNameValid(name)) {
        g.platform.log().debug("Dedicated host requires a valid QUORVANE_GALAXY_NAME.");
        return;
    }
    s.HostModeChoice = 2;
    sessionMenuOpen(s, SessionMenu::HostAction);
    s.HostUPnPEnabled = false;
    s.HostUPnPDevelopmentGate = false;
    s.GalaxyName = name;
    scr_NetworkCommand(g, "CompleteGalaxyName");
    if (s.NetworkMode == 1) {
        leavePresentation(g);
    } else {
        unattendedStartFailed(g);
    }
}

bool directoryDuties(Game& g) {
    obj_ServerController& s = g.ServerController;
    if (s.NetworkMode != 1 || !s.DirectoryHostActive) return false;
    if (!scr_ServerWorldBusy(g) && scr_DirectoryDeferredStep(g)) return true;
    if (!scr_ServerWorldBusy(g)) (void)scr_ServerDeadlineRunDue(g);
    scr_ServerLobbyTick(g);
    if (!scr_ServerWorldBusy(g) && now(g) - s.LastInboxProcess >= 500) {
        s.LastInboxProcess = double(now(g));
        (void)scr_ServerWorkBegin(g, "scr_ProcessOneInboxCampaign", {0.0, 0.0},
                                  ServerWorkPurpose::Background);
    }
    return false;
}

// The peer has registered (plain host) or been verified (directory).
bool peerRegistered(Game& g, size_t p) {
    const obj_ServerController& s = g.ServerController;
    if (s.DirectoryHostActive) return s.PeerAuthStateAR[p] == 4;
    return s.ConnectedAR[p] || s.PeerCampaignHighAR[p] > 0;
}

// A connection that neither registered nor was admitted in time; longer while a seat proof,
// a pairing or a verification is still under way for it.
bool unregisteredTooLong(Game& g, size_t p, int64_t t) {
    obj_ServerController& s = g.ServerController;
    const int state = s.PeerAuthStateAR[p];
    bool pending = false;
    if (peerRegistered(g, p)) return false;
    if (s.DirectoryHostActive) {
        pending = state == 2 || state == 3 || state == 5;
    } else {
        pending = scr_PrivateSeatPending(g, s.PeerSocketAR[p]);
    }
    const int64_t limit = pending ? kUnregisteredPendingLimitMS : kUnregisteredPeerLimitMS;
    return t - s.PeerAcceptedMSAR[p] > limit;
}

// A job keeps the world to itself, so no snapshot goes out while it runs; a header-only
// heartbeat tells each seat the host is still there, as clients give up on a silent one.
void keepSeatsAlive(Game& g) {
    const obj_ServerController& s = g.ServerController;
    for (int p = 0; p < kPeerSlotCount; ++p) {
        const int socket = s.PeerSocketAR[size_t(p)];
        if (socket < 0 || !peerRegistered(g, size_t(p))) continue;
        // Skipped by the transport while this connection has a queue: its chunks speak.
        (void)scr_NetworkSend(g, socket, scr_NetworkPacket(g, kMessageHeartbeat));
    }
}

void hostPeriod(Game& g) {
    obj_ServerController& s = g.ServerController;
    const int64_t t = now(g);
    // From the top: letting a new lobby's slot go moves only the players above it down.
    for (int p = kPeerSlotCount; p-- > 0;) {
        const size_t i = size_t(p);
        if (s.PeerSocketAR[i] < 0) continue;
        const bool silent = t - s.LastPeerSeenAR[i] > s.ConnectionPeerTimeoutMS;
        const bool admissionOver = s.DirectoryHostActive && s.PrivateDirectoryHostActive &&
                                   s.PeerAuthStateAR[i] == 5 && t >= s.PeerAuthDeadlineMSAR[i];
        if (silent || admissionOver || unregisteredTooLong(g, i, t)) {
            scr_NetworkDisconnect(g, p);
        } else if (peerRegistered(g, i)) {
            // A registered peer no longer counts against its address's unadmitted limit.
            g.platform.sockets().admit(s.PeerSocketAR[i]);
        }
    }
    if (s.DirectoryHostActive) return;
    if (scr_ServerWorkActive(g)) keepSeatsAlive(g);
    networkPeriodicBroadcast(g, true);
    if (now(g) - s.LastInboxProcess >= 5000) {
        s.LastInboxProcess = double(now(g));
        (void)scr_ProcessOneInboxCampaign(g, 0.0, 0.0).run();
    }
}

void clientTimedOut(Game& g) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    if (networkClientFailureTakenOver(g)) return;
    const bool connected = s.ClientConnectionReady;
    const bool registered = s.ClientRegistrationConfirmed;
    const bool wasDirectory = networkClientConnectionCleanUp(g);
    if (!networkClientHoldsCampaign(g)) {
        networkClientBackToMenus(g, wasDirectory);
        if (registered) {
            c.OrderStatus = scr_Text(g,
                                     "The host verified this player, but lobby synchronization "
                                     "timed out. Retry the connection.");
        } else if (connected) {
            c.OrderStatus = scr_Text(g,
                                     "The host accepted the connection but did not verify this "
                                     "player. Retry, then check that both copies use the same "
                                     "build.");
        } else {
            c.OrderStatus = scr_TextFormat(g,
                                           "Could not connect to {0}:{1}. The server may be busy "
                                           "or unavailable. Check your connection and the server "
                                           "address, then retry.",
                                           s.HostAddress, s.HostPort);
        }
        return;
    }
    networkClientGoOffline(g);
    if (registered) {
        c.OrderStatus = scr_Text(
            g, "Host synchronization timed out. Your offline draft is safe; reconnect when ready.");
    } else if (connected) {
        c.OrderStatus = scr_Text(
            g,
            "Host accepted the connection but did not verify this player. Your offline draft "
            "is safe.");
    } else {
        c.OrderStatus = scr_TextFormat(
            g, "Could not connect to host {0}:{1}. Check its address and firewall; draft retained.",
            s.HostAddress, s.HostPort);
    }
}

void clientPeriod(Game& g) {
    obj_ServerController& s = g.ServerController;
    const bool verified =
        (!s.ClientKeswynAuthentication && !s.PrivateDirectoryClient) || s.ClientAuthState == 3;
    if (s.ClientConnectionReady) {
        if (verified) (void)scr_NetworkTransportOffer(g, s.ClientSocket);
        if (!s.DirectoryClientActive && !s.ProfileSent && verified &&
            scr_NetworkSubmitProfile(g, g.ClientController.LocalPlayerName)) {
            s.ProfileSent = true;
        }
        if (s.DirectoryClientActive && !s.DirectoryClientListRequested && s.ClientAuthState == 3 &&
            scr_ClientDirectorySend(g, s.DirectoryClientPurpose == 3 ? "ResumeList" : "List")) {
            s.DirectoryClientListRequested = true;
        }
        // Skipped by the transport while this connection has a queue.
        (void)scr_NetworkSend(g, s.ClientSocket, scr_NetworkPacket(g, kMessageHeartbeat));
    }
    const int64_t t = now(g);
    if (t >= s.PrivateSeatApprovalUntil &&
        t - s.ConnectionProgressSeen > s.ConnectionHandshakeTimeoutMS) {
        clientTimedOut(g);
    }
}

}  // namespace

void scr_NetworkStep(Game& g) {
    obj_ServerController& s = g.ServerController;
    ++s.StepCounts.network;
    scr_NetworkTransportStep(g);
    scr_PrivateSeatStep(g);
    if (scr_ClientResumeOfflineStep(g)) return;
    scr_ClientResumePollStep(g);
    scr_ClientReleaseControlStep(g);
    if (s.DedicatedStartupPending) unattendedStart(g);

    if (s.NetworkMode == 1 && s.DirectoryHostActive && !s.SaveReady) {
        g.platform.log().debug("Directory host stopped: storage unavailable.");
        scr_NetworkClose(g, false);
        s.NetworkMode = 0;
        g.ClientController.OrderStatus =
            scr_Text(g, "Server storage is unavailable; directory host stopped.");
        return;
    }
    (void)scr_AccountLoginStep(g);
    scr_PortMapperStep(g);
    (void)scr_SharedAuthPendingPeerStep(g);
    scr_SharedAuthRequestTimeoutStep(g);
    if (s.HostConnectionSetupOpen && s.HostUPnPEnabled) (void)scr_PortMapperDiscover(g);

    // What a round's publication could not store (a full disk) is stored before anything else
    // changes the round.
    if (s.NetworkMode == 1 && !s.DirectoryHostActive) (void)publicationStoreRetryBegin(g);
    if (s.NetworkMode == 1 && s.SessionPhase == 1 && !scr_ServerWorldBusy(g) &&
        !s.CampaignTerminal && now(g) - s.LastAutoPassAttemptMS >= 1000) {
        s.LastAutoPassAttemptMS = now(g);
        // Passing the last seat resolves the round: a job, so no frame carries it whole.
        (void)hostAutoPassBegin(g);
    }
    if (directoryDuties(g)) return;
    // Orders that came in while a job owned the world go in now, oldest first.
    if (s.NetworkMode == 1 && !scr_ServerWorldBusy(g)) (void)hostQueuedSubmissionStep(g);

    const bool heartbeat = now(g) - s.LastBroadcast >= s.ConnectionHeartbeatMS;
    // A pass begun at an earlier heartbeat goes on; a frame runs one slice of it at most.
    if (s.NetworkMode == 1 && !s.DirectoryHostActive && !heartbeat)
        networkPeriodicBroadcast(g, false);
    if (!heartbeat) return;
    s.LastBroadcast = now(g);
    if (s.NetworkMode == 1) {
        hostPeriod(g);
    } else if (s.NetworkMode == 2) {
        clientPeriod(g);
    }
}
