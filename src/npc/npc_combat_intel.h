// NPC combat intel records: what an NPC side learned of the enemy at the end of a battle, as
// one "NPCINTEL" text line per observer and star; their check, recording, application to the
// NPC view, and the checkpoint section that saves and restores them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/resumable.h"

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

// Switches the feature on and clears every record of the first PlayerCount players and
// StarCount stars. True.
Resumable<bool> scr_NPCCombatIntelInit(Game& g);
// The same work for plain code that may itself run inside a job's slice.
void npcCombatIntelReset(Game& g);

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

// Applies the captured reports of the NPC view's seat for its round. True.
Resumable<bool> scr_NPCCombatIntelApply(Game& g);

// Writes the current and previous round's records and the end line into the open master
// checkpoint. A record that no longer checks out is left out with a debug line; false (with
// SaveLastError) only for a store of an unknown version.
Resumable<bool> scr_NPCCombatIntelSave(Game& g);

// The lines of the section scr_NPCCombatIntelSave writes, for round `round`.
Resumable<bool> npcCombatIntelSectionLines(Game& g, int round, std::vector<std::string>* lines);

// Reads the section back from a checkpoint before anything is changed: the loader hands it
// every NPCINTEL and NPCINTELEND line in file order, says when the player and star tables have
// been read, and calls finish() at the end of the file. The first failure stays in error().
class NPCCombatIntelSectionReader {
  public:
    struct Record {
        int playerIndex = 0;
        int starIndex = 0;
        int round = 0;
        int sequence = 0;
        std::string text;
    };

    // identityKinds: the checkpoint's identity kind per seat (index = player id - 1).
    NPCCombatIntelSectionReader(const RuleTables& rules, int playerCount, int starCount, int round,
                                std::vector<int> identityKinds);

    void tablesRead() { tablesRead_ = true; }
    bool recordLine(std::string_view line);
    bool endLine(std::string_view line);
    bool finish();

    const std::string& error() const { return error_; }
    const std::vector<Record>& records() const { return records_; }

  private:
    bool fail(const char* why);

    const RuleTables& rules_;
    int playerCount_;
    int starCount_;
    int round_;
    std::vector<int> identityKinds_;
    bool tablesRead_ = false;
    bool ended_ = false;
    std::string error_;
    std::vector<Record> records_;
    std::vector<bool> seen_;  // player index x star index, grown on demand
};

// After a checkpoint has loaded: init, then every record back with its own round and sequence.
bool npcCombatIntelRestore(Game& g,
                           const std::vector<NPCCombatIntelSectionReader::Record>& records);
