/*
 * Takes a player from the join menus to a connection with a host. The menu commands put an
 * address, port and JoinIntent on the shared server controller; cmdCompleteJoin or
 * cmdReconnectSubmit then checks them, resets the attempt and starts a connect whose result
 * arrives later. While NetworkMode is 2 and PendingConnectKind is set, sessionConnectEvent settles
 * the attempt from socket events and sessionConnectWatch ends it on time-out. PendingConnectKind
 * must be set before connectNow, because connectFailed uses it to choose between the join and
 * reconnect clean-up.
 */
#include <algorithm>
#include <cctype>

#include "accounts/account_login_dialog.h"
#include "accounts/shared_auth_session.h"
#include "client/campaign_cache.h"
#include "client/resume_polling.h"
#include "client/seat_proof_client.h"
#include "game.h"
#include "host/client_requests.h"
#include "host/network_lifecycle.h"
#include "host/session_command_kit.h"
#include "host/session_commands.h"
#include "net/host_address.h"
#include "net/network_transport.h"
#include "net/seat_ids.h"

namespace {

int64_t nowMs(Game& g) {
    return g.platform.clock().runMs();
}

std::string endpointText(Game& g) {
    return sv(g).HostAddress + ":" + std::to_string(sv(g).HostPort);
}

// Both connecting commands call this first, so a new attempt cannot start with an old key, code or
// nonce. PrivatePairCode is left alone, because cmdCompleteJoin still needs it to recognise a
// pairing connect.
void forgetPrivateClient(Game& g) {
    obj_ServerController& s = sv(g);
    s.PrivateDirectoryClient = false;
    s.PrivateDirectoryClientKey.clear();
    s.PrivateSeatApprovalUntil = 0;
    s.PrivateSeatClientCode.clear();
    s.PrivatePairNonce.clear();
    s.PrivatePairPublic.clear();
}

// The maker's service is named by its host alone (any port), as the account rules compare it.
bool keswynEndpoint(Game& g, const std::string& host) {
    return scr_KeswynGameEndpoint(host, sv(g).KeswynHostAddress);
}

// Has to run before connectNow: sessionConnectWatch measures the time-out from
// ConnectionAttemptStarted, so an old stamp would end the new attempt at its first check.
void resetAttempt(Game& g) {
    obj_ServerController& s = sv(g);
    s.ConnectionAttemptStarted = s.ConnectionProgressSeen = nowMs(g);
    s.ConnectionHostRemembered = s.ProfileSent = false;
    s.ClientConnectionReady = s.ClientRegistrationConfirmed = false;
    s.ClientAuthState = 0;
    s.ClientAuthRequestID = -1;
    s.ClientAuthChallengeID.clear();
}

// Starts the client connect: the socket id, kSocketNotCreated, or kConnectRefused when the
// address was refused at once.
int startConnect(Game& g) {
    obj_ServerController& s = sv(g);
    const int id = g.platform.sockets().connect(s.HostAddress, s.HostPort, kJoinConnectTimeoutMS,
                                                networkClientSocketLimits());
    if (id >= 0) scr_NetworkTransportClear(g, id);
    return id;
}

// The unanswered connect's socket and transport record are let go.
void dropPendingSocket(Game& g) {
    obj_ServerController& s = sv(g);
    if (s.ClientSocket >= 0) {
        scr_NetworkTransportClear(g, s.ClientSocket);
        g.platform.sockets().close(s.ClientSocket);
    }
    // With the kind cleared, the event handler and the watch ignore this attempt, so a late event
    // cannot fail it twice. The callers set ClientSocket to -1 themselves.
    s.PendingConnectKind = SessionConnectKind::None;
}

// A join that got no connection goes back to the menu it came from. Only a connect that
// was tried arms the retry; without a socket there was nothing to retry yet.
void joinFailed(Game& g, bool socketMade) {
    obj_ServerController& s = sv(g);
    const bool pairing = s.PendingConnectPairing;
    dropPendingSocket(g);
    scr_PrivatePairClearClient(g);
    forgetPrivateClient(g);
    s.ClientSocket = -1;
    s.NetworkMode = 0;
    // HostAddress and HostPort are kept, because cmdRetryJoin builds the next attempt from them.
    s.ConnectionRetryAvailable = socketMade;
    if (s.DirectoryClientActive || pairing) {
        sessionMenuOpen(s, SessionMenu::DirectoryDestination);
    } else {
        sessionMenuOpen(s, SessionMenu::JoinMode);
    }
    s.DirectoryClientActive = false;
    if (!socketMade) {
        status(g, "Could not create client socket");
        return;
    }
    statusF(g,
            "Could not reach {0}:{1}. The server may be busy or unavailable. Check your "
            "connection and the server address, then retry.",
            s.HostAddress, s.HostPort);
}

// Unlike a failed join, this opens no menu and leaves the retry data alone. UploadAfterReconnect
// is dropped so that the upload request does not outlive the attempt that made it.
void reconnectFailed(Game& g, bool socketMade) {
    obj_ServerController& s = sv(g);
    dropPendingSocket(g);
    s.ClientSocket = -1;
    s.UploadAfterReconnect = false;
    s.NetworkMode = 4;
    status(g, socketMade ? "Could not reach the host; draft retained."
                         : "Could not create a reconnect socket; draft retained.");
}

void connectFailed(Game& g, bool socketMade = true) {
    if (sv(g).PendingConnectKind == SessionConnectKind::Reconnect) {
        reconnectFailed(g, socketMade);
    } else {
        joinFailed(g, socketMade);
    }
}

// Starts the pending connect into ClientSocket; a failure at once is handled here.
void connectNow(Game& g) {
    obj_ServerController& s = sv(g);
    s.NetworkMode = 2;
    const int id = startConnect(g);
    // A failed start can return different negative codes. ClientSocket holds plain -1 for them, so
    // a code of -2 is stored as -1, while id keeps the exact code for choosing the message.
    s.ClientSocket = std::max(id, -1);
    if (id < 0) connectFailed(g, id != kSocketNotCreated);
}

}  // namespace

