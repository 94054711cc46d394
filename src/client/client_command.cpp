/*
 * Takes the commands sent to the client as verbs with up to two numbers and decides whether each
 * may run now and who handles it. A verb passes a row of gates in fixed order: startup, victory,
 * help, tutorial, a host without a seat, control release, then submitted orders. Each gate lets
 * through the verbs that can end its own state, so moving one can lock the player in. What remains
 * goes to the camera, the combat groups, the draft and directory handlers or, last, the owners
 * registered in the seams; the table then tells whether the draft is saved.
 */
#include "client/client_command.h"

#include <algorithm>
#include <array>
#include <string>

#include "client/camera_controller.h"
#include "client/client_panels.h"
#include "client/combat_groups.h"
#include "client/control_release.h"
#include "client/directory_client.h"
#include "client/draft_verbs.h"
#include "client/order_draft.h"
#include "game.h"
#include "net/host_address.h"
#include "platform/ini.h"

namespace {

// The tail flag counts only for verbs that reach the end of the dispatcher. A verb handled at a
// gate returns earlier and saves no draft there, whatever its entry says.
struct VerbEntry {
    std::string_view verb;
    bool tail;
};

// Every verb the dispatcher handles and whether the draft save follows its case. Verbs whose
// cases live in other layers reach them through the client's VerbCase seam.
constexpr VerbEntry kVerbs[] = {
    {"PrivatePairOpen", false},
    {"PrivatePairClose", false},
    {"PrivatePairNext", false},
    {"PrivatePairIssue", false},
    {"PrivateRecoveryIssue", false},
    {"ApprovePrivateSeat", false},
    {"DeclinePrivateSeat", false},
    {"VictoryFinalReport", false},
    {"GalaxyOptionsHelp", false},
    {"CloseGalaxyOptionsHelp", false},
    {"TutorialSetDismissMode", false},
    {"TutorialConfirm", false},
    {"TutorialDismiss", false},
    {"TutorialDisable", false},
    {"SubmitTurn", false},
    {"UndoSubmission", false},
    {"VictoryMainMenu", true},
    {"Test", true},
    // Settings, title and account.
    {"TextSize", false},
    {"MenuSize", false},
    {"MenuControlPage", false},
    {"AccountMenu", false},
    {"DismissTitle", false},
    {"AndroidUpdate", false},
    {"TitleOptions", false},
    {"TitleOptionsBack", false},
    {"TitleToggleTutorials", false},
    {"TitleNotificationSettings", false},
    {"AndroidPushSettings", false},
    {"NotificationPreferred", false},
    {"NotificationAdditional", false},
    {"NotificationSave", false},
    {"NotificationRefresh", false},
    {"NotificationSettingsBack", false},
    {"TitlePlay", false},
    {"TitlePlayBack", false},
    {"TitleResumeLocal", false},
    {"TitleJoinNewGame", false},
    {"TitleCreateNewGame", false},
    {"TitleCreateServerOnly", false},
    {"TitleOpenTestTools", false},
    {"TextCase", true},
    {"TextSymbols", true},
    {"TextKey", true},
    {"TextBackspace", true},
    {"TextConfirm", true},
    {"TextCancel", true},
    {"AccountLoginPreviewPassword", true},
    {"AccountLoginUsername", true},
    {"AccountLoginPassword", true},
    {"AccountLoginCase", true},
    {"AccountLoginSymbols", true},
    {"AccountLoginKey", true},
    {"AccountLoginBack", true},
    {"AccountLoginToggleField", true},
    {"AccountLoginSubmit", true},
    {"AccountLoginRememberToggle", true},
    {"AccountLoginForget", true},
    {"AccountLoginCancel", true},
    // Session, campaign and galaxy options.
    {"RestartGame", true},
    {"CloseGame", true},
    {"ToggleNPCs", true},
    {"CycleTurnTimeLimit", true},
    {"CycleOpponentVisibility", true},
    {"CycleGalaxySize", true},
    {"DirectoryGalaxySize", true},
    {"StartGame", true},
    {"StartBlocked", true},
    {"SelectRecentHost1", true},
    {"SelectRecentHost2", true},
    {"SelectRecentHost3", true},
    {"PrepareHostNetwork", true},
    {"ToggleHostUPnP", true},
    {"DiscoverHostUPnP", true},
    {"StartPrivateDirectory", true},
    {"HostConnectionContinue", true},
    {"HostConnectionCancel", true},
    {"HostNew", true},
    {"HostLoad", true},
    {"HostActionCancel", true},
    {"RetryJoin", true},
    {"RetryHostPort", true},
    {"JoinKeswyn", true},
    {"JoinNew", true},
    {"JoinModeCancel", true},
    {"DirectoryKeswyn", true},
    {"DirectoryThisPC", true},
    {"DirectoryManual", true},
    {"DirectoryDestinationCancel", true},
    {"DirectoryBack", true},
    {"CampaignPrevious", true},
    {"CampaignNext", true},
    {"CampaignSelectRow", true},
    {"CampaignLoad", true},
    {"CampaignCancel", true},
    // The development test tools and the connection diagnostics.
    {"OpenTestTools", true},
    {"TestToolsCancel", true},
    {"TestOffline", true},
    {"TestHostLAN", true},
    {"TestHostInternet", true},
    {"TestJoinLocal", true},
    {"TestJoinLAN", true},
    {"OpenNetworkDiagnostics", true},
    {"RefreshNetworkDiagnostics", true},
    {"CheckHostPort", true},
    {"NetworkDiagnosticsBack", true},
    {"OpenAccountLoginPreview", true},
    // Lobby identity.
    {"RaceRandom", false},
    {"LobbySwapArt", false},
    {"LobbyChooseRace", false},
    {"LobbyCycleRace", false},
    {"OpenColorSelect", false},
    {"ColorChoose", false},
    {"ColorApply", false},
    {"ColorCancel", false},
    {"ToggleLobbyReady", false},
    // Replays and cheats.
    {"ReplaySoundToggle", false},
    {"WatchRound", false},
    {"TurnReplayClose", false},
    {"TurnReplayPause", false},
    {"TurnReplaySlower", false},
    {"TurnReplayFaster", false},
    {"TurnReplayNext", false},
    {"TurnReplayRestart", false},
    {"WatchCombat", false},
    {"ReplayClose", false},
    {"ReplayPause", false},
    {"ReplaySlower", false},
    {"ReplayFaster", false},
    {"ReplayRestart", false},
    {"ToggleCheats", false},
    {"CloseCheats", false},
    {"CheatResources", false},
    {"CheatMapReveal", false},
    {"CheatPaths", false},
    {"CheatScenarios", false},
    {"ChooseTestScenario", false},
    {"LoadTestScenario", false},
    {"TestScenarioBack", false},
    // The camera and the withdrawal.
    {"Pan", true},
    {"Reset", true},
    {"ZoomIn", true},
    {"ZoomOut", true},
    {"WithdrawControl", false},
    {"ConfirmWithdrawControl", false},
    {"CancelWithdrawControl", false},
    // Drafting, purchases, stars and routes.
    {"BeginMove", true},
    {"BeginCombat", true},
    {"ChooseMoveShip", true},
    {"AdjustMoveQuantity", true},
    {"SetMoveQuantityAll", true},
    {"ConfirmMoveFleet", true},
    {"CancelDraft", true},
    {"PurchaseUnit", true},
    {"CyclePurchaseCategory", true},
    {"TogglePurchasePayment", true},
    {"ChoosePurchaseShip", true},
    {"AdjustPurchaseShip", true},
    {"CommitPurchaseShip", true},
    {"ChoosePurchaseStructure", true},
    {"PurchaseEra", true},
    {"SubmitShipDesign", true},
    {"BeginManualRoute", false},
    {"CommitManualRoute", false},
    {"SelectStar", true},
    // The orders report and the turn log.
    {"OpenOrdersReport", false},
    {"SelectDraftOrder", false},
    {"ReportRemoveOrder", false},
    {"ReportCycleRoute", false},
    {"AcknowledgeGalaxyWelcome", false},
    {"ToggleOrders", true},
    {"RemoveOrder", true},
    {"CycleRoute", true},
    {"ReviewOrder", true},
    {"MoveListSelection", true},
    {"SelectListRow", true},
    {"ToggleTurnLog", true},
    {"PreviousTurnLog", true},
    {"NextTurnLog", true},
    {"OpenLogDetail", true},
    {"OpenCombatLog", true},
    {"CloseLogDetail", true},
    // Combat groups.
    {"SelectCombatGroup", false},
    {"MergeCombatOrders", false},
    // The directory.
    {"DirectoryRecent", true},
    {"PrivatePairJoin", true},
    {"DirectoryRefresh", true},
    {"DirectoryPage", true},
    {"DirectoryResumeRow", true},
    {"DirectoryPendingRow", true},
    {"DirectoryOtherRow", true},
    {"DirectoryJoinRow", true},
    {"DirectoryCreate", true},
    {"DirectoryTime", true},
    {"DirectoryNPC", true},
    {"DirectoryVisibility", true},
    {"DirectoryWaitDays", true},
    {"DirectoryAllowShort", true},
    {"DirectoryAllowSoloNPC", true},
    {"DirectoryAutoStart", true},
    {"DirectoryAutoStartMinHumans", true},
    {"DirectoryReady", true},
    {"DirectoryLeave", true},
    {"DirectoryStart", true},
    {"DirectoryPlayWithNPCs", true},
    {"DirectoryEraseLobby", true},
};

template <size_t N>
bool oneOf(std::string_view verb, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), verb) != list.end();
}

