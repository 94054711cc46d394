/*
 * Opens a briefing in the reader on the first turn of a seated player's campaign, once per
 * campaign and seat. The check filters on game state, then on open dialogs, then on a key
 * remembered in the UI controller, and only then reads the settings file. When the reader later
 * builds its rows for this kind, the page builder supplies the title and paragraphs.
 */
#include "screens/reader/galaxy_welcome.h"

#include "game.h"
#include "host/galaxy_startup.h"
#include "platform/ini.h"
#include "screens/reader/reader_content.h"
#include "text/text.h"

namespace {

constexpr int kReaderGalaxyWelcome = 13;

// Each entry is passed to scr_Text as its lookup key and becomes one reader row, in this order.
// Rewording an entry therefore changes the key too.
const char* const kBriefing[] = {
    "The home government's expeditions have spread far beyond its reach. Some have fallen "
    "silent, and you may yet meet our own people serving another command.",
    "This expedition is now yours to command: its home star, its fleets and its resources. You "
    "have the authority to settle, to build defences and to fight.",
    "You were chosen because the home government cannot direct this effort from afar. It "
    "expects your own judgment.",
    "Reports will be incomplete. Plans will be tested.",
    "Should your command fail, remember that the home government has quorvanes of its own.",
    "From this moment, command is yours.",
};

}  // namespace

std::string galaxyWelcomeKey(const Game& g) {
    const obj_ClientController& c = g.ClientController;
    return std::to_string(c.CampaignIDHigh) + "-" + std::to_string(c.CampaignIDLow) + "-" +
           std::to_string(c.LocalPlayerID);
}

bool scr_GalaxyWelcomeCheck(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    if (c.SessionPhase != 1 || c.LocalPlayerID <= 0 || c.TurnNumber != 1) return false;
    // Nothing is recorded while another dialog has the window, so the check comes back.
    if (scr_GalaxyStartupActive(g) || ui.TutorialOpen || ui.ReaderKind != 0 || c.AccountLoginOpen ||
        c.TextEntryOpen)
        return false;
    const std::string key = galaxyWelcomeKey(g);
    if (key == ui.GalaxyWelcomeCheckedKey) return false;
    // Remembered before the file is read, whatever the answer, so the per-frame check opens the
    // settings once per seat rather than every frame. A different campaign or seat gives a new key
    // and a new read.
    ui.GalaxyWelcomeCheckedKey = key;
    IniFile ini;
    FileSystem& fs = g.platform.files();
    ini.open(fs, g.platform.settingsPath("HalvexSettings.ini"));
    // A missing entry reads as 0, meaning not yet seen; any other value suppresses the welcome.
    const double seen = ini.readReal("GalaxyWelcome", key, 0);
    ini.close(fs);
    if (seen != 0) return false;
    // This function only reads the seen mark; the key is kept here to identify the welcome that is
    // now open.
    ui.GalaxyWelcomeKey = key;
    readerOpen(ui, kReaderGalaxyWelcome);
    ui.ReaderScroll = 0;
    ui.ReaderBlockRelease = true;
    return true;
}

void readerGalaxyWelcome(Game& g) {
    g.UIController.ReaderTitle = scr_Text(g, "Command authorization");
    for (const char* key : kBriefing) scr_ReaderAdd(g, std::string(scr_Text(g, key)));
}
