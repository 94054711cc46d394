/*
 * Runs the connection life cycle on both sides. Socket events arrive at scr_NetworkEvent, which
 * routes them by NetworkMode: a host gives each new connection a peer slot, while a client tracks
 * its single socket. Both hand received data to scr_NetworkPacketEvent. Slots are parallel arrays
 * in ServerController sharing one index, so whatever changes a slot must keep its entries in step.
 * A host lets a slot go through scr_NetworkDisconnect, and a client that loses its host runs
 * take-over, clean-up, then menus or offline mode, in that order. scr_NetworkClose drops
 * everything at once but leaves NetworkMode as it is.
 */
#include "host/network_lifecycle.h"

#include <algorithm>

#include "accounts/peer_verification.h"
#include "accounts/remembered_signin.h"
#include "accounts/shared_auth_session.h"
#include "accounts/shared_auth_slots.h"
#include "client/resume_polling.h"
#include "directory/lobby_messages.h"
#include "directory/lobby_table.h"
#include "directory/private_directory_admission.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/directory_deferred.h"
#include "host/galaxy_generate.h"
#include "host/galaxy_startup.h"
#include "host/port_mapper.h"
#include "host/round_publication.h"
#include "host/seat_proof_gate.h"
#include "host/server_work.h"
#include "host/submission_queue.h"
#include "net/message_catalogue.h"
#include "net/network_dispatcher.h"
#include "net/network_transport.h"
#include "storage/private_seat_files.h"
#include "text/text.h"