// Let through after a victory only while the final report is open: reading the log, watching
// replays and moving the map.
constexpr std::array<std::string_view, 8> kVictoryReportVerbs{
    "PreviousTurnLog", "NextTurnLog", "OpenCombatLog", "WatchRound",
    "WatchCombat",     "Pan",         "ZoomIn",        "ZoomOut"};
// The sound toggle is listed here only; the victory gate names it separately for a turn replay.
constexpr std::array<std::string_view, 6> kReplayControlVerbs{"ReplayClose",   "ReplayPause",
                                                              "ReplaySlower",  "ReplayFaster",
                                                              "ReplayRestart", "ReplaySoundToggle"};
constexpr std::array<std::string_view, 6> kTurnReplayControlVerbs{
    "TurnReplayClose",  "TurnReplayPause", "TurnReplaySlower",
    "TurnReplayFaster", "TurnReplayNext",  "TurnReplayRestart"};
// What a host that plays no seat may still do in a running game: look around, restart or close.
constexpr std::array<std::string_view, 7> kSeatlessHostVerbs{
    "ZoomIn", "ZoomOut", "Reset", "Pan", "RestartGame", "CloseGame", "SelectStar"};
// Verbs that change the draft, refused outside a running game and once orders are submitted or on
// their way. "CancelDraft" is listed but exempted where the list is used.
constexpr std::array<std::string_view, 18> kDraftingVerbs{
    "BeginMove",          "BeginCombat",        "ChooseMoveShip",        "ConfirmMoveFleet",
    "CancelDraft",        "AdjustMoveQuantity", "SetMoveQuantityAll",    "PurchaseUnit",
    "PurchaseEra",        "SubmitShipDesign",   "CyclePurchaseCategory", "ChoosePurchaseShip",
    "AdjustPurchaseShip", "CommitPurchaseShip", "TogglePurchasePayment", "ChoosePurchaseStructure",
    "CycleRoute",         "RemoveOrder"};
