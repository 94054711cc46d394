// The marker formatter: one left-to-right pass, values never rescanned, bad markers kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "text/text.h"

namespace {

// Both tests hand templates and typed values to textFormatTemplate and compare the complete result
// string. The first walks a table of independent rows through one loop; the second fixes how
// different number types turn into text. No Game is set up, because the formatter gets all it
// needs as arguments.
struct FormatCase {
    const char* name;
    std::string tmpl;
    std::vector<TextArg> values;
    std::string expected;
};

// The row "{0{1}" shows how scanning resumes after a bad marker. The search from the first brace
// ends at the closing one, and "0{1" is no index, so only that brace is kept and scanning goes on
// right behind it. "{1}" is then found and filled, giving "{0b".
TEST(TextFormatTemplate, FillsMarkersAndKeepsEverythingElse) {
    const std::vector<FormatCase> cases = {
        {"one value", "Language: {0}", {"English"}, "Language: English"},
        {"any order, repeated, inserted text not rescanned",
         "{1} / {0} / {1}",
         {"Player {1}", 7},
         "7 / Player {1} / 7"},
        {"non-index and out-of-range markers stay", "{bad} {9} {0}", {"OK"}, "{bad} {9} OK"},
        {"marker used twice", "Galaxy: {0}x{0}", {6}, "Galaxy: 6x6"},
        {"unclosed marker at the end stays even when it names a value",
         "Value {0",
         {"x"},
         "Value {0"},
        {"unclosed marker after a filled one", "{0} and {1", {"a", "b"}, "a and {1"},
        {"empty braces stay", "a {} b", {"x"}, "a {} b"},
        {"leading zero stays", "{00} {01}", {"x", "y"}, "{00} {01}"},
        {"blank inside stays", "{ 0} {0 }", {"x"}, "{ 0} {0 }"},
        {"sign inside stays", "{+0} {-0}", {"x"}, "{+0} {-0}"},
        {"brace before a marker stays, marker replaced", "{{0}", {"x"}, "{x"},
        {"search for the closing brace passes over an opening one", "{0{1}", {"a", "b"}, "{0b"},
        {"no values keeps the markers", "A {0} B {1}", {}, "A {0} B {1}"},
        {"two markers, one value", "{0} and {1}", {"a"}, "a and {1}"},
        {"values no marker names are ignored", "only {1}", {"a", "b", "c"}, "only b"},
        {"hash in template and value passes through", "Top {0}#Next", {"a#b"}, "Top a#b#Next"},
        {"a value holding a marker is inserted as is", "{0}{1}", {"{1}", "x"}, "{1}x"},
        {"lone closing braces stay", "} {0}} {", {"v"}, "} v} {"},
        {"seven markers",
         "{0} {1}  M{2} H{3} D{4} A{5} C{6}",
         {"3", "Scout 1", 2, 1, 2, 1, 1},
         "3 Scout 1  M2 H1 D2 A1 C1"},
        {"index beyond ten values", "{10}|{9}", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}, "ten|9"},
        {"huge index does not overflow",
         "{99999999999999999999999} {0}",
         {"x"},
         "{99999999999999999999999} x"},
        {"empty template", "", {"x"}, ""},
        {"empty value", "[{0}]", {""}, "[]"},
    };
    for (const FormatCase& c : cases) {
        // A mismatch does not stop the loop, so one run reports every failing row by name.
        EXPECT_EQ(textFormatTemplate(c.tmpl, c.values), c.expected) << c.name;
    }
}

TEST(TextFormatTemplate, WritesNumbersAsPlainDecimals) {
    // Markers pick values by position. The extremes need separate signed and unsigned handling:
    // the largest unsigned value would print as -1 if it passed through a signed type. The
    // unsigned char must print as 200, not as a character.
    const std::vector<TextArg> values = {
        -12,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(),
        7.0,
        -3.0,
        2.5,
        static_cast<unsigned char>(200),
    };
    EXPECT_EQ(textFormatTemplate("{0} {1} {2} {3} {4} {5} {6}", values),
              "-12 -9223372036854775808 18446744073709551615 7 -3 2.5 200");
}

}  // namespace
