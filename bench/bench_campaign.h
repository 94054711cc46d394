// The largest campaign the benchmarks measure: a generated 10 x 10 galaxy (800 stars) set up
// by the new campaign setup from a lobby of `humans` connected seats.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "game.h"
#include "host/galaxy_generate.h"
#include "host/new_campaign.h"
#include "host/server_work.h"
#include "platform/test_platform.h"
#include "sim/rule_tables.h"
#include "sim/world_state.h"
#include "text/text.h"

// Start-up as the program does it, then a 10 x 10 lobby of `humans` connected seats.
inline void benchLobby10x10(Game& g, const std::string& saveRoot, int humans) {
    scr_LanguageInit(g);
    worldStateCreate(g);
    scr_InitShipLibrary(g, g.ClientController);
    scr_InitStructureLibrary(g, g.ClientController);
    scr_ServerWorkRegisterAll(g);
    obj_ServerController& s = g.ServerController;
    s.SaveRoot = saveRoot;
    s.GameSectorWidth = s.GameSectorHeight = 10;
    s.GameSectorCount = 100;
    s.NetworkSeatCapacity = 50;
    for (int seat = 0; seat < humans; ++seat) {
        s.ConnectedAR[size_t(seat)] = true;
        s.PlayerIdentityKindAR[size_t(seat)] = 1;
        s.PlayerNameAR[size_t(seat)] = seat == 0 ? "Host" : "Seat " + std::to_string(seat + 1);
    }
    s.RosterPlayerCount = humans;
}

// The lobby and a committed galaxy; false if either generation or the setup fails.
inline bool benchCampaign10x10(Game& g, const std::string& saveRoot, int humans, int seed) {
    benchLobby10x10(g, saveRoot, humans);
    std::optional<GalaxyAttempt> made = scr_GalaxyGenerate(g, 10, seed);
    if (!made) return false;
    GalaxyStartupState& startup = g.global.GalaxyStartup;
    startup.active = true;
    startup.committing = true;
    startup.seed = seed;
    startup.topology = std::make_shared<GalaxyAttempt>(std::move(*made));
    const bool ok = scr_NetworkGenerate(g).run();
    startup = GalaxyStartupState{};
    return ok;
}
