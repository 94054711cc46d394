/*
 * Takes the local player's seat through a withdrawal, with ControlReleasePending marking the time
 * between Confirm and the outcome. Confirm records the start time, campaign and round, then starts
 * a local job when hosting or sends a request to the host. A matching answer, a failed start or
 * send, and the time-out all end in scr_ClientReleaseControlFinish. ControlReleaseUncertain is set
 * while a remote outcome is unknown and outlives a time-out.
 */
#include "client/control_release.h"

#include "client/client_command.h"
#include "game.h"
#include "net/network_transport.h"
#include "net/release_control_message.h"
#include "text/text.h"

namespace {

void releaseStatus(Game& g, std::string_view key) {
    obj_ClientController& c = g.ClientController;
    c.ControlReleaseStatus = scr_Text(g, key);
    c.OrderStatus = c.ControlReleaseStatus;
}

}  // namespace

void scr_ClientReleaseControl(Game& g, std::string_view action) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    obj_UIController& ui = g.UIController;
    // Handled before the seat checks, so the way back to the menu stays open while a submission is
    // pending; a release in progress blocks it.
    if (action == "Cancel") {
        if (c.ControlReleasePending) return;
        readerOpen(ui, kReaderInGameMenu);
        ui.ReaderBlockRelease = true;
        return;
    }
    if (c.SessionPhase != 1 || c.LocalPlayerID < 1 || c.SubmissionPending ||
        c.UndoSubmissionPending)
        return;
    if (action == "Open") {
        c.ControlReleaseStatus.clear();
        readerOpen(ui, kReaderReleaseConfirm);
        ui.ReaderBlockRelease = true;
        return;
    }
    // Confirm counts only from the open confirmation panel, and a second one during a pending
    // release is dropped.
    if (action != "Confirm" || ui.ReaderKind != kReaderReleaseConfirm || c.ControlReleasePending)
        return;
    const bool hosting = s.NetworkMode == 1;
    const bool connected =
        s.NetworkMode == 2 && s.ClientConnectionReady && s.ClientRegistrationConfirmed;
    if (!hosting && !connected) {
        releaseStatus(g, "Connect through Resume before withdrawing control.");
        return;
    }
    // Must be set before the request goes out, since the answer's handler ignores results when
    // nothing is pending.
    c.ControlReleasePending = true;
    c.ControlReleaseStartedMS = g.platform.clock().runMs();
    c.ControlReleaseHigh = c.CampaignIDHigh;
    c.ControlReleaseLow = c.CampaignIDLow;
    c.ControlReleaseTurn = c.TurnNumber;
    releaseStatus(g, "Transferring control to an NPC...");

    if (hosting) {
        const int slot = s.HostPlayerSlot;
        const auto& worldBusy = s.NetworkSeamsSet.scr_ServerWorldBusy;
        // Without the busy check installed, the world counts as busy and no job starts.
        const bool busy = !worldBusy || worldBusy(g);
        bool started = false;
        if (!busy && slot >= 0 && slot < kMaxHumanPlayers && c.Seams.BeginLocalRelease)
            started = c.Seams.BeginLocalRelease(g, slot + 1, s.CampaignIDHigh, s.CampaignIDLow,
                                                c.TurnNumber, s.PlayerIdentityKindAR[size_t(slot)],
                                                s.PlayerIdentityHighAR[size_t(slot)],
                                                s.PlayerIdentityLowAR[size_t(slot)]);
        // A started job leaves the pending flag set. The per-frame time-out skips hosts, so the
        // flag stays until the finish function runs.
        if (!started) scr_ClientReleaseControlFinish(g, false);
        return;
    }
    // Set before sending, because from then on the host may have acted without this client
    // knowing.
    c.ControlReleaseUncertain = true;
    const std::vector<uint8_t> message = releaseControlBytes(
        s.BuildID, c.ControlReleaseHigh, c.ControlReleaseLow, uint32_t(c.ControlReleaseTurn));
    if (!scr_NetworkSend(g, s.ClientSocket, message)) scr_ClientReleaseControlFinish(g, false);
}

void scr_ClientReleaseControlFinish(Game& g, bool released) {
    obj_ClientController& c = g.ClientController;
    c.ControlReleasePending = false;
    // On failure the seat and the queued orders stay as they are.
    if (!released) {
        releaseStatus(g,
                      "Control transfer was not confirmed. Resume this Galaxy to check before "
                      "retrying.");
        return;
    }
    c.ControlReleaseUncertain = c.SubmittedTurn = c.SubmissionPending = false;
    c.UndoSubmissionPending = c.EliminationReturnPending = false;
    c.PendingCount = 0;
    c.LocalPlayerID = 0;
    readerClose(g.UIController);
    c.OrderStatus = scr_Text(
        g, "Control transferred to an NPC. This computer must stay open to continue hosting.");
    // A remote client has no seat left and restarts, while a host goes on running the game.
    if (g.ServerController.NetworkMode != 1) scr_ClientCommand(g, "RestartGame", 0, 0);
}

void scr_ClientReleaseControlStep(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (!c.ControlReleasePending || g.ServerController.NetworkMode == 1) return;
    // A request started at 5000 is given up at 35000.
    if (g.platform.clock().runMs() - c.ControlReleaseStartedMS < kReleaseControlTimeoutMs) return;
    c.ControlReleaseUncertain = true;
    scr_ClientReleaseControlFinish(g, false);
}

void clientOnReleaseControlResult(Game& g, int socket, const uint8_t* data, size_t size) {
    obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    ReleaseControlResult result;
    if (socket < 0 || socket != s.ClientSocket || !c.ControlReleasePending ||
        !releaseControlResultRead(data, size, result))
        return;
    const uint32_t high = result.high, low = result.low, round = result.round,
                   accepted = result.accepted;
    // An answer for another campaign or round leaves the current request pending.
    if (high != c.ControlReleaseHigh || low != c.ControlReleaseLow ||
        round != uint32_t(c.ControlReleaseTurn))
        return;
    c.ControlReleaseUncertain = false;
    scr_ClientReleaseControlFinish(g, accepted == 1);
}
