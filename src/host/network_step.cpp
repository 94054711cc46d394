#include "host/network_step.h"

#include <string>

#include "client/resume_polling.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "host/round_driver.h"
#include "host/round_publication.h"
#include "host/server_work.h"
#include "net/network_transport.h"
#include "net/seat_ids.h"
#include "text/text.h"

namespace {

int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

// Runs a session command of the later session layer, or says it is not in this build.
void sessionCommand(Game& g, const std::string& command) {
    const auto& run = g.ServerController.NetworkSeamsSet.scr_NetworkCommand;
    if (run) {
        run(g, command);
    } else {
        g.platform.log().debug("Unattended start: the session command " + command +
                               " is not in this build; staying in the menus.");
    }
}

void leavePresentation(Game& g) {
    const NetworkSeams& seams = g.ServerController.NetworkSeamsSet;
    seamRun(seams.endStartupPresentation, g);
    seamRun(seams.scr_UpdateLayout, g);
}

void unattendedStart(Game& g) {
    obj_ServerController& s = g.ServerController;
    Environment& env = g.platform.env();
    s.DedicatedStartupPending = false;
    if (s.NetworkMode != 0) return;
    const bool directory = env.get("QUORVANE_DIRECTORY_HOST") == "1";
    if (directory || env.get("QUORVANE_PRIVATE_DIRECTORY_HOST") == "1") {
        sessionCommand(g, directory ? "StartDirectoryHost" : "StartPrivateDirectory");
        if (s.DirectoryHostActive) leavePresentation(g);
        return;
    }
    const std::string name = env.get("QUORVANE_GALAXY_NAME");
    if (!scr_PlayerNameValid(name)) {
        g.platform.log().debug("Dedicated host requires a valid QUORVANE_GALAXY_NAME.");
        return;
    }
    s.HostModeChoice = 2;
    s.HostActionSelectOpen = true;
    s.HostUPnPEnabled = false;
    s.HostUPnPDevelopmentGate = false;
    s.GalaxyName = name;
    sessionCommand(g, "CompleteGalaxyName");
    if (s.NetworkMode == 1) leavePresentation(g);
}

bool directoryDuties(Game& g) {
    obj_ServerController& s = g.ServerController;
    const NetworkSeams& seams = s.NetworkSeamsSet;
    if (s.NetworkMode != 1 || !s.DirectoryHostActive) return false;
    if (!scr_ServerWorldBusy(g) && seamAsk(seams.scr_DirectoryDeferredStep, false, g)) return true;
    if (!scr_ServerWorldBusy(g)) seamRun(seams.scr_ServerDeadlineRunDue, g);
    seamRun(seams.scr_ServerLobbyTick, g);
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
        pending = seamAsk(s.NetworkSeamsSet.privateSeatPending, false, g, s.PeerSocketAR[p]);
    }
    const int64_t limit = pending ? kUnregisteredPendingLimitMS : kUnregisteredPeerLimitMS;
    return t - s.PeerAcceptedMSAR[p] > limit;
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
    scr_NetworkBroadcast(g, true).run();
    if (now(g) - s.LastInboxProcess >= 5000) {
        s.LastInboxProcess = double(now(g));
        (void)seamAsk(s.NetworkSeamsSet.scr_ProcessOneInboxCampaign, false, g, 0.0, 0.0);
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
    const NetworkSeams& seams = s.NetworkSeamsSet;
    const bool verified =
        (!s.ClientKeswynAuthentication && !s.PrivateDirectoryClient) || s.ClientAuthState == 3;
    if (s.ClientConnectionReady) {
        if (verified) (void)scr_NetworkTransportOffer(g, s.ClientSocket);
        if (!s.DirectoryClientActive && !s.ProfileSent && verified &&
            seamAsk(seams.scr_NetworkSubmitProfile, false, g, g.ClientController.LocalPlayerName)) {
            s.ProfileSent = true;
        }
        if (s.DirectoryClientActive && !s.DirectoryClientListRequested && s.ClientAuthState == 3 &&
            seamAsk(seams.scr_ClientDirectorySend, false, g,
                    std::string(s.DirectoryClientPurpose == 3 ? "ResumeList" : "List"))) {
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
    const NetworkSeams& seams = s.NetworkSeamsSet;
    scr_NetworkTransportStep(g);
    seamRun(seams.scr_PrivateSeatStep, g);
    if (scr_ClientResumeOfflineStep(g)) return;
    scr_ClientResumePollStep(g);
    seamRun(seams.scr_ClientReleaseControlStep, g);
    if (s.DedicatedStartupPending) unattendedStart(g);

    if (s.NetworkMode == 1 && s.DirectoryHostActive && !s.SaveReady) {
        g.platform.log().debug("Directory host stopped: storage unavailable.");
        scr_NetworkClose(g, false);
        s.NetworkMode = 0;
        g.ClientController.OrderStatus =
            scr_Text(g, "Server storage is unavailable; directory host stopped.");
        return;
    }
    seamRun(seams.scr_AccountLoginStep, g);
    seamRun(seams.scr_PortMapperStep, g);
    seamRun(seams.scr_SharedAuthPendingPeerStep, g);
    seamRun(seams.sharedAuthRequestTimeouts, g);
    if (s.HostConnectionSetupOpen && s.HostUPnPEnabled) seamRun(seams.scr_PortMapperDiscover, g);

    if (s.NetworkMode == 1 && s.SessionPhase == 1 && !scr_ServerWorldBusy(g) &&
        !s.CampaignTerminal && now(g) - s.LastAutoPassAttemptMS >= 1000) {
        s.LastAutoPassAttemptMS = now(g);
        (void)scr_NetworkAutoPassExpired(g).run();
    }
    if (directoryDuties(g)) return;

    if (now(g) - s.LastBroadcast < s.ConnectionHeartbeatMS) return;
    s.LastBroadcast = now(g);
    if (s.NetworkMode == 1) {
        hostPeriod(g);
    } else if (s.NetworkMode == 2) {
        clientPeriod(g);
    }
}
