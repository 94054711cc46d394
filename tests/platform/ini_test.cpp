/*
 * Checks an INI reader and writer from both ends: text it wrote itself must read back exactly, and
 * text written by hand must be read leniently. The round-trip cases fill one IniFile in memory,
 * pass its serialize() output to parse() on a second object and read the keys there, so a value
 * cannot pass merely by staying in the first object. The disk case runs open, edit and close
 * against a file system that counts replaces and can be told to fail one.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/test_platform.h"

namespace {

// Values and keys that a naive "key=value" line would lose or misread.
const std::vector<std::string> kNastyValues = {
    "",
    "plain",
    " leading",
    "trailing ",
    "  both  ",
    "\tTab at start",
    "a;b",
    "; starts like a comment",
    "# also a comment",
    "a#b",
    "k=v",
    "=",
    "==x==",
    "\"quoted\"",
    "\"",
    "say \"hi\"",
    "ends with a quote\"",
    R"({"name":"Vex; Prime","ids":[1,2],"nested":{"k":"#"}})",
    "[x]",
    "[Section]",
    "back\\slash",
    "C:\\new\\table",
    "trailing backslash\\",
    "\\x41 is not an escape here",
    "two\nlines",
    "cr\rlf\r\n",
    "%7C escaped by someone else",
    "\"unterminated",
};

TEST(IniRoundTrip, EveryNastyValueReadsBackExactly) {
    IniFile out;
    for (size_t i = 0; i < kNastyValues.size(); ++i) {
        ASSERT_TRUE(out.writeString("Values", "Key" + std::to_string(i), kNastyValues[i]));
    }
    const std::string text = out.serialize();
    IniFile in;
    in.parse(text);
    for (size_t i = 0; i < kNastyValues.size(); ++i) {
        // The default "<missing>" is not among the values, so a lost key cannot pass for the empty
        // string stored under Key0.
        EXPECT_EQ(in.readString("Values", "Key" + std::to_string(i), "<missing>"), kNastyValues[i])
            << "value #" << i << " in:\n"
            << text;
    }
    // Values that need no quoting stay plain for outside readers.
    EXPECT_NE(text.find("\nKey1=plain\n"), std::string::npos);
    // Key11 holds a lone "=", so its line is the separator followed by the value. Splitting at the
    // first equals sign gives it back without quotes.
    EXPECT_NE(text.find("\nKey11==\n"), std::string::npos);
    EXPECT_NE(text.find("\nKey18=[x]\n"), std::string::npos);
}

TEST(IniRoundTrip, NastyKeysAndSectionsReadBackExactly) {
    const std::vector<std::string> keys = {"a=b", " spaced ", "[notASection", ";k",
                                           "#k",  "\"k\"",    "Address1",     "tab\tinside"};
    IniFile out;
    for (size_t i = 0; i < keys.size(); ++i) {
        // The section name itself holds a colon, a space and brackets, so the reader must not end
        // the header at the first "]".
        ASSERT_TRUE(out.writeString("Host 10.0.0.1:6510 [x]", keys[i], std::to_string(i)));
    }
    // The same awkward key in a second section has to stay apart from the first one, which holds
    // "0" under it.
    ASSERT_TRUE(out.writeString("Other", "a=b", "other"));
    IniFile in;
    in.parse(out.serialize());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(in.readString("Host 10.0.0.1:6510 [x]", keys[i], "?"), std::to_string(i))
            << keys[i];
    }
    EXPECT_EQ(in.readString("Other", "a=b", "?"), "other");
}

TEST(IniRoundTrip, UnwritableNamesAreRefused) {
    IniFile ini;
    EXPECT_FALSE(ini.writeString("", "k", "v"));
    EXPECT_FALSE(ini.writeString(" padded", "k", "v"));
    EXPECT_FALSE(ini.writeString("line\nbreak", "k", "v"));
    EXPECT_FALSE(ini.writeString("S", "", "v"));
    // A refused write leaves no trace: the section is not created on the way, and the document
    // still serializes to nothing.
    EXPECT_FALSE(ini.hasSection(" padded"));
    EXPECT_EQ(ini.serialize(), "");
}

TEST(IniParse, ReadsAPlainFileWrittenByHand) {
    const std::string text =
        "\xEF\xBB\xBF; written by hand\r\n"
        "# another comment\r\n"
        "top=level\r\n"
        "\r\n"
        "[Network]\r\n"
        "  LastHost = 192.168.1.5   \r\n"
        "LastPort=6510\r\n"
        "Quoted = \"  padded  \" ; a comment after the quotes\r\n"
        "Empty=\r\n"
        "a line without an equals sign\r\n"
        "=no key\r\n"
        "[ RecentHosts ]\r\n"
        "Address1=host.example\r\n"
        "Port1 = 12.7\r\n"
        "Galaxy1=Vex; Prime\r\n"
        "[network]\r\n"
        "LASTPORT=6514\r\n"
        "[Unclosed\r\n"
        "after=in network\r\n";
    IniFile ini;
    ini.parse(text);
    // Keys above the first header are read under the empty section name, although writeString
    // refuses that name.
    EXPECT_EQ(ini.readString("", "top", "?"), "level");
    EXPECT_EQ(ini.readString("Network", "LastHost", "?"), "192.168.1.5");
    EXPECT_EQ(ini.readString("Network", "Quoted", "?"), "  padded  ");
    EXPECT_EQ(ini.readString("Network", "Empty", "?"), "");
    EXPECT_TRUE(ini.hasKey("Network", "Empty"));
    // A line with no equals sign is skipped whole; it does not become a key with an empty value.
    EXPECT_FALSE(ini.hasKey("Network", "a line without an equals sign"));
    EXPECT_EQ(ini.readString("RecentHosts", "Address1", "?"), "host.example");
    EXPECT_DOUBLE_EQ(ini.readReal("RecentHosts", "Port1", 0), 12.7);
    // Inline comments are not stripped from plain values: nothing here writes one.
    EXPECT_EQ(ini.readString("RecentHosts", "Galaxy1", "?"), "Vex; Prime");
    // Sections and keys match regardless of case; a repeated key takes the last value.
    EXPECT_DOUBLE_EQ(ini.readReal("NETWORK", "lastport", 0), 6514);
    // A header without its closing bracket opens no section, so the current one stays in force.
    // That is the second header, "[network]", which continues "[Network]", and so "after" is found
    // there.
    EXPECT_FALSE(ini.hasSection("Unclosed"));
    EXPECT_EQ(ini.readString("Network", "after", "?"), "in network");
    EXPECT_EQ(ini.readString("Missing", "x", "fallback"), "fallback");
}

// The whole text must be a finite decimal number, with blanks around it allowed: " 5 " gives 5,
// while "1x" and "1 2" give the default instead of the 1 they start with.
TEST(IniNumbers, ReadRealParsesWholeDecimalsOnly) {
    IniFile ini;
    // None of the valid cases equals -1, so a result of -1 can be told apart as the fallback.
    const std::vector<std::pair<std::string, double>> cases = {
        {"12.7", 12.7},
        {" 5 ", 5},
        {"+3", 3},
        {"-2.5e1", -25},
        {"0", 0},
        {"abc", -1},
        {"", -1},
        {"1x", -1},
        {"nan", -1},
        {"inf", -1},
        {"0x10", -1},
        {"1 2", -1},
        {"2147483647", 2147483647.0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ini.writeString("N", "k" + std::to_string(i), cases[i].first);
        EXPECT_EQ(ini.readReal("N", "k" + std::to_string(i), -1), cases[i].second)
            << '"' << cases[i].first << '"';
    }
    EXPECT_EQ(ini.readReal("N", "missing", 42), 42);
}

TEST(IniNumbers, WriteRealIsExactForWholeNumbersAndRoundTripsFractions) {
    IniFile ini;
    // The list covers a signed zero, the 32-bit limits, a fraction with no exact binary form, one
    // with more digits than default formatting prints, and a very large exponent.
    const double values[] = {0,     -0.0, 6510, 2147483647, -2147483647, 0.1, 20517.123456789,
                             1e300, -3.5};
    for (size_t i = 0; i < std::size(values); ++i)
        ini.writeReal("R", "v" + std::to_string(i), values[i]);
    // Negative zero is written without its sign. The comparison after the round trip still holds,
    // because 0.0 == -0.0.
    EXPECT_EQ(ini.readString("R", "v1", "?"), "0");
    EXPECT_EQ(ini.readString("R", "v3", "?"), "2147483647");
    EXPECT_EQ(ini.readString("R", "v5", "?"), "0.1");
    IniFile back;
    back.parse(ini.serialize());
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.readReal("R", "v" + std::to_string(i), -999), values[i]) << i;
}

TEST(IniFileOnDisk, SavesThroughTheAtomicReplaceAndOnlyWhenChanged) {
    TestPlatform p;
    // The concrete type is needed here to count the replaces and to make one fail.
    FaultyFileSystem& fs = p.files_;
    const std::string path = p.settingsPath("QuorvaneNetwork.ini");

    IniFile ini;
    EXPECT_TRUE(ini.open(fs, path));  // missing file: empty document
    EXPECT_FALSE(ini.hasSection("Network"));
    ini.writeString("Network", "LastHost", " 10.0.0.2 ");
    ini.writeReal("Network", "LastPort", 6510);
    EXPECT_TRUE(ini.close(fs));
    // Two edits followed by one close cost a single replace, since the edits stay in memory until
    // then.
    EXPECT_EQ(fs.replacesStarted(), 1);

    IniFile again;
    ASSERT_TRUE(again.open(fs, path));
    EXPECT_EQ(again.readString("Network", "LastHost", "?"), " 10.0.0.2 ");
    // Writing 6510 over 6510 does not mark the document as changed, so the close below succeeds
    // without touching the disk and the count stays at 1.
    again.writeReal("Network", "LastPort", 6510);  // same value: nothing to save
    EXPECT_TRUE(again.close(fs));
    EXPECT_EQ(fs.replacesStarted(), 1);

    // A failed save keeps the old file and says why.
    const std::string before = fs.readAll(path).value_or("");
    ASSERT_TRUE(again.open(fs, path));
    again.writeString("Network", "LastHost", "changed");
    // Makes the next replace fail while the temporary file is being written, before the real file
    // is touched. The step's name must then turn up in lastError().
    fs.failReplaceStep(FileStep::WriteTemp);
    EXPECT_FALSE(again.close(fs));
    EXPECT_NE(again.lastError().find("WriteTemp"), std::string::npos) << again.lastError();
    EXPECT_EQ(fs.readAll(path).value_or(""), before);

    again.deleteKey("Network", "LastHost");
    EXPECT_EQ(again.readString("Network", "LastHost", "gone"), "gone");  // close forgot it
}

TEST(IniEdit, DeleteKeyAndSection) {
    IniFile ini;
    ini.writeString("A", "x", "1");
    ini.writeString("A", "y", "2");
    ini.writeString("B", "z", "3");
    // Deleting matches names regardless of case, as reading does: "a" and "X" remove x from
    // section A.
    ini.deleteKey("a", "X");
    EXPECT_FALSE(ini.hasKey("A", "x"));
    EXPECT_TRUE(ini.hasKey("A", "y"));
    ini.deleteSection("b");
    EXPECT_FALSE(ini.hasSection("B"));
    // Deleting a section takes its header away too, so no empty "[B]" is left in the output.
    EXPECT_EQ(ini.serialize(), "[A]\ny=2\n");
}

}  // namespace