namespace {

int64_t now(Game& g) {
    return g.platform.clock().runMs();
}

// A negative number means no socket, so callers may pass a slot's or controller's field without
// testing it first.
void closeSocket(Game& g, int socket) {
    if (socket >= 0) g.platform.sockets().close(socket);
}

// True only while seats are still being filled for a fresh game. A loaded campaign also waits in
// phase 0, but its seats belong to a roster and must not be handed out in order or closed up.
bool newLobby(const obj_ServerController& s) {
    return s.SessionPhase == 0 && !s.LoadedCampaign;
}

// The account subsystem releases the peer's requests; the slot is unverified either way.
void clearPeerVerification(Game& g, int peer) {
    obj_ServerController& s = g.ServerController;
    (void)scr_SharedAuthPendingPeerClear(g, peer);
    s.PeerAuthStateAR[size_t(peer)] = 0;
}

// PeerCampaignAccountAR is not covered here; the directory paths reset it beside this call. The
// index must already be in range.
void clearCampaignBinding(obj_ServerController& s, size_t p) {
    s.PeerCampaignHighAR[p] = 0;
    s.PeerCampaignLowAR[p] = 0;
    s.PeerCampaignPlayerAR[p] = 0;
    s.PeerCampaignTurnAR[p] = 0;
    s.PeerOpaqueHighAR[p] = 0;
    s.PeerOpaqueLowAR[p] = 0;
}

// The connection fields of a slot that move with a player when a new lobby closes up; the
// seat colours, the turn flags and the directory's fields stay with the slot.
template <class F>
void forEachMovingField(obj_ServerController& s, F&& f) {
    // Each line pairs a field with the value an emptied slot takes. A per-connection field left
    // out of this list would stay behind when its player moves down and so end up with somebody
    // else. Sockets and request ids start at -1 because 0 could be a real one.
    f(s.PeerSocketAR, -1);
    f(s.LastPeerSeenAR, int64_t(0));
    f(s.PeerAcceptedMSAR, int64_t(0));
    f(s.ConnectedAR, false);
    f(s.PlayerNameAR, std::string());
    f(s.PlayerOpaqueHighAR, uint32_t(0));
    f(s.PlayerOpaqueLowAR, uint32_t(0));
    f(s.LobbyReadyAR, false);
    f(s.LobbyRaceIDAR, 0);
    f(s.PlayerIdentityKindAR, 0);
    f(s.PlayerIdentityHighAR, uint32_t(0));
    f(s.PlayerIdentityLowAR, uint32_t(0));
    f(s.PeerCampaignHighAR, uint32_t(0));
    f(s.PeerCampaignLowAR, uint32_t(0));
    f(s.PeerCampaignPlayerAR, 0);
    f(s.PeerCampaignTurnAR, 0);
    f(s.PeerOpaqueHighAR, uint32_t(0));
    f(s.PeerOpaqueLowAR, uint32_t(0));
    f(s.PeerAuthKeyAR, 0);
    f(s.PeerAuthStateAR, 0);
    f(s.PeerAuthRequestIDAR, -1);
    f(s.PeerAuthChallengeIDAR, std::string());
    f(s.PeerAuthRedeemSecretAR, std::string());
    f(s.PeerAuthAccountIDAR, int64_t(0));
    f(s.PeerAuthDeadlineMSAR, int64_t(0));
}

// Every player behind the leaver moves one seat down with its connection.
void compactNewLobby(obj_ServerController& s, int p) {
    // The newest player sits in slot NextPlayerID - 2. With NextPlayerID 5 and slot 1 leaving,
    // slot 2 is copied to 1 and 3 to 2, then slot 3 gets the start values and NextPlayerID becomes
    // 4.
    const int last = s.NextPlayerID - 2;
    forEachMovingField(s, [&](auto& field, auto start) {
        for (int slot = p; slot < last; ++slot) field[size_t(slot)] = field[size_t(slot) + 1];
        if (last >= 0) field[size_t(last)] = start;
    });
    // The floor of 2 keeps slot 0 from being handed out when the host plays, since the next slot
    // given is NextPlayerID - 1.
    s.NextPlayerID = std::max(s.HostParticipates ? 2 : 1, s.NextPlayerID - 1);
}

// Both ends are included, and an empty range gives -1.
int lowestFreeSlot(const obj_ServerController& s, int from, int to) {
    for (int p = from; p <= to; ++p) {
        if (s.PeerSocketAR[size_t(p)] < 0) return p;
    }
    return -1;
}

// The slot a plain host gives a new connection, or -1.
int plainHostSlot(obj_ServerController& s) {
    // No search is needed in a new lobby, because compactNewLobby keeps the used slots together.
    // With a capacity of 4, NextPlayerID 4 still yields slot 3 and then 5 is refused. The call
    // itself uses up the slot, so the caller has to fill it.
    if (newLobby(s)) {
        if (s.NextPlayerID > s.NetworkSeatCapacity) return -1;
        return s.NextPlayerID++ - 1;
    }
    // Newcomers to a roster first get a temporary slot behind it: with four roster players the
    // search starts at slot 4. Slot 0 is not offered even when the roster is empty.
    int slot = lowestFreeSlot(s, std::max(1, s.RosterPlayerCount), kPeerSlotCount - 1);
    if (slot >= 0 || s.LoadedCampaign) return slot;
    // Reached only in a running session that was not loaded. With the temporary slots full, a
    // roster seat that has neither a player nor a socket is lent out instead.
    for (int p = 1; p < s.RosterPlayerCount && p < kPeerSlotCount; ++p) {
        if (!s.ConnectedAR[size_t(p)] && s.PeerSocketAR[size_t(p)] < 0) return p;
    }
    return -1;
}

// Both times must be fresh: the periodic host check measures silence from the first and the
// registration limit from the second, so values left by an earlier connection could get the new
// one dropped at once.
size_t takeSlot(Game& g, int p, int socket) {
    obj_ServerController& s = g.ServerController;
    const size_t i = size_t(p);
    s.PeerSocketAR[i] = socket;
    s.LastPeerSeenAR[i] = now(g);
    s.PeerAcceptedMSAR[i] = now(g);
    return i;
}

// A directory whose every slot is held gives a newcomer the slot of the connection that has
// waited longest without being verified, so a flood must outpace every newcomer's
// registration to keep it out; a verified peer is never dropped for it. -1: none.
int oldestUnverifiedSlot(const obj_ServerController& s, int last) {
    // State 4 marks a verified peer. When two connections were accepted at the same time, the
    // lower slot is chosen.
    int oldest = -1;
    for (int p = 0; p <= last; ++p) {
        const size_t i = size_t(p);
        if (s.PeerSocketAR[i] < 0 || s.PeerAuthStateAR[i] == 4) continue;
        if (oldest < 0 || s.PeerAcceptedMSAR[i] < s.PeerAcceptedMSAR[size_t(oldest)]) oldest = p;
    }
    return oldest;
}

// Takes over the accepted socket: it either ends up in a slot or is closed here.
void hostAccept(Game& g, int socket) {
    obj_ServerController& s = g.ServerController;
    // An earlier connection may have left state under the same socket number.
    scr_NetworkTransportClear(g, socket);
    scr_PrivateSeatForgetRequest(g, socket);
    // A session past the lobby phase without a campaign id has nothing a newcomer could join.
    if (s.SessionPhase != 0 && s.CampaignIDHigh == 0) {
        closeSocket(g, socket);
        return;
    }
    if (s.DirectoryHostActive) {
        const int last = std::min(s.MaxHumanPlayers, kPeerSlotCount) - 1;
        int p = lowestFreeSlot(s, 0, last);
        if (p < 0) {
            const int oldest = oldestUnverifiedSlot(s, last);
            if (oldest >= 0) {
                // In directory mode this empties the one slot without moving the others, so the
                // second search finds it.
                scr_NetworkDisconnect(g, oldest);
                p = lowestFreeSlot(s, 0, last);
            }
        }
        if (p < 0) {
            closeSocket(g, socket);
            return;
        }
        // The slot is filled before verification starts, because a failed start is undone by
        // scr_NetworkDisconnect, which finds the socket to close through the slot.
        const size_t i = takeSlot(g, p, socket);
        s.PeerLobbyAR[i] = -1;
        s.PeerLobbySeatAR[i] = -1;
        clearCampaignBinding(s, i);
        s.PeerCampaignAccountAR[i] = 0;
        const bool started = s.PrivateDirectoryHostActive ? scr_PrivateDirectoryChallenge(g, p)
                                                          : scr_SharedAuthPendingPeerBegin(g, p);
        if (!started) scr_NetworkDisconnect(g, p);
        return;
    }
    const int p = plainHostSlot(s);
    if (p < 0) {
        closeSocket(g, socket);
        return;
    }
    const size_t i = takeSlot(g, p, socket);
    // Only a new lobby wipes the player's details. In a loaded or running campaign the slot may be
    // a roster seat whose name and identity are still needed.
    if (newLobby(s)) {
        s.ConnectedAR[i] = false;
        s.LobbyReadyAR[i] = false;
        s.LobbyRaceIDAR[i] = 0;
        s.PlayerNameAR[i].clear();
        s.PlayerIdentityKindAR[i] = 0;
        s.PlayerIdentityHighAR[i] = 0;
        s.PlayerIdentityLowAR[i] = 0;
    }
}

void hostEvent(Game& g, const SocketEvent& e) {
    obj_ServerController& s = g.ServerController;
    switch (e.kind) {
        case SocketEventKind::Connect:
            // Only the listener announces newcomers; the event's peer is then the new connection's
            // own socket.
            if (e.socket == s.ServerSocket && e.peer >= 0 && e.peer != e.socket) {
                hostAccept(g, e.peer);
            }
            return;
        case SocketEventKind::Disconnect: {
            const int closed = e.peer >= 0 ? e.peer : e.socket;
            scr_NetworkTransportClear(g, closed);
            // The slot is looked up again each time, since letting one go in a new lobby shifts
            // the players behind it and an earlier index may now belong to someone else.
            for (int p = networkPeerSlotOf(g, closed); p >= 0; p = networkPeerSlotOf(g, closed)) {
                scr_NetworkDisconnect(g, p);
            }
            return;
        }
        case SocketEventKind::Data:
            scr_NetworkPacketEvent(g, e.socket, e.bytes, e.bytes.size());
            return;
    }
}

void clientEvent(Game& g, const SocketEvent& e) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    // Drops events for a socket the client has already given up. The second test matters when both
    // numbers are -1 and would otherwise match.
    if (e.socket != s.ClientSocket || s.ClientSocket < 0) return;
    switch (e.kind) {
        case SocketEventKind::Disconnect: {
            // Comes before any clean-up, as a take-over does its own and picks its own screen and
            // message.
            if (networkClientFailureTakenOver(g)) return;
            const bool wasDirectory = networkClientConnectionCleanUp(g);
            if (!networkClientHoldsCampaign(g)) {
                networkClientBackToMenus(g, wasDirectory);
                c.OrderStatus =
                    scr_Text(g, "Disconnected before joining a campaign. Try joining again.");
            } else {
                networkClientGoOffline(g);
                c.OrderStatus =
                    scr_Text(g, "Offline draft mode. Submit reconnects and uploads when ready.");
            }
            return;
        }
        case SocketEventKind::Connect:
            s.ClientConnectionReady = true;
            s.ConnectionProgressSeen = now(g);
            // Only a connection without verification sends its profile right away. If sending
            // fails, ProfileSent stays false and the periodic client step tries again.
            if (!s.ClientKeswynAuthentication && !s.PrivateDirectoryClient && !s.ProfileSent &&
                scr_NetworkSubmitProfile(g, c.LocalPlayerName)) {
                s.ProfileSent = true;
            }
            return;
        case SocketEventKind::Data:
            scr_NetworkPacketEvent(g, e.socket, e.bytes, e.bytes.size());
            return;
    }
}

}  // namespace

