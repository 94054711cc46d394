// The NPC side of the combat intel records: setting up the store, applying a seat's reports to
// its NPC view, and the checkpoint section that saves and restores them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/resumable.h"
#include "sim/npc_combat_intel_record.h"

struct Game;
struct RuleTables;

// Switches the feature on and clears every record of the first PlayerCount players and
// StarCount stars. True.
Resumable<bool> scr_NPCCombatIntelInit(Game& g);
// The same work for plain code that may itself run inside a job's slice.
void npcCombatIntelReset(Game& g);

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
