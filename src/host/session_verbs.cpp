#include "host/session_verbs.h"

#include "accounts/native_extension.h"
#include "accounts/shared_auth_session.h"
#include "client/order_draft.h"
#include "core/seams.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "host/server_work.h"
#include "host/session_commands.h"
#include "storage/master_checkpoint_format.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/seat_files.h"
#include "text/text.h"

namespace {

// The host, join and directory-destination screens' verbs and the lobby options: the session
// command of the same name owns the outcome and its status text.
constexpr std::string_view kForwarded[] = {"ToggleNPCs",
                                           "CycleTurnTimeLimit",
                                           "CycleOpponentVisibility",
                                           "CycleGalaxySize",
                                           "SelectRecentHost1",
                                           "SelectRecentHost2",
                                           "SelectRecentHost3",
                                           "PrepareHostNetwork",
                                           "ToggleHostUPnP",
                                           "DiscoverHostUPnP",
                                           "StartPrivateDirectory",
                                           "HostConnectionContinue",
                                           "HostConnectionCancel",
                                           "HostNew",
                                           "HostLoad",
                                           "HostActionCancel",
                                           "RetryJoin",
                                           "RetryHostPort",
                                           "JoinKeswyn",
                                           "JoinNew",
                                           "JoinModeCancel",
                                           "DirectoryKeswyn",
                                           "DirectoryThisPC",
                                           "DirectoryManual",
                                           "DirectoryDestinationCancel",
                                           "DirectoryBack",
                                           "OpenTestTools",
                                           "TestToolsCancel",
                                           "TestOffline",
                                           "TestHostLAN",
                                           "TestHostInternet",
                                           "TestJoinLocal",
                                           "TestJoinLAN",
                                           "OpenNetworkDiagnostics",
                                           "RefreshNetworkDiagnostics",
                                           "CheckHostPort",
                                           "NetworkDiagnosticsBack",
                                           "OpenAccountLoginPreview"};

struct ChooserVerb {
    std::string_view verb, action;
};
constexpr ChooserVerb kChooser[] = {{"CampaignPrevious", "Previous"},
                                    {"CampaignNext", "Next"},
                                    {"CampaignSelectRow", "Select"},
                                    {"CampaignLoad", "Load"},
                                    {"CampaignCancel", "Cancel"}};

// A seat's unsent draft is saved before the application goes; a failed save keeps it open.
bool draftSavedOrNotNeeded(Game& g) {
    obj_ClientController& c = g.ClientController;
    if (c.LocalPlayerID <= 0 || c.CampaignIDHigh <= 0 || c.SubmittedTurn) return true;
    if (scr_ClientSaveDraft(g)) return true;
    c.OrderStatus = std::string(scr_Text(g, "Could not save your draft. The game remains open."));
    return false;
}

void closeGame(Game& g) {
    obj_ServerController& s = g.ServerController;
    if (!draftSavedOrNotNeeded(g)) return;
    s.AndroidPushShuttingDown = true;
    scr_NetworkClose(g, false);
    if (s.Native->qv_android_close() == 1) {
        g.quitRequested = true;
        return;
    }
    s.AndroidPushShuttingDown = false;
    s.Native->qv_push_clear();
    g.ClientController.OrderStatus =
        std::string(scr_Text(g, "Could not close the app. Your saved data is safe."));
}

// "Return to Main Menu": the draft, a hosted campaign's resume point and the sign-in are kept,
// then the application starts again once this command has finished.
void restartGame(Game& g) {
    const obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    // The victory screen has no draft left to lose.
    if (!c.VictoryOpen && !draftSavedOrNotNeeded(g)) return;
    // A running job is part-way through the world and writes its own checkpoints when it ends;
    // a checkpoint taken now would store the world half-changed.
    if (s.NetworkMode == 1 && s.SessionPhase > 0 && s.CampaignIDHigh != 0 &&
        !scr_ServerWorldBusy(g)) {
        (void)scr_SaveMaster(g, kMasterBeginningState).run();
        (void)scr_SavePlayerLogs(g).run();
    }
    sharedAuthRestartHandOver(g);
    scr_NetworkClose(g, false);
    seamRun(c.Seams.RestartGame, g);
}

}  // namespace

bool sessionVerbCommand(Game& g, const std::string& verb, double value) {
    if (verb == "CloseGame") {
        closeGame(g);
        return true;
    }
    if (verb == "RestartGame") {
        restartGame(g);
        return true;
    }
    if (verb == "StartGame" || verb == "StartBlocked") {
        scr_NetworkCommand(g, "Start");
        return true;
    }
    for (std::string_view f : kForwarded) {
        if (verb != f) continue;
        scr_NetworkCommand(g, verb);
        return true;
    }
    for (const ChooserVerb& c : kChooser) {
        if (verb != c.verb) continue;
        // Only a row press names a row; a value that is no whole row picks none.
        const bool row = verb == "CampaignSelectRow";
        const int at = row && value >= 0 && value < 1e6 ? int(value) : -1;
        (void)scr_SaveCampaignSelection(g, std::string(c.action), at);
        return true;
    }
    return false;
}
