/*
 * Turns the host's messages into changes of the client's session state, status line and socket.
 * clientMessageHandlers builds the table that ties message types to handlers and puts the gate
 * check in front of them; the handlers keep no state of their own and meet in ServerController and
 * ClientController. An applied snapshot confirms the registration and may send a waiting
 * submission or end a short check-in. A rejected snapshot or a build mismatch is offered to the
 * resume code first, then closes the socket and leads to the menus or to offline play.
 */
#include "client/client_messages.h"

#include <functional>
#include <string>

#include "client/combat_groups.h"
#include "client/control_release.h"
#include "client/directory_memberships.h"
#include "client/resume_polling.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "net/host_address.h"
#include "net/message_catalogue.h"
#include "net/network_transport.h"
#include "net/packet_header.h"
#include "net/resume_list_message.h"
#include "text/text.h"

namespace {

void show(Game& g, std::string_view key) {
    g.ClientController.OrderStatus = scr_Text(g, key);
}

// `at` counts bytes from the start of the message; the handlers here read their first value at 12
// and further ones at 16, 20 and 24.
uint32_t field(const NetworkMessage& m, size_t at) {
    return messageFieldU32(m.data, m.size, at);
}

// The submission is the host's acceptance path: reached through the client's seam.
void submitToHost(Game& g) {
    if (g.ClientController.Seams.NetworkSubmit) g.ClientController.Seams.NetworkSubmit(g);
}

void closeClientSocket(Game& g) {
    obj_ServerController& s = g.ServerController;
    // Socket 0 is a valid handle and -1 means none, so a second call closes nothing. The transport
    // state is cleared by socket number, which has to happen before the field is reset.
    if (s.ClientSocket >= 0) {
        scr_NetworkTransportClear(g, s.ClientSocket);
        g.platform.sockets().close(s.ClientSocket);
    }
    s.ClientSocket = -1;
}

// True means the resume code has dealt with the failure: onSnapshot and clientOnBuildMismatch then
// return without closing the socket or changing the mode themselves.
bool resumeTakesFailure(Game& g) {
    return scr_ClientResumeConnectionFailed(g);
}

// Without a campaign the client goes back to the menus; with one it keeps it offline.
void fallBack(Game& g, bool retry) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    if (c.CampaignIDHigh == 0) {
        s.NetworkMode = 0;
        c.SessionPhase = 0;
        s.ConnectionRetryAvailable = retry;
        sessionMenuOpen(s, SessionMenu::JoinMode);
    } else {
        // `retry` has no effect on this branch; ConnectionRetryAvailable keeps its value while a
        // campaign is held.
        s.NetworkMode = 4;
        c.SessionPhase = 1;
    }
}

void onSnapshot(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    if (scr_NetworkApplySnapshot(g, m.data, m.size)) {
        s.DirectoryResumePending = false;
        s.DirectoryOfflineTarget.reset();
        // SessionPhase is read after the apply, so this sees the phase the new snapshot left. In
        // phase 1 the directory session is over, and its flags must drop or onResumeList could go
        // on taking lists.
        if (s.DirectoryClientActive && c.SessionPhase == 1) {
            s.DirectoryClientActive = s.DirectoryClientInLobby = false;
            s.DirectoryClientSnapshotReady = false;
            s.ProfileSent = true;
        }
        s.ClientRegistrationConfirmed = true;
        s.ConnectionRetryAvailable = false;
        // The flag goes up even if remembering fails, so later snapshots do not repeat the attempt
        // while it stays set.
        if (!s.ConnectionHostRemembered) {
            (void)scr_NetworkRememberHost(g, s.HostAddress, s.HostPort, s.GalaxyName, s.JoinIntent);
            s.ConnectionHostRemembered = true;
        }
        if (s.UploadAfterReconnect && c.SessionPhase == 1) {
            // The flag drops before the submission goes out, so the next snapshot does not send
            // the same orders again.
            s.UploadAfterReconnect = false;
            c.SubmissionPending = false;
            submitToHost(g);
        }
        // Tested after the upload, so a submission that has just set SubmissionPending or
        // SubmittedTurn keeps the socket open for its answer. With a reconnect campaign set, no
        // upload waiting and both flags down, the visit ends here: socket closed, mode 4, phase 1.
        if (s.ReconnectCampaignHigh != 0 && !s.UploadAfterReconnect && !c.SubmissionPending &&
            !c.SubmittedTurn) {
            // A check-in only: the draft goes on offline.
            closeClientSocket(g);
            s.ClientConnectionReady = s.ProfileSent = false;
            s.NetworkMode = 4;
            c.SessionPhase = 1;
        }
        return;
    }
    if (resumeTakesFailure(g)) return;
    closeClientSocket(g);
    s.ClientConnectionReady = s.ClientRegistrationConfirmed = s.ProfileSent = false;
    // The same test as in fallBack, so the message agrees with where the player lands: offline
    // with the campaign, or back in the join menu.
    const bool held = c.CampaignIDHigh != 0;
    fallBack(g, true);
    show(g, held
                ? "Host game snapshot was rejected; offline state retained. Verify the build."
                : "Host lobby snapshot was rejected. Verify that every player has the same build.");
}

