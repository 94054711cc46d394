// Feeds arbitrary text to the NPC combat intel record check and to the checkpoint section
// reader: neither may read past its input, and a record that checks out must check out again,
// with the same numbers, once written back in plain digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "npc/npc_combat_intel.h"
#include "sim/npc_combat_intel_record.h"
#include "sim/rule_tables.h"

namespace {

// The table sizes and race ids the check reads; the rest of the tables plays no part.
const RuleTables& rules() {
    static const RuleTables tables = [] {
        RuleTables t;
        t.RaceCount = kRaceCount;
        for (int r = 0; r < kRaceCount; ++r)
            t.RaceIDAR.push_back(r + 1 < kRaceCount ? r + 1 : kTestRaceID);
        t.ShipTypeCount = kShipTypeCount;
        t.StructureTypeCount = kStructureTypeCount;
        return t;
    }();
    return tables;
}

constexpr int kPlayers = 225, kStars = 800, kRound = 1000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int64_t> decoded;
    if (npcCombatIntelParse(rules(), text, kPlayers, kStars, kRound, &decoded)) {
        std::string again = "NPCINTEL";
        for (int64_t n : decoded) again += "|" + std::to_string(n);
        std::vector<int64_t> twice;
        if (!npcCombatIntelParse(rules(), again, kPlayers, kStars, kRound, &twice) ||
            twice != decoded)
            std::abort();
    }

    // The same bytes as a checkpoint section, one line per record.
    NPCCombatIntelSectionReader reader(rules(), kPlayers, kStars, kRound,
                                       std::vector<int>(kPlayers, 0));
    reader.tablesRead();
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const bool ok =
            line.substr(0, 12) == "NPCINTELEND|" ? reader.endLine(line) : reader.recordLine(line);
        if (!ok) break;
        at = end + 1;
    }
    reader.finish();
    if (reader.error().empty() && reader.records().size() > text.size()) std::abort();
    return 0;
}