// Events in other modes, such as the menus (0) or offline play (4), are ignored.
void scr_NetworkEvent(Game& g, const SocketEvent& event) {
    const int mode = g.ServerController.NetworkMode;
    if (mode == 1) {
        hostEvent(g, event);
    } else if (mode == 2) {
        clientEvent(g, event);
    }
}

void scr_NetworkDisconnect(Game& g, int peer) {
    obj_ServerController& s = g.ServerController;
    if (peer < 0 || peer >= kPeerSlotCount) return;
    const size_t p = size_t(peer);
    // Read before the slot is cleared, since the proof request and the transport's record are
    // found by socket, not by slot.
    const int socket = s.PeerSocketAR[p];
    if (socket >= 0) {
        scr_PrivateSeatForgetRequest(g, socket);
        scr_NetworkTransportClear(g, socket);
    }
    // Work waiting under this slot number has to go before a new lobby closes up, or it would
    // count for the player who moves in.
    scr_DirectoryDeferredClear(g, peer);
    hostQueuedSubmissionsClear(g, peer);

    if (s.DirectoryHostActive) {
        // The lobby is noted while the peer still belongs to it, but told only once the slot reads
        // as empty.
        const int lobby = scr_ServerLobbyReleasePeer(g, peer);
        clearCampaignBinding(s, p);
        s.PeerCampaignAccountAR[p] = 0;
        clearPeerVerification(g, peer);
        closeSocket(g, socket);
        s.PeerSocketAR[p] = -1;
        s.ConnectedAR[p] = false;
        if (lobby >= 0) (void)scr_ServerLobbyBroadcast(g, lobby);
        return;
    }

    clearPeerVerification(g, peer);
    closeSocket(g, socket);
    s.PeerSocketAR[p] = -1;
    s.ConnectedAR[p] = false;
    s.LobbyReadyAR[p] = false;
    clearCampaignBinding(s, p);
    // A running round keeps the leaver's name and identity in the slot. The fields above are
    // cleared before this point because closing up a new lobby puts the next player into the same
    // slot.
    if (s.SessionPhase == 0) {
        s.TurnPlayerAR[p] = false;
        if (s.LoadedCampaign) {
            // A temporary slot loses its player; a roster seat keeps it for its return.
            if (peer >= s.RosterPlayerCount) {
                s.PlayerNameAR[p].clear();
                s.PlayerOpaqueHighAR[p] = 0;
                s.PlayerOpaqueLowAR[p] = 0;
                s.PlayerIdentityKindAR[p] = 0;
                s.PlayerIdentityHighAR[p] = 0;
                s.PlayerIdentityLowAR[p] = 0;
            }
        } else {
            compactNewLobby(s, peer);
        }
    }
    scr_NetworkBroadcast(g).run();
}