void onRegistered(Game& g, const NetworkMessage& m) {
    const uint32_t id = field(m, 12);
    // An id outside 1 to 225, such as 0 or 226, is dropped without a message and leaves the
    // confirmation as it was. Once confirmed, onSeatStatus ignores any later verdict.
    if (id < 1 || id > 225) return;
    g.ServerController.ClientRegistrationConfirmed = true;
    show(g, "Connected; synchronizing lobby state...");
}

// Only the status line changes here. `applied` is tested before `code`, so a refusal reads the
// same for any code, and an applied code other than 1 or 2 shows nothing.
void onCheatResult(Game& g, const NetworkMessage& m) {
    const uint32_t code = field(m, 12), applied = field(m, 16);
    if (applied == 0) {
        show(g, "Cheat request rejected by host.");
    } else if (code == 1) {
        show(g, "Added 5000 resources.");
    } else if (code == 2) {
        show(g, "Complete galaxy knowledge and GM intel enabled.");
    }
}

void onSubmissionRejected(Game& g, const NetworkMessage&) {
    g.ClientController.SubmissionPending = false;
    show(g, "Submission rejected. Check current turn and queue.");
}

void onUndoResult(Game& g, const NetworkMessage& m) {
    obj_ClientController& c = g.ClientController;
    // Both waits end whatever the answer. On a refusal SubmittedTurn is left alone, so a submitted
    // turn still counts as submitted.
    c.SubmissionPending = c.UndoSubmissionPending = false;
    if (field(m, 12) != 0) {
        c.SubmittedTurn = false;
        show(g, "Submission withdrawn. Orders are editable again.");
    } else {
        show(g, "Could not undo: round processing has already begun.");
    }
}

// Goes back to the join menu even when a campaign id is held, unlike fallBack. A reason other than
// 2 or 3 leaves the status line as it stood.
void onRegistrationRefused(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    closeClientSocket(g);
    s.ClientConnectionReady = s.ClientRegistrationConfirmed = false;
    s.NetworkMode = 0;
    c.SessionPhase = 0;
    c.SubmissionPending = false;
    sessionMenuOpen(s, SessionMenu::JoinMode);
    const uint32_t reason = field(m, 12);
    if (reason == 2) show(g, "That host loaded a previous galaxy; choose Join previous galaxy.");
    if (reason == 3) show(g, "That host is starting a new galaxy; choose Join new galaxy.");
}

void onNameRequired(Game& g, const NetworkMessage& m) {
    // Reasons 1 and 2 mean the name was taken or unfit; any other value asks for a first name. The
    // status line is set even when no prompt seam is wired.
    const uint32_t reason = field(m, 12);
    const std::string prompt = reason == 1 ? "That name is in use. Enter a unique player name:"
                               : reason == 2
                                   ? "Enter a distinct player name (3-24 characters; not NPC):"
                                   : "New galaxy: enter your player name (3-24 characters):";
    if (g.ClientController.Seams.OpenTextPrompt)
        g.ClientController.Seams.OpenTextPrompt(g, "JoinName", prompt,
                                                g.ServerController.SavedPlayerName);
    show(g, "This is a new campaign; a player name is required.");
}

void onRouteStatus(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    const uint32_t high = field(m, 12), low = field(m, 16), turn = field(m, 20),
                   status = field(m, 24);
    // An answer about another campaign must not end this one's waiting submission, so both halves
    // of the id are compared before any flag changes.
    if (high != c.CampaignIDHigh || low != c.CampaignIDLow) return;
    s.UploadAfterReconnect = false;
    c.SubmissionPending = false;
    // The sign test comes first because the cast would turn a TurnNumber of -1 into 4294967295,
    // which could equal a turn sent by the host.
    const bool clientTurn = c.TurnNumber >= 0 && turn == uint32_t(c.TurnNumber);
    // With the client on turn 12, status 1 for turn 12 sends the orders and status 2 marks them as
    // received. Either status for turn 11 only clears the two waiting flags, while status 3
    // reports a different turn whatever the number.
    if (status == 1 && clientTurn) {
        submitToHost(g);
    } else if (status == 2 && clientTurn) {
        c.SubmittedTurn = true;
        show(g, "Orders already received. Between turns.");
    } else if (status == 3) {
        show(g, "Host has a different turn; current player update is pending delivery.");
    }
}

