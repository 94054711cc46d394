/*
 * Joins the updater's texts into one string and hands it, with an action number, to the native
 * extension. At the root title menu the per-frame step sends action 0, then watches the
 * extension's state and sends action 2 on reading state 2. Two flags on the input controller keep
 * later frames from sending either again.
 */
#include "ui/updater_bridge.h"

#include <string_view>

#include "accounts/native_extension.h"
#include "game.h"
#include "text/text.h"

namespace {

// The joined string carries no keys, just the texts in this order, so inserting or moving an entry
// shifts the lines after it.
constexpr std::string_view kCatalogue[] = {
    "Game Updates",
    "Update available:",
    "Download",
    "Later",
    "Downloading update...",
    "You have the latest Android version.",
    "Could not verify or download the update. Please try again.",
    "OK",
    "The update is ready. Android will ask you to confirm installation.",
    "Install",
    "Allow updates from this app in Android Settings, then return and choose Check for Updates "
    "again.",
    "Server compatibility:",
    "Updating may change which server versions you can join.",
};

bool rootTitleMenuShows(const Game& g) {
    const auto& t = g.global;
    return t.StartupPresentationPhase == 1 && t.StartupTitleMenuOpen && !t.StartupTitlePlayOpen &&
           !t.StartupTitleOptionsOpen;
}

}  // namespace

std::string scr_AndroidUpdateCatalog(const Game& g) {
    std::string out;
    for (std::string_view key : kCatalogue) {
        if (!out.empty()) out += '\n';
        out += scr_Text(g, key);
    }
    return out;
}

void androidUpdateAction(Game& g, int action) {
    if (NativeExtension* n = g.ServerController.Native)
        n->qv_update_action(action, scr_AndroidUpdateCatalog(g));
}

void scr_AndroidUpdaterStep(Game& g) {
    if (!rootTitleMenuShows(g)) return;
    obj_InputController& in = g.InputController;
    // Marked even when there is no native extension.
    if (!in.AndroidUpdateChecked) {
        in.AndroidUpdateChecked = true;
        androidUpdateAction(g, 0);
    }
    NativeExtension* n = g.ServerController.Native;
    if (!in.AndroidUpdatePrompted && n != nullptr && n->qv_update_state() == 2) {
        in.AndroidUpdatePrompted = true;
        androidUpdateAction(g, 2);
    }
}
