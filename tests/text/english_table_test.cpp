// The English table's data: its form, its markers, and the file it is written in.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace {

// The highest marker of a text whose braces are all well-formed markers "{n}" running from
// "{0}" without a gap; -1 for none, -2 for a stray brace or a gap.
int highestMarker(std::string_view text) {
    std::set<int> seen;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}') return -2;
        if (text[i] != '{') continue;
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) return -2;
        const std::string_view inner = text.substr(i + 1, close - i - 1);
        if (inner.empty() || inner.size() > 3 || (inner.size() > 1 && inner[0] == '0')) return -2;
        int n = 0;
        for (char c : inner) {
            if (c < '0' || c > '9') return -2;
            n = n * 10 + (c - '0');
        }
        seen.insert(n);
        i = close;
    }
    if (seen.empty()) return -1;
    const int top = *seen.rbegin();
    return static_cast<int>(seen.size()) == top + 1 ? top : -2;
}

TEST(EnglishTable, EveryTextIsPrintableAsciiWithWellFormedMarkers) {
    for (std::string_view text : englishTableEntries()) {
        ASSERT_FALSE(text.empty());
        for (char c : text) {
            EXPECT_TRUE(c >= 32 && c <= 126) << "non-printable character in \"" << text << "\"";
        }
        const int top = highestMarker(text);
        EXPECT_NE(top, -2) << "stray brace or marker gap in \"" << text << "\"";
        if (top < 0) continue;
        // Filled with brace-free values, no marker may survive.
        std::vector<TextArg> values;
        for (int k = 0; k <= top; ++k) values.emplace_back("v");
        const std::string shown = textFormatTemplate(text, values);
        EXPECT_EQ(shown.find_first_of("{}"), std::string::npos) << shown;
    }
}

TEST(EnglishTable, EveryTextStandsOnce) {
    // A second addition under a present key would change nothing, so a repeat is only noise.
    std::set<std::string_view> seen;
    for (std::string_view text : englishTableEntries())
        EXPECT_TRUE(seen.insert(text).second) << "\"" << text << "\" stands twice";
}

TEST(EnglishTable, SourceFileHoldsOneLiteralPerLine) {
    // A missing comma would silently join two neighbouring texts into one.
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/src/text/english_table.inc");
    ASSERT_TRUE(in.good());
    std::string line;
    int number = 0;
    std::size_t literals = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        ++literals;
        ASSERT_GE(line.size(), 3u) << "line " << number;
        EXPECT_EQ(line.front(), '"') << "line " << number << ": " << line;
        EXPECT_EQ(line.substr(line.size() - 2), "\",") << "line " << number << ": " << line;
        // Inside, every quote must be escaped, so the line is exactly one literal.
        const std::string inner = line.substr(1, line.size() - 3);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\') {
                ++i;
            } else {
                EXPECT_NE(inner[i], '"') << "line " << number << ": " << line;
            }
        }
    }
    EXPECT_EQ(literals, englishTableEntries().size());
}

}  // namespace