// Acceptance locks in SubmittedTurn; a rejection ends the wait but leaves SubmittedTurn and the
// order queue untouched.
void onSubmissionResult(Game& g, const NetworkMessage& m) {
    obj_ClientController& c = g.ClientController;
    c.SubmissionPending = false;
    if (field(m, 12) != 0) {
        c.SubmittedTurn = true;
        show(g, "Orders received for this campaign. Between turns.");
    } else {
        show(g, "Host rejected the routed submission; draft retained.");
    }
}

void onReconnectDisposition(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    // The known flag tells "the host said no" apart from "no answer yet", since
    // ReconnectPriorAccepted is false in both cases.
    s.ReconnectDispositionKnown = true;
    s.ReconnectPriorAccepted = field(m, 12) != 0;
}

void onResumeList(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    // A list counts only while the directory session is choosing a galaxy. Once a resume is
    // pending, a late list must not replace the rows the choice was made from.
    if (!s.DirectoryClientActive || s.DirectoryClientPurpose != 2 || s.DirectoryClientInLobby ||
        s.DirectoryResumePending)
        return;
    std::vector<ResumeListRow> rows;
    // A negative capacity is raised to 0 before the cast; -1 would otherwise allow 4294967295
    // rows. Reading into a local vector keeps the earlier list whole when the message is refused.
    if (!resumeListRead(m.data, m.size, uint32_t(std::max(0, s.DirectoryResumeCapacity)), rows))
        return;
    s.DirectoryResumePollInFlight = false;
    // The next poll is due 15 seconds after this list arrived, not after the request was sent.
    s.DirectoryResumeNextPollMS = g.platform.clock().runMs() + 15000;
    s.DirectoryResumeCount = int(rows.size());
    s.DirectoryResumeReady = true;
    // These eight arrays are parallel: index i describes the same galaxy in each. They are cleared
    // and filled together, so a new column needs both steps or the indexes drift apart.
    s.DirectoryResumeHighAR.clear();
    s.DirectoryResumeLowAR.clear();
    s.DirectoryResumeTurnAR.clear();
    s.DirectoryResumePlayersAR.clear();
    s.DirectoryResumeRaceIDAR.clear();
    s.DirectoryResumeHomeIDAR.clear();
    s.DirectoryResumeSubmittedAR.clear();
    s.DirectoryResumeNameAR.clear();
    for (const ResumeListRow& row : rows) {
        s.DirectoryResumeHighAR.push_back(row.high);
        s.DirectoryResumeLowAR.push_back(row.low);
        s.DirectoryResumeTurnAR.push_back(int(row.turn));
        s.DirectoryResumePlayersAR.push_back(int(row.players));
        s.DirectoryResumeRaceIDAR.push_back(int(row.race));
        s.DirectoryResumeHomeIDAR.push_back(int(row.home));
        s.DirectoryResumeSubmittedAR.push_back(row.submitted == 1);
        s.DirectoryResumeNameAR.push_back(row.name);
    }
    // Runs after the arrays and the count are complete, as do the remembered rows below.
    scr_ClientResumeRefreshStatus(g);
    scr_ClientDirectoryRememberRows(g, false);
    s.ClientRegistrationConfirmed = true;
}

void onResumeUnavailable(Game& g, const NetworkMessage&) {
    obj_ServerController& s = g.ServerController;
    // Without a pending resume there is nothing to call off, so a late answer changes neither the
    // target nor the status line.
    if (!s.DirectoryClientActive || !s.DirectoryResumePending) return;
    s.DirectoryOfflineTarget.reset();
    s.DirectoryResumePending = false;
    show(g, "This Galaxy is unavailable for this account. Refresh and try again.");
}