void cmdCompleteJoin(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    obj_ClientController& c = g.ClientController;
    forgetPrivateClient(g);
    const std::string host = scr_NetworkNormalizeHostAddress(
        g, s.PendingJoinAddress + ":" + std::to_string(s.PendingJoinPort));
    if (host.empty()) {
        status(g, "Invalid host address. Enter an IPv4 address or hostname with an optional port.");
        return;
    }
    // Held in a local until the checks below have passed; HostPort and LastJoinPort change only
    // then.
    const int port = s.ParsedHostPort;
    s.ClientKeswynAuthentication = s.DirectoryConnectPending || keswynEndpoint(g, host);
    if (s.ClientKeswynAuthentication) {
        // An empty pair code makes PendingConnectPairing false further down, so this connect is
        // not treated as pairing.
        s.PrivatePairCode.clear();
        // Kept in its own field because cmdCompleteDirectoryConnect clears DirectoryConnectPending
        // as soon as this call returns, even when it returns early for a sign-in.
        s.KeswynJoinAsDirectory = s.DirectoryConnectPending || s.DirectoryClientFeatureEnabled;
        if (scr_SharedAuthRequireLogin(g, "CompleteKeswynJoin")) return;
    }
    s.DirectoryClientActive = s.ClientKeswynAuthentication &&
                              (s.DirectoryConnectPending || s.DirectoryClientFeatureEnabled);
    // A purpose chosen in openDirectory is kept; only an unset 0 becomes 2.
    if (s.DirectoryClientActive && s.DirectoryClientPurpose == 0) s.DirectoryClientPurpose = 2;
    s.DirectoryClientListRequested = s.DirectoryClientListReady = false;
    s.DirectoryResumeReady = s.DirectoryResumePending = false;
    s.DirectoryClientInLobby = s.DirectoryClientSnapshotReady = false;
    s.DirectoryClientListCount = s.DirectoryResumeCount = 0;
    scr_ClientResumeReset(g);
    // Only intent 1, a new galaxy, needs a valid name here; intent 2, a previous galaxy, passes
    // unchecked. A rejected name leaves the last address and the retry data as they were.
    if (s.JoinIntent == 1 && !scr_PlayerNameValid(c.LocalPlayerName, true)) {
        status(g,
               "Player name needs 3 letters or digits, cannot be NPC, and cannot start or end "
               "with a space.");
        return;
    }
    s.HostAddress = s.LastJoinAddress = host;
    s.HostPort = s.LastJoinPort = port;
    networkWriteLastHost(g);
    // Intent and name are stored for cmdRetryJoin, but the retry stays unavailable until
    // joinFailed learns that a socket was made.
    s.ConnectionRetryIntent = s.JoinIntent;
    s.ConnectionRetryName = c.LocalPlayerName;
    s.ConnectionRetryAvailable = false;
    resetAttempt(g);
    s.PendingConnectKind = SessionConnectKind::Join;
    s.PendingConnectPairing = !s.PrivatePairCode.empty();
    connectNow(g);
}