void scr_NetworkClose(Game& g, bool keepAccountSession) {
    obj_ServerController& s = g.ServerController;
    scr_PrivateSeatReset(g);
    scr_ServerWorkCancel(g);
    networkBroadcastCancel(g);
    scr_NetworkTransportReset(g);
    s.DirectoryResumePending = false;
    scr_ClientResumeReset(g);
    scr_DirectoryDeferredClear(g, -1);
    hostQueuedSubmissionsClear(g, -1);

    GalaxyStartupState& startup = g.global.GalaxyStartup;
    // Only a directory's start-up is ended here. A galaxy still being generated is freed while the
    // candidate holds it, since the reset drops the last hold on it here.
    if (scr_GalaxyStartupActive(g) && startup.directory) {
        if (startup.phase == "generation" && startup.candidate) {
            scr_GalaxyFree(*startup.candidate);
            startup.candidate.reset();
        }
        startup.active = false;
        directoryStartupAbandon(g);
    }

    // Slots are emptied directly rather than through scr_NetworkDisconnect, which would broadcast
    // and close up the lobby after each one.
    for (int p = 0; p < kPeerSlotCount; ++p) {
        clearPeerVerification(g, p);
        closeSocket(g, s.PeerSocketAR[size_t(p)]);
        s.PeerSocketAR[size_t(p)] = -1;
    }
    closeSocket(g, s.ClientSocket);
    closeSocket(g, s.ServerSocket);
    s.ClientSocket = -1;
    s.ServerSocket = -1;
    s.HostListenRefused = false;
    s.ClientConnectionReady = false;
    s.ClientRegistrationConfirmed = false;
    s.ConnectionProgressSeen = now(g);
    s.ConnectionHostRemembered = false;
    g.ClientController.SubmissionPending = false;
    g.ClientController.UndoSubmissionPending = false;
    s.DirectoryHostActive = false;

    // A private directory works under its own SaveRoot, and this puts the earlier one back. The
    // flag makes it happen once: a second close would otherwise copy the emptied saved value over
    // SaveRoot.
    if (s.PrivateDirectoryHostActive) {
        s.SaveRoot = s.PrivateDirectorySavedRoot;
        s.PrivateDirectorySavedRoot.clear();
        s.PrivateDirectoryHostActive = false;
    }
    (void)scr_PortMapperRequestRemoval(g);
    sharedAuthRememberRelease(g);
    if (!keepAccountSession) (void)scr_SharedAuthClearSession(g);
    (void)scr_SharedAuthRequestClearAll(g);

    // The periodic client step takes state 3 as verified, so a value left over would let the next
    // connection pass as verified before it is.
    s.ClientAuthState = 0;
    s.ClientAuthRequestID = -1;
    s.ClientAuthChallengeID.clear();
    s.DirectoryClientActive = false;
    s.DirectoryClientListRequested = false;
    s.DirectoryResumeReady = false;
    s.DirectoryClientInLobby = false;
    s.DirectoryClientSnapshotReady = false;
    s.DirectoryResumeCount = 0;
}