// The host's verdict on this device's seat proof: approval awaited, or refused.
void onSeatStatus(Game& g, const NetworkMessage& m) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    // After confirmation a late status can no longer close a working connection.
    if (s.ClientKeswynAuthentication || s.ClientRegistrationConfirmed) return;
    const uint32_t status = field(m, 12);
    if (status == 1) {
        // Without a device code there is nothing for the player to compare, so the message is
        // dropped and the approval wait is not extended.
        if (s.PrivateSeatClientCode.empty()) return;
        // The handshake time-out waits for the host's approval until then.
        s.PrivateSeatApprovalUntil = g.platform.clock().runMs() + 65000;
        c.OrderStatus = scr_TextFormat(g, "Waiting for host approval. Compare device code {0}.",
                                       s.PrivateSeatClientCode);
        return;
    }
    if (status != 0 && status != 2) return;
    const bool pairing = !s.PrivatePairCode.empty();
    s.PrivateSeatApprovalUntil = 0;
    closeClientSocket(g);
    s.ClientConnectionReady = false;
    // A waiting pair code leads back to the directory choice. Otherwise a campaign past turn 0
    // goes on offline, and everything else, including a held campaign still at turn 0, returns to
    // the join menu.
    if (pairing) {
        s.NetworkMode = 0;
        sessionMenuOpen(s, SessionMenu::DirectoryDestination);
        sessionMenuClose(s, SessionMenu::JoinMode);
    } else if (c.CampaignIDHigh != 0 && c.TurnNumber > 0) {
        s.NetworkMode = 4;
    } else {
        s.NetworkMode = 0;
        sessionMenuOpen(s, SessionMenu::JoinMode);
    }
    show(g, status == 2 ? "Disconnect the first device, then use the same code."
                        : "Private device verification failed or was declined.");
}

// The gates in front of every handler: a private-directory client takes nothing before its
// device is accepted, and a pending pairing code lets only the seat status through.
}  // namespace

// Takes the build number of a received packet and is not part of the handler table, so the message
// gates do not run here.
void clientOnBuildMismatch(Game& g, uint32_t build) {
    obj_ServerController& s = g.ServerController;
    obj_ClientController& c = g.ClientController;
    if (resumeTakesFailure(g)) return;
    s.UploadAfterReconnect = false;
    c.SubmissionPending = false;
    c.OrderStatus = scr_TextFormat(g, "Received packet build {0}; this game is build {1}.",
                                   std::to_string(build), std::to_string(s.BuildID));
    closeClientSocket(g);
    s.ClientConnectionReady = s.ClientRegistrationConfirmed = s.ProfileSent = false;
    if (c.CampaignIDHigh == 0) {
        s.NetworkMode = 0;
        c.SessionPhase = 0;
        // Retry is switched off here, whereas a rejected snapshot in onSnapshot leaves it
        // available.
        s.ConnectionRetryAvailable = false;
        sessionMenuOpen(s, SessionMenu::JoinMode);
    } else {
        s.NetworkMode = 4;
        c.SessionPhase = 1;
    }
}

// Returns a fresh table on each call. A message type gets its handler by a row here; those listed
// in `rows` share one wrapper, which drops a message without notice when the gates refuse it.
std::vector<NetworkHandlerRow> clientMessageHandlers() {
    using H = void (*)(Game&, const NetworkMessage&);
    const std::pair<uint32_t, H> rows[] = {
        {kMessageSnapshot, onSnapshot},
        {kMessageSubmissionRejected, onSubmissionRejected},
        {kMessageRegistrationRefused, onRegistrationRefused},
        {kMessageNameRequired, onNameRequired},
        {kMessageRouteStatus, onRouteStatus},
        {kMessageSubmissionResult, onSubmissionResult},
        {kMessageReconnectDisposition, onReconnectDisposition},
        {kMessageCheatResult, onCheatResult},
        {kMessageUndoResult, onUndoResult},
        {kMessageRegistered, onRegistered},
        {33, onResumeList},
        {35, onResumeUnavailable},
        {47, onSeatStatus},
    };
    std::vector<NetworkHandlerRow> out;
    for (const auto& row : rows) {
        // Named copies: a lambda may not capture a structured binding everywhere.
        const uint32_t type = row.first;
        const H handler = row.second;
        // The lambda copies the type and the function pointer because `rows` is gone once this
        // function returns, while the table lives on.
        out.push_back(
            {NetworkRole::Client, type, [type, handler](Game& gg, const NetworkMessage& m) {
                 if (clientMessageGatesPass(gg, type)) handler(gg, m);
             }});
    }
    // The client's own messages about its submission and its withdrawal.
    out.push_back(
        {NetworkRole::Client, kMessageSubmittedOrdersReview, [](Game& gg, const NetworkMessage& m) {
             // This handler and the next take the socket and the raw bytes instead of the message,
             // so they do not fit H and need their own gate check.
             if (clientMessageGatesPass(gg, m.type))
                 clientOnSubmittedOrdersReview(gg, m.socket, m.data, m.size);
         }});
    out.push_back(
        {NetworkRole::Client, kMessageReleaseControlResult, [](Game& gg, const NetworkMessage& m) {
             if (clientMessageGatesPass(gg, m.type))
                 clientOnReleaseControlResult(gg, m.socket, m.data, m.size);
         }});
    return out;
}