constexpr std::array<std::string_view, 4> kCameraVerbs{"Pan", "Reset", "ZoomIn", "ZoomOut"};

// Hands a verb whose case lives in a higher layer to its owner; nothing when none takes it.
void forward(Game& g, std::string_view command, double x, double) {
    // Owners are asked in the order they were registered, and the first to return true ends the
    // search. They receive only the first number; the second is not passed on.
    const std::string verb(command);
    for (const ClientVerbOwner& owner : g.ClientController.Seams.VerbOwners)
        if (owner && owner(g, verb, x)) return;
}

// Closes the tutorial pop-up, records its topic as seen, and opens the topic waiting behind
// the introduction when only this pop-up was dismissed.
void tutorialClose(Game& g, bool disable) {
    obj_UIController& ui = g.UIController;
    // Copied out because the fields are cleared below, before the waiting topic is opened from
    // these values.
    const int pendingId = ui.TutorialPendingTopicID;
    const std::string pendingTitle = ui.TutorialPendingTitle;
    const std::string pendingBody = ui.TutorialPendingBody;
    if (disable) ui.TutorialsEnabled = false;
    // Topic n uses bit n - 1: topic 5 adds 16 to the mask. An ID outside 1 to 30 marks nothing,
    // which also keeps the shift in range.
    if (ui.TutorialTopicID >= 1 && ui.TutorialTopicID <= 30)
        ui.TutorialSeenMask |= int64_t(1) << (ui.TutorialTopicID - 1);
    IniFile ini;
    FileSystem& fs = g.platform.files();
    // A settings file that is there but cannot be read is left as it is: saving the empty
    // document over it would lose every other setting.
    if (ini.open(fs, g.platform.settingsPath("HalvexSettings.ini"))) {
        ini.writeReal("Tutorials", "Enabled", ui.TutorialsEnabled ? 1 : 0);
        // The mask is stored as a real number. The highest bit set here is bit 29, far below the
        // 53 bits a double holds exactly.
        ini.writeReal("Tutorials", "SeenMask", double(ui.TutorialSeenMask));
        (void)ini.close(fs);
    }
    // The pop-up state is cleared before the seam is called, so the topic it opens is not wiped by
    // this cleanup.
    ui.TutorialOpen = false;
    ui.TutorialTopicID = 0;
    ui.TutorialPendingTopicID = 0;
    ui.TutorialPendingTitle.clear();
    ui.TutorialPendingBody.clear();
    // A pending ID of 0 means nothing waits, and 1 is not reopened either. Disabling tutorials
    // drops the waiting topic.
    if (!disable && pendingId > 1 && g.ClientController.Seams.TutorialOpen)
        g.ClientController.Seams.TutorialOpen(g, pendingId, pendingTitle, pendingBody);
}