// Runs the ordinary join with DirectoryConnectPending raised, which selects account sign-in and
// directory mode whatever the host is. The flag must cover this one call only; left set, it would
// turn the next plain join into a directory join.
void cmdCompleteDirectoryConnect(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.DirectoryConnectPending = true;
    cmdCompleteJoin(g, "CompleteJoin");
    s.DirectoryConnectPending = false;
    // Mode 2 means a connect is under way, and an open login dialog means the join is waiting for
    // sign-in. Otherwise it has stopped, for example on an invalid address, and the player goes
    // back to the destination menu.
    if (s.NetworkMode != 2 && !g.ClientController.AccountLoginOpen) {
        s.DirectoryClientActive = false;
        sessionMenuClose(s, SessionMenu::JoinMode);
        sessionMenuOpen(s, SessionMenu::DirectoryDestination);
    }
}

void cmdCompleteJoinName(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const std::string& name = g.ClientController.LocalPlayerName;
    if (s.ClientSocket < 0 || !scr_PlayerNameValid(name, true)) return;
    if (scr_NetworkSubmitProfile(g, name)) s.ProfileSent = true;
    status(g, "Registering player name...");
}

void cmdDirectoryBack(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    scr_NetworkClose(g, true);
    s.NetworkMode = 0;
    sessionMenuClose(s, SessionMenu::DirectoryDestination);
    s.DirectoryClientPurpose = 0;
    status(g, "Directory connection closed.");
    titleReturn(g, 0, true, false);
}

void cmdReconnectSubmit(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    const obj_ClientController& c = g.ClientController;
    forgetPrivateClient(g);
    s.PrivatePairCode.clear();
    // Once set, the account requirement stays on for a reconnect, even if the address no longer
    // compares as the service's host.
    s.ClientKeswynAuthentication = s.ClientKeswynAuthentication || keswynEndpoint(g, s.HostAddress);
    if (c.CampaignIDHigh == 0 || c.LocalPlayerID < 1) {
        status(g, "This draft is not attached to a campaign.");
        return;
    }
    if (s.HostAddress.empty()) {
        status(g, "No previous host address is available.");
        return;
    }
    // Campaign and turn are copied now, tying the reconnect to the draft as it was submitted: for
    // a draft of turn 12, ReconnectTurn stays 12 even if PendingTurn moves on while connecting.
    s.ReconnectCampaignHigh = c.CampaignIDHigh;
    s.ReconnectCampaignLow = c.CampaignIDLow;
    s.ReconnectTurn = c.PendingTurn;
    s.JoinIntent = 2;
    s.UploadAfterReconnect = true;
    s.ReconnectMissedTurn = 0;
    s.ReconnectDispositionKnown = s.ReconnectPriorAccepted = false;
    resetAttempt(g);
    s.PendingConnectKind = SessionConnectKind::Reconnect;
    s.PendingConnectPairing = false;
    connectNow(g);
}

