#include "host/session_verbs.h"

#include "accounts/native_extension.h"
#include "client/order_draft.h"
#include "game.h"
#include "host/network_lifecycle.h"
#include "text/text.h"

namespace {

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

}  // namespace

bool sessionVerbCommand(Game& g, const std::string& verb, double) {
    if (verb == "CloseGame") {
        closeGame(g);
        return true;
    }
    return false;
}