void commonTail(Game& g) {
    const obj_ClientController& c = g.ClientController;
    const int mode = g.ServerController.NetworkMode;
    // Saves only for a joined game (mode 2) or offline planning (mode 4), with a campaign and
    // orders not yet submitted. The check uses the state after the command, so a command that
    // leaves the campaign saves nothing.
    if ((mode == 2 || mode == 4) && c.CampaignIDHigh > 0 && !c.SubmittedTurn)
        scr_ClientSaveDraft(g);
}

}  // namespace

// Compares whole verbs, case included, and walks the table in order, so a new verb needs an entry
// before it can be forwarded.
ClientVerb clientVerbInfo(std::string_view command) {
    for (const VerbEntry& e : kVerbs)
        if (e.verb == command) return {true, e.tail};
    // An unlisted verb is not forwarded to the seam owners, but it is still offered to the draft
    // and directory handlers and still runs the draft save.
    return {false, true};
}

void scr_ClientCommand(Game& g, std::string_view command, double valueX, double valueY) {
    obj_ClientController& c = g.ClientController;
    obj_ServerController& s = g.ServerController;
    obj_UIController& ui = g.UIController;
    // While a galaxy is starting, everything but "CloseGame" is dropped, and before the revision
    // and LastCommand change, so a dropped command leaves no trace.
    if (command != "CloseGame" && c.Seams.GalaxyStartupActive && c.Seams.GalaxyStartupActive(g))
        return;
    // Whatever the command does, the next frame's layout sees it.
    c.ScreenRevision.bump();
    // Keeps the command as it was sent; `verb` may be rewritten further down.
    c.LastCommand = std::string(command);
    std::string_view verb = command;

    // The host's device pairing panel and seat approval.
    if (verb.starts_with("PrivatePair") || verb == "PrivateRecoveryIssue" ||
        verb == "ApprovePrivateSeat" || verb == "DeclinePrivateSeat") {
        // "PrivatePairJoin" shares the prefix but belongs to the directory, so it goes on through
        // the gates. The other pairing verbs are forwarded at once and work even with a victory
        // screen or a tutorial open.
        if (verb != "PrivatePairJoin") {
            forward(g, verb, valueX, valueY);
            return;
        }
    }

    if (c.VictoryOpen) {
        if (verb == "VictoryFinalReport") {
            // The report is shown through the turn log, so both panels open together, and a detail
            // left open is closed. The reader starts at the top.
            clientPanelOpen(c, ClientPanel::VictoryReport);
            clientPanelOpen(c, ClientPanel::TurnLog);
            clientPanelClose(c, ClientPanel::LogDetail);
            readerOpen(ui, 9);
            ui.ReaderScroll = 0;
            return;
        }
        // Renamed before the checks, so that the main-menu button passes as "RestartGame" and is
        // later looked up and handled under that name.
        if (verb == "VictoryMainMenu") verb = "RestartGame";
        // A combat replay opened from the final report keeps its controls.
        const bool replayControl = (g.CombatReplay.Exists && oneOf(verb, kReplayControlVerbs)) ||
                                   (g.TurnReplay.Exists && (oneOf(verb, kTurnReplayControlVerbs) ||
                                                            verb == "ReplaySoundToggle"));
        // After a victory four groups pass: restart, close, the controls of a replay that exists,
        // and the report's verbs while the report is open. For example, "Pan" is dropped until the
        // final report is opened.
        if (verb != "RestartGame" && verb != "CloseGame" && !replayControl &&
            !(c.VictoryReportOpen && oneOf(verb, kVictoryReportVerbs)))
            return;
    } else if (verb == "VictoryFinalReport") {
        // Without a victory there is no report to open, and the verb must not fall through to the
        // owners.
        return;
    }

    if (verb == "GalaxyOptionsHelp") {
        if (ui.GalaxyHelpAvailable) galaxyHelpSet(ui, true);
        return;
    }
    if (verb == "CloseGalaxyOptionsHelp") {
        galaxyHelpSet(ui, false);
        return;
    }
    // Placed after the verb that closes the help; ahead of it, the help could not be dismissed.
    if (ui.GalaxyOptionsHelpOpen && verb != "CloseGame") return;

    if (verb == "TutorialSetDismissMode") {
        // Only records the choice; "TutorialConfirm" reads it below to pick between dismissing and
        // disabling.
        if (ui.TutorialOpen) ui.TutorialDismissAll = valueX != 0;
        return;
    }
    if (verb == "TutorialConfirm")
        verb = ui.TutorialDismissAll ? "TutorialDisable" : "TutorialDismiss";
    if (verb == "TutorialDismiss" || verb == "TutorialDisable") {
        // With no pop-up open the verb ends here without touching the settings file.
        if (ui.TutorialOpen) tutorialClose(g, verb == "TutorialDisable");
        return;
    }
    // The pop-up blocks the commands below until it is dismissed. Its own verbs were dealt with
    // above, so it can be.
    if (ui.TutorialOpen && verb != "CloseGame") return;

    // Applies to a host (mode 1) in a running game whose slot is negative: "SelectStar" goes on,
    // while "SubmitTurn" is dropped because there is no seat to submit for.
    if (s.NetworkMode == 1 && s.SessionPhase == 1 && s.HostPlayerSlot < 0 &&
        !oneOf(verb, kSeatlessHostVerbs))
        return;

    // Handled before the next gate, so that "Confirm" and "Cancel" still arrive while a release is
    // pending or uncertain.
    if (verb == "WithdrawControl" || verb == "ConfirmWithdrawControl" ||
        verb == "CancelWithdrawControl") {
        scr_ClientReleaseControl(g, verb == "WithdrawControl"          ? "Open"
                                    : verb == "ConfirmWithdrawControl" ? "Confirm"
                                                                       : "Cancel");
        return;
    }
    if (c.ControlReleasePending || c.ControlReleaseUncertain) {
        // While the release is pending the player can only move the map or close the program. Once
        // it is merely uncertain, "RestartGame" is allowed too, as a way out.
        const bool passes = verb == "CloseGame" || verb == "Pan" || verb == "ZoomIn" ||
                            verb == "ZoomOut" ||
                            (verb == "RestartGame" && !c.ControlReleasePending);
        if (!passes) return;
    }

    if (verb == "SubmitTurn") {
        // Offline, submitting means reconnecting first, so the request goes to the network command
        // seam. In other modes the orders go straight to the submit seam.
        if (s.NetworkMode == 4) {
            // A host that needs a proven account gets the sign-in first; the dialog's success
            // sends "SubmitTurn" again while the draft is still offline.
            const bool mustProve = s.ClientKeswynAuthentication ||
                                   scr_KeswynGameEndpoint(s.HostAddress, s.KeswynHostAddress);
            if (mustProve && c.Seams.SharedAuthRequireLogin &&
                c.Seams.SharedAuthRequireLogin(g, "ReconnectSubmit"))
                return;
            if (c.Seams.NetworkCommand) c.Seams.NetworkCommand(g, "ReconnectSubmit");
        } else if (c.Seams.NetworkSubmit) {
            c.Seams.NetworkSubmit(g);
        }
        return;
    }
    if (verb == "UndoSubmission") {
        if (c.Seams.NetworkUndoSubmission) c.Seams.NetworkUndoSubmission(g);
        return;
    }

    // Orders still on their way count as submitted, so the draft cannot change between sending and
    // the answer.
    const bool submitted = c.SubmittedTurn || c.SubmissionPending;
    if (verb == "SelectStar") {
        if (c.SessionPhase != 1) return;
        // Stars can still be looked at after submitting. Only a click that would act on an open
        // move menu, target choice or route edit is refused.
        if (submitted &&
            (c.MoveShipMenuOpen || c.ChoosingTarget || c.RouteEditActive || c.RouteEditSelecting))
            return;
    }
    // "CancelDraft" only closes panels and drops drafts, never a queued order, so it always
    // runs: a drawer left open when the turn went in must still close.
    if (oneOf(verb, kDraftingVerbs) && verb != "CancelDraft" && (c.SessionPhase != 1 || submitted))
        return;

    // Looked up after the renames above, so the entry is that of the verb that really runs.
    const ClientVerb info = clientVerbInfo(verb);
    if (oneOf(verb, kCameraVerbs)) {
        scr_CameraCommand(g, verb, valueX, valueY);
    } else if (verb == "SelectCombatGroup") {
        clientSelectCombatGroup(g, int(valueX));
    } else if (verb == "MergeCombatOrders") {
        // Any value other than 0 counts as true.
        scr_MergeCombatOrders(g, valueX != 0);
    } else if (!clientDraftVerb(g, verb, valueX, valueY) && !clientDirectoryVerb(g, verb, valueX) &&
               info.known && verb != "Test") {
        // Last resort, reached when neither the draft nor the directory handler took the verb.
        // "Test" is kept out, so if neither takes it, it does nothing but run the tail.
        forward(g, verb, valueX, valueY);
    }
    // Runs after the handler, so the saved draft includes what the command just changed.
    if (info.tail) commonTail(g);
}