void cmdJoin(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    s.HostUPnPDevelopmentGate = false;
    sessionMenuOpen(s, SessionMenu::JoinMode);
    sessionMenuClose(s, SessionMenu::HostConnectionSetup);
    sessionMenuClose(s, SessionMenu::HostAction);
    // Restores the last join target, so the address prompts opened from this menu start from it
    // and not from whatever HostAddress held before.
    s.HostAddress = s.LastJoinAddress;
    s.HostPort = s.LastJoinPort;
    status(g, "Choose how to join a galaxy.");
}
void cmdJoinKeswyn(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::JoinMode);
    s.JoinIntent = 1;
    s.PendingJoinAddress = s.KeswynHostAddress;
    s.PendingJoinPort = s.KeswynHostPort;
    openPrompt(g, "JoinName", "New galaxy: enter your player name (3-24 characters):",
               g.ServerController.SavedPlayerName);
}
void cmdJoinNew(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::JoinMode);
    sv(g).JoinIntent = 1;
    openPrompt(g, "JoinNewAddress", "New galaxy host address (optional :port):", endpointText(g));
}
void openJoinPreviousPrompt(Game& g) {
    openPrompt(g, "JoinPreviousAddress",
               "Previous galaxy host address (optional :port):", endpointText(g));
}
void cmdJoinPrevious(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::JoinMode);
    sv(g).JoinIntent = 2;
    openJoinPreviousPrompt(g);
}
void cmdJoinLoad(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::JoinMode);
    const int rows = scr_ClientListCampaignCaches(g);
    if (rows > 0) {
        sessionMenuOpen(s, SessionMenu::CampaignChooser);
        s.CampaignSelectPurpose = 2;
    } else {
        sessionMenuOpen(s, SessionMenu::JoinMode);
    }
}
void cmdJoinModeCancel(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::JoinMode);
    sv(g).JoinIntent = 0;
    status(g, "Joining cancelled.");
    titleReturn(g, 0, true, false);
}
// Repeats the last attempt through cmdCompleteJoin, so the address, sign-in and name checks all
// run again. The name is restored too, since LocalPlayerName may have changed since the failure.
void cmdRetryJoin(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::JoinMode);
    s.JoinIntent = s.ConnectionRetryIntent;
    s.PendingJoinAddress = s.HostAddress;
    s.PendingJoinPort = s.HostPort;
    g.ClientController.LocalPlayerName = s.ConnectionRetryName;
    cmdCompleteJoin(g, "CompleteJoin");
}
void cmdSelectRecentHost(Game& g, Cmd command) {
    obj_ServerController& s = sv(g);
    // The command's last character picks the entry: SelectRecentHost3 gives '3' - '1' = 2, the
    // third slot. With only two recent hosts, 2 >= 2 and the command does nothing.
    const int entry = command.back() - '1';
    if (entry >= s.RecentHostCount) return;
    s.HostAddress = s.LastJoinAddress = s.RecentHostAddressAR[size_t(entry)];
    s.HostPort = s.LastJoinPort = s.RecentHostPortAR[size_t(entry)];
    networkWriteLastHost(g);
    statusF(g, "Selected recent host {0}:{1}. Choose New.", s.HostAddress, s.HostPort);
}
// The purpose has to last until cmdCompleteJoin runs, so the commands that leave this menu without
// connecting set it back to 0.
void openDirectory(Game& g, int purpose) {
    obj_ServerController& s = sv(g);
    s.DirectoryClientPurpose = purpose;
    sessionMenuOpen(s, SessionMenu::DirectoryDestination);
    sessionMenuClose(s, SessionMenu::JoinMode);
    sessionMenuClose(s, SessionMenu::HostConnectionSetup);
    sessionMenuClose(s, SessionMenu::HostAction);
    s.DirectoryClientPage = 0;
}
void cmdDirectoryDestinationCancel(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::DirectoryDestination);
    sv(g).DirectoryClientPurpose = 0;
    titleReturn(g, 0, true, false);
}
void cmdDirectoryThisPC(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::DirectoryDestination);
    sv(g).DirectoryClientPurpose = 0;
    g.global.StartupDirectCreate = true;
    cmdHost(g, "Host");
}
void cmdDirectoryKeswyn(Game& g, Cmd) {
    obj_ServerController& s = sv(g);
    sessionMenuClose(s, SessionMenu::DirectoryDestination);
    s.JoinIntent = 1;
    s.PendingJoinAddress = s.KeswynHostAddress;
    s.PendingJoinPort = s.KeswynHostPort;
    openPrompt(g, "DirectoryPlayerName",
               "Enter your player name (3-24 characters):", g.ServerController.SavedPlayerName);
}
void cmdDirectoryManual(Game& g, Cmd) {
    sessionMenuClose(sv(g), SessionMenu::DirectoryDestination);
    sv(g).JoinIntent = 1;
    openPrompt(g, "DirectoryAddress", "Server address (optional :port):", endpointText(g));
}

// Returns true when the event belonged to the pending connect and was used up. Events for another
// socket, or arriving after the attempt was settled, return false and are left to the caller.
bool sessionConnectEvent(Game& g, const SocketEvent& e) {
    obj_ServerController& s = sv(g);
    if (s.PendingConnectKind == SessionConnectKind::None || s.NetworkMode != 2 ||
        e.socket != s.ClientSocket) {
        return false;
    }
    if (e.kind == SocketEventKind::Disconnect) {
        connectFailed(g);
        return true;
    }
    if (e.kind != SocketEventKind::Connect) return false;
    const SessionConnectKind kind = s.PendingConnectKind;
    // Cleared before the event is passed on, so the watch can no longer time out a connection that
    // has been made. The local copy still tells a reconnect from a join below.
    s.PendingConnectKind = SessionConnectKind::None;
    s.LastServerSeen = nowMs(g);
    // The networking event marks the connection ready and sends a plain host the profile.
    scr_NetworkEvent(g, e);
    if (kind == SessionConnectKind::Reconnect) {
        g.ClientController.SubmissionPending = true;
        status(g, "Connecting to verify and upload orders...");
    } else {
        status(g, "Connected to host; verifying player...");
    }
    return true;
}

void sessionConnectWatch(Game& g) {
    obj_ServerController& s = sv(g);
    if (s.PendingConnectKind == SessionConnectKind::None || s.NetworkMode != 2) return;
    // An attempt that has lasted exactly the limit already fails. The timer is needed because an
    // unanswered connect may bring no event at all.
    if (nowMs(g) - s.ConnectionAttemptStarted >= kJoinConnectTimeoutMS) {
        connectFailed(g);
        return;
    }
    // The host's handshake time-out counts from the connection, not from the attempt.
    s.ConnectionProgressSeen = nowMs(g);
}
