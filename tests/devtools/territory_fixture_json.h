// A valid territory fixture as JSON, for the tests that parse one and the ones that load it.
#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "sim/rule_tables.h"

// A valid fixture: two players, 800 stars on a chain of routes, nothing owned.
inline nlohmann::json validFixture(const RuleTables& rules) {
    nlohmann::json players = nlohmann::json::array();
    for (int p = 0; p < 2; ++p) {
        // A home is a star counted from 0, while a star's owner is a player counted from 1, with 0
        // for nobody: player 0 has home 0, and star 0 has owner 1. Knowledge needs one entry for
        // each star.
        players.push_back({{"name", p == 0 ? "Human" : "NPC"},
                           {"race", p == 0 ? rules.RaceIDAR[0] : 999},
                           {"credits", 30},
                           {"era", 1},
                           {"scrap", 0},
                           {"owed", 0},
                           {"palette", p + 1},
                           {"trim", 0},
                           {"highlight", 0},
                           {"home", p},
                           {"knowledge", nlohmann::json(std::vector<int>(800, p == 0 ? 7 : 1))},
                           {"orders", nlohmann::json::array()}});
    }
    nlohmann::json stars = nlohmann::json::array();
    for (int s = 0; s < 800; ++s) {
        nlohmann::json links = nlohmann::json::array();
        // Links are star positions counted from 0, though ids start at 1. Each route is entered
        // from both ends: star 0 links to 1, and star 1 to 0 and 2.
        if (s > 0) links.push_back(s - 1);
        if (s < 799) links.push_back(s + 1);
        // Stars lie in rows of 40. Star 41 gets x = 1 * 300.5 and y = 1 * 600, as 41 / 40 is a
        // whole-number division.
        stars.push_back(
            {{"id", s + 1},
             {"owner", s < 2 ? s + 1 : 0},
             {"x", (s % 40) * 300.5},
             {"y", (s / 40) * 600},
             {"income", 1},
             {"unit_owner", 0},
             {"ships", nlohmann::json(std::vector<int>(size_t(rules.ShipTypeCount), 0))},
             {"structures", nlohmann::json(std::vector<int>(size_t(rules.StructureTypeCount), 0))},
             {"links", links}});
    }
    // Position 52 is valid without a "deck" entry; an earlier position needs the 52 ranks.
    return {{"version", 1},      {"size", 10},         {"round", 21},        {"seed", 42},
            {"metadata", "m"},   {"random_seed", 7},   {"players", players}, {"stars", stars},
            {"turn_order", {1}}, {"deck_position", 52}};
}