bool networkHostListen(Game& g, int clients, bool directory) {
    obj_ServerController& s = g.ServerController;
    // A listener that is already open is kept with the limits it was opened with; new arguments
    // have no effect until it is closed.
    if (s.ServerSocket >= 0) return true;
    // A directory hears of a few connections past its slots, so that a newcomer can take the
    // place of one that never registered (see hostAccept).
    const int heard = directory ? clients + kDirectoryAdmissionHeadroom : clients;
    s.ServerSocket = g.platform.sockets().listen(
        s.GameListenPort, std::max(0, heard),
        directory ? networkDirectorySocketLimits() : networkHostSocketLimits());
    // Tells a failed attempt apart from a listener never asked for, as ServerSocket is negative in
    // both cases.
    s.HostListenRefused = s.ServerSocket < 0;
    return s.ServerSocket >= 0;
}

bool networkClientFailureTakenOver(Game& g) {
    obj_ServerController& s = g.ServerController;
    // A pairing code still set means the failure ended a pairing. The account session survives the
    // close, and NetworkMode is set here because the close leaves it alone.
    if (!s.PrivatePairCode.empty()) {
        scr_NetworkClose(g, true);
        s.NetworkMode = 0;
        sessionMenuOpen(s, SessionMenu::DirectoryDestination);
        sessionMenuClose(s, SessionMenu::JoinMode);
        g.ClientController.OrderStatus =
            scr_Text(g, "Private device verification failed or was declined.");
        return true;
    }
    return scr_ClientResumeConnectionFailed(g);
}

