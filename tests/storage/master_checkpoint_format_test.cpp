/*
 * Checks the checkpoint record table from two sides: the lookup by tag must agree with the table
 * entry by entry, and text that was really written must hold only records the table knows, with
 * the number of fields it states. The second check runs on the golden file and on a fresh save
 * whose combat deck stands at position 10. The last test pins the file name and the path of a
 * master file.
 */
#include "storage/master_checkpoint_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "checkpoint_world.h"
#include "storage/master_checkpoint_writer.h"

namespace {

bool inTable(std::string_view text) {
    for (const MasterRecordFormat& f : kMasterRecords)
        if (f.tag == text) return true;
    return false;
}

TEST(MasterCheckpointFormat, EveryTagFindsItsOwnRecordAndNothingElseMatches) {
    std::set<std::string_view> tags;
    for (size_t r = 0; r < kMasterRecordCount; ++r) {
        const std::string_view tag = kMasterRecords[r].tag;
        EXPECT_TRUE(tags.insert(tag).second) << tag;
        EXPECT_EQ(masterRecordOf(tag), std::optional(MasterRecord(r))) << tag;
        // A shorter, longer or lower-case text is no record unless the table holds it.
        const std::string_view shorter = tag.substr(0, tag.size() - 1);
        EXPECT_EQ(masterRecordOf(shorter).has_value(), inTable(shorter)) << tag;
        EXPECT_FALSE(masterRecordOf(std::string(tag) + "|")) << tag;
        std::string lower(tag);
        // Adding 32 turns an ASCII capital into its small letter, 'S' (83) into 's' (115), so this
        // relies on tags that start with a capital.
        lower[0] = char(lower[0] + 32);
        EXPECT_FALSE(masterRecordOf(lower)) << tag;
    }
    for (const char* other : {"", "E", "UNKNOWN", "PLAYERS", "STA"})
        EXPECT_FALSE(masterRecordOf(other)) << other;
}

// Every line the writer wrote is a record of the table with the table's field count.
void expectLinesMatchTheTable(const std::string& text) {
    size_t pos = 0;
    int lines = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        ASSERT_NE(end, std::string::npos) << "the last line ends in a line break";
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lines;
        // A line without fields has no '|'; find then gives npos and substr takes the whole line
        // as the tag.
        const std::optional<MasterRecord> record = masterRecordOf(line.substr(0, line.find('|')));
        ASSERT_TRUE(record) << line;
        const int fields = masterFields(*record);
        if (fields == kMasterFieldsVary) continue;
        // The tag is not counted as a field: "LINK|1|2" has two separators and two fields.
        EXPECT_EQ(std::count(line.begin(), line.end(), '|'), fields) << line;
    }
    // Stops an empty text from passing, since the loop would then check nothing.
    EXPECT_GT(lines, 40);
}

TEST(MasterCheckpointFormat, WrittenRecordsHaveTheTablesFieldCounts) {
    expectLinesMatchTheTable(fixture("checkpoint_small.hxl"));
    Host h;
    auto& deck = h.g.SimulationController;
    // The values run from 1 to 13 and start over: k = 12 gives 13, k = 13 gives 1.
    for (int k = 0; k < kCombatDeckSize; ++k) deck.CombatDeckAR[size_t(k)] = k % 13 + 1;
    deck.CombatDeckPosition = 10;
    ASSERT_TRUE(scr_SaveMaster(h.g, kMasterBeginningState).run()) << h.s.SaveLastError;
    const std::string text = h.file();
    EXPECT_NE(text.find("\nCOMBATCARD|"), std::string::npos);
    expectLinesMatchTheTable(text);
}

TEST(MasterCheckpointFormat, PathsNameTheKind) {
    EXPECT_EQ(masterFileName(kMasterOrdersAddendum), "Master_OrdersAddendum.hxl");
    EXPECT_EQ(saveMasterPath("/d/C", 7, kMasterBeginningState),
              "/d/C/Host/Turn7/Master_BeginningState.hxl");
}

}  // namespace
