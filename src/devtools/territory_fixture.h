// The territory-conquest fixture: a whole 10 x 10 position read from one line of JSON and
// checked as a checkpoint is before anything of it is used.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/order_row.h"

struct Game;
struct RuleTables;

inline constexpr const char* kTerritoryFixtureName = "TerritoryConquest10x10.json";
inline constexpr int kTerritoryStars = 800;
inline constexpr int kTerritoryRound = 21;
inline constexpr double kTerritoryMaxCoordinate = 12800;

struct TerritoryPlayer {
    std::string name;
    int race = 0, credits = 0, era = 1, scrap = 0, owed = 0;
    int palette = 0, trim = 0, highlight = 0, home = 0;
    std::vector<uint8_t> knowledge;  // per star: 1 known, 2 routes known, 4 current intel
    std::vector<OrderRow> orders;
};

struct TerritoryStar {
    int id = 0, owner = 0, income = 0, unitOwner = 0;
    double x = 0, y = 0;
    std::vector<int> ships;
    std::vector<bool> structures;
    std::vector<int> links;
};

struct TerritoryScenario {
    int64_t seed = 0, randomSeed = 0;
    std::string metadata;
    std::vector<TerritoryPlayer> players;
    std::vector<TerritoryStar> stars;
    std::vector<int> turnOrder;
    int deckPosition = 52;
    std::array<int, 52> deck{};
};

// Parses and checks the fixture's one line against the rule tables; nothing when any rule of
// the fixture fails (the reason in `why` when given).
std::optional<TerritoryScenario> territoryScenarioParse(std::string_view line,
                                                        const RuleTables& rules,
                                                        std::string* why = nullptr);
// The fixture file of the data folder, read and checked; nothing when missing or invalid.
std::optional<TerritoryScenario> scr_TerritoryScenarioRead(Game& g);
