// A world for the battle tests: players by race and era, one star to fight at, the attacking
// fleet in CombatIncomingAR, and stacked decks handed out one per shuffle.
#pragma once
#include <array>
#include <deque>
#include <initializer_list>
#include <memory>

#include "game.h"
#include "sim/combat_deck.h"
#include "sim/world_state.h"
#include "test_support.h"

// Ship rows (id = row + 1) and structure rows the tests name.
namespace rows {
constexpr int SC1 = 0, DR1 = 1, FR1 = 2, CS1 = 3, SC2 = 4, DR2 = 5, FR2 = 6, SC3 = 8, DR3 = 9,
              FR3 = 10, SC4 = 13, DR4 = 14, SC5 = 18, BAT = 21;
constexpr int SY = 0, WP = 1, DP = 2, AB = 3, LP = 4, BS = 6, SB = 8;
}  // namespace rows

// A full deck that starts with `prefix`; the rest of the 52 cards follow in rank order.
inline std::array<int, kCombatDeckSize> deckStarting(std::initializer_list<int> prefix) {
    int left[14] = {0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    std::array<int, kCombatDeckSize> deck{};
    size_t i = 0;
    for (int r : prefix) {
        if (i == deck.size() || r < 1 || r > 13) break;
        deck[i++] = r;
        --left[r];
    }
    for (int r = 1; r <= 13; ++r)
        while (left[r]-- > 0 && i < deck.size()) deck[i++] = r;
    return deck;
}

struct BattleWorld {
    TestPlatform platform;
    Game g{platform};
    obj_WorldState& w = g.WorldState;
    obj_SimulationController& sc = g.SimulationController;
    // Each shuffle takes the front deck; once they are used up the generator shuffles.
    std::deque<std::array<int, kCombatDeckSize>> decks;
    int shuffles = 0;

    explicit BattleWorld(int stars = 3) {
        worldStateCreate(g);
        worldSetStarCount(w, stars);
        sc.CombatIncomingAR.resize(stars, w.ShipTypeCount, 0);
        g.platform.random.setSeed(20260101);
        sc.CombatShuffleHook = [this](std::array<int, kCombatDeckSize>& deck) {
            ++shuffles;
            if (decks.empty()) {
                deck[0] = 0;  // not a full deck: the generator shuffles
                return;
            }
            deck = decks.front();
            decks.pop_front();
        };
    }

    int addPlayer(int race, int era = 1) {
        const int p = ++w.PlayerCount;
        w.PlayerRaceIDAR[size_t(p - 1)] = race;
        w.PlayerEraAR[size_t(p - 1)] = era;
        g.ServerController.PlayerIdentityKindAR[size_t(p - 1)] = 1;
        return p;
    }
    void own(int star, int player) { w.StarOwnerAR[size_t(star)] = player; }
    void ships(int star, int row, int n) { w.StarShipCountAR(star, row) += n; }
    void incoming(int star, int row, int n) { sc.CombatIncomingAR(star, row) += n; }
    void structure(int star, int row, bool standing = true) {
        w.StarStructureAR(star, row) = standing;
    }
    void stack(std::initializer_list<int> prefix) { decks.push_back(deckStarting(prefix)); }
    // A deck whose first card misses at any combat value below 10.
    void stackMiss() { stack({10}); }
};
