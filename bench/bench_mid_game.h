// The mid-game screen of the largest galaxy shared by the screen benchmarks: the program's
// start-up, a 10 x 10 campaign of 50 seats in play and seat 1's snapshot applied.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/application.h"
#include "bench_campaign.h"
#include "client/snapshot_apply.h"
#include "game.h"
#include "host/snapshot_writer.h"
#include "sim/intel.h"
#include "sim/round_stores.h"

// The host's side: the campaign in play with every star owned and garrisoned, and seat 1's
// snapshot of it; empty when the galaxy could not be made.
inline std::vector<uint8_t> midGameSnapshot(Game& g, const std::string& saveRoot) {
    if (!benchCampaign10x10(g, saveRoot, 1, 4242)) return {};
    obj_ServerController& s = g.ServerController;
    obj_WorldState& w = g.WorldState;
    for (int star = 0; star < w.StarCount; ++star) {
        const int owner = star % std::max(1, w.PlayerCount) + 1;
        w.StarOwnerAR[size_t(star)] = owner;
        w.StarUnitsAR[size_t(star)] += 2;
        w.StarUnitOwnerAR[size_t(star)] = owner;
    }
    for (int p = w.PlayerCount; p < 50; ++p) {
        w.PlayerRaceIDAR[size_t(p)] = 1;
        w.PlayerNameAR[size_t(p)] = "Seat " + std::to_string(p + 1);
    }
    w.PlayerCount = std::max(w.PlayerCount, 50);
    roundStoresSize(s, w.PlayerCount);
    playerIntelEnsureSize(g);
    s.SessionPhase = 1;
    s.NetworkMode = 1;
    if (w.TurnNumber < 1) w.TurnNumber = 1;
    s.TurnOrderCount = w.PlayerCount;
    for (int p = 0; p < w.PlayerCount; ++p) s.PlayerTurnOrderAR[size_t(p)] = p + 1;
    scr_UpdatePlayerIntel(g).run();
    return std::move(scr_NetworkSnapshot(g, 1).run().bytes());
}

// The client's side: the snapshot applied, seen from a connected player's window past the
// title.
inline bool enterMidGame(Game& g, const std::vector<uint8_t>& snapshot) {
    if (snapshot.empty() || !scr_NetworkApplySnapshot(g, snapshot.data(), snapshot.size()))
        return false;
    obj_ServerController& s = g.ServerController;
    g.global.StartupPresentationPhase = 2;
    s.NetworkMode = 2;
    s.ClientRegistrationConfirmed = true;
    s.HostAddress = "192.168.1.20";
    g.ClientController.OrderStatus = "Round 3: plan your moves and purchases.";
    return g.ClientController.SessionPhase == 1 && g.ClientController.LocalPlayerID > 0;
}

// Both in one Game, as a hosting player's window holds them.
inline bool setUpMidGame(Game& g, const std::string& saveRoot) {
    scr_ApplicationCreate(g);
    return enterMidGame(g, midGameSnapshot(g, saveRoot));
}