bool networkClientConnectionCleanUp(Game& g) {
    obj_ServerController& s = g.ServerController;
    // Saved before the flag is cleared below, as the caller needs it to choose the right menu.
    const bool wasDirectory = s.DirectoryClientActive;
    s.DirectoryResumePending = false;
    scr_NetworkTransportClear(g, s.ClientSocket);
    closeSocket(g, s.ClientSocket);
    s.ClientSocket = -1;
    s.ClientConnectionReady = false;
    s.ClientRegistrationConfirmed = false;
    s.UploadAfterReconnect = false;
    // Lets the next connection send the profile again.
    s.ProfileSent = false;
    s.ClientAuthState = 0;
    s.ClientAuthRequestID = -1;
    s.ClientAuthChallengeID.clear();
    s.DirectoryClientActive = false;
    s.DirectoryClientListRequested = false;
    s.DirectoryClientInLobby = false;
    s.DirectoryClientSnapshotReady = false;
    g.ClientController.UndoSubmissionPending = false;
    return wasDirectory;
}

bool networkClientHoldsCampaign(Game& g) {
    const obj_ClientController& c = g.ClientController;
    // Seats and rounds count from 1, so a zero in either means the client has not received a
    // campaign yet.
    return c.CampaignIDHigh != 0 && c.LocalPlayerID >= 1 && c.TurnNumber >= 1;
}

void networkClientBackToMenus(Game& g, bool wasDirectoryClient) {
    obj_ServerController& s = g.ServerController;
    s.NetworkMode = 0;
    g.ClientController.SessionPhase = 0;
    g.ClientController.SubmissionPending = false;
    s.ConnectionRetryAvailable = true;
    sessionMenuOpen(s, SessionMenu::JoinMode);
    if (!wasDirectoryClient) return;
    sessionMenuClose(s, SessionMenu::JoinMode);
    // Purpose 3 is resuming a saved galaxy, which returns through the title's own hook; other
    // directory purposes reopen the destination screen.
    if (s.DirectoryClientPurpose == 3) {
        seamRun(s.NetworkSeamsSet.titleResumeReturn, g);
    } else {
        sessionMenuOpen(s, SessionMenu::DirectoryDestination);
    }
}

void networkClientGoOffline(Game& g) {
    g.ServerController.NetworkMode = 4;
    g.ClientController.SessionPhase = 1;
    g.ClientController.SubmissionPending = false;
}
