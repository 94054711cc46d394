// NPC combat intel records as the rules see them: one "NPCINTEL" text line of what an NPC side
// learned of the enemy at the end of a battle, its check, its eligibility for the next round's
// intel, and the recording of a battle's outcome.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct Game;
struct RuleTables;

inline constexpr int kNPCCombatIntelVersion = 1;
inline constexpr size_t kNPCCombatIntelMaxText = 16384;
inline constexpr size_t kNPCCombatIntelMaxDigits = 15;

// Numbers of a record (after the tag), in order.
struct NPCCombatIntelField {
    static constexpr int Version = 0;
    static constexpr int Observer = 1;
    static constexpr int Star = 2;
    static constexpr int Round = 3;
    static constexpr int Sequence = 4;
    static constexpr int Owner = 5;
    static constexpr int OwnerRace = 6;
    static constexpr int Attacker = 7;
    static constexpr int Defender = 8;
    static constexpr int Side = 9;  // 0 the observer attacked, 1 it defended
    static constexpr int ShipTypeCount = 10;
    static constexpr int StructureTypeCount = 11;
    static constexpr int FirstShip = 12;  // per ship type: count, MOV, ATK, DEF, CARD, custom
    static constexpr int PerShip = 6;
    static constexpr int PerStructure = 2;  // per structure type: present, power
};

// Where the k-th number of ship type t, and the j-th of structure type k, sit in a record
// under rule tables of `shipTypes` ship types.
inline int npcCombatIntelShipField(int t, int k) {
    return NPCCombatIntelField::FirstShip + NPCCombatIntelField::PerShip * t + k;
}
inline int npcCombatIntelStructureField(int shipTypes, int k, int j) {
    return NPCCombatIntelField::FirstShip + NPCCombatIntelField::PerShip * shipTypes +
           NPCCombatIntelField::PerStructure * k + j;
}

// How many numbers a record holds under these rule tables.
int npcCombatIntelFieldCount(const RuleTables& rules);

// Checks a record against the rules, the galaxy's counts and the round; on success the numbers
// are in `decoded` (when given). Never reads past the text, never throws.
bool npcCombatIntelParse(const RuleTables& rules, std::string_view text, int playerCount,
                         int starCount, int round, std::vector<int64_t>* decoded);

// The same with g.WorldState's tables; the numbers go to NPCCombatIntelDecodedAR.
bool scr_NPCCombatIntelValidate(Game& g, std::string_view text, int playerCount, int starCount,
                                int round);

// Valid against the world, observed by that player at that star, from exactly round - 1.
bool scr_NPCCombatIntelEligible(Game& g, std::string_view text, int playerId, int starId,
                                int round);

// What the recording needs of one battle's end (the battle state fills it).
struct NPCCombatIntelBattle {
    int attackerSurvivors = 0;
    std::vector<int> attackerShipsLeft;  // per ship row
    std::vector<int> defenderShipsLeft;  // per ship row
    std::vector<bool> structureLeft;     // per structure row, the defender's
    std::vector<int> structureHP;        // per structure row, its hit points left
};

// Stores, for each NPC side of the battle at star index `star`, the record of what it saw of
// the enemy; false when nothing may be recorded or a record fails its own check.
bool npcCombatIntelRecordBattle(Game& g, int star, int attacker, int defender, int round,
                                int sequence, const NPCCombatIntelBattle& battle);
// The same with the outcome of the battle just fought (the battle state).
bool scr_NPCCombatIntelRecord(Game& g, int star, int attacker, int defender, int round,
                              int sequence);
