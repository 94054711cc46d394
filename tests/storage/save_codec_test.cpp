#include "storage/save_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "platform/clock.h"
#include "test_support.h"

TEST(SaveCodec, EscapesRoundTrip) {
    struct Case {
        std::string plain, escaped;
    };
    const Case cases[] = {
        {"50%|a\r\nb", "50%25%7Ca%0D%0Ab"},
        {"%0A", "%250A"},  // an escape-looking text must not come back as a line break
        {"%", "%25"},
        {"%7C|", "%257C%7C"},
        {"Blank # and \xC3\xA9 stay", "Blank # and \xC3\xA9 stay"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_SaveEncode(c.plain), c.escaped) << c.plain;
        EXPECT_EQ(scr_SaveDecode(c.escaped), c.plain) << c.escaped;
    }
    // Sequences that are not one of the four escapes stay as they are.
    for (const char* text : {"%41", "%7c", "ends in %", "%%", "%0"}) {
        EXPECT_EQ(scr_SaveDecode(text), text);
    }
}

// Long texts are counted several characters at a time: an escape at every place of such a
// run, beside bytes that differ from an escaped one only in their top bit, comes out as if
// each character were escaped alone.
TEST(SaveCodec, LongTextsEscapeAtEveryPosition) {
    const std::string filler = "x\xA5\xFC\x8A\xAA\x0B";
    for (const char special : {'%', '|', '\r', '\n'}) {
        for (size_t at = 0; at < 19; ++at) {
            std::string plain;
            for (size_t i = 0; i < 19; ++i) plain += i == at ? special : filler[i % filler.size()];
            std::string expected;
            for (const char c : plain)
                expected += c == special ? scr_SaveEncode(std::string(1, c)) : std::string(1, c);
            EXPECT_EQ(scr_SaveEncode(plain), expected) << int(special) << " at " << at;
            EXPECT_EQ(scr_SaveDecode(expected), plain);
        }
    }
}

TEST(SaveCodec, TokensCountFromTheTag) {
    struct Case {
        const char* line;
        int index;
        const char* token;
    };
    const Case cases[] = {
        {"A|B|C", 0, "A"}, {"A|B|C", 2, "C"},         {"A|B|C", 3, ""},      {"A|B|", 2, ""},
        {"A||C", 1, ""},   {"NoBar", 0, "NoBar"},     {"NoBar", 1, ""},      {"", 0, ""},
        {"", 5, ""},       {"A|x%7Cy|C", 1, "x%7Cy"}, {"A| b |C", 1, " b "}, {"A|B", -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_SaveToken(c.line, c.index), c.token) << c.line << " #" << c.index;
    }
}

TEST(SaveCodec, NumbersReadAsZeroWhenAbsentOrNotNumbers) {
    struct Case {
        const char* line;
        int index;
        double value;
    };
    const Case cases[] = {
        {"T|12|-1|0|2.5|-0.25", 1, 12},
        {"T|12|-1|0|2.5|-0.25", 2, -1},
        {"T|12|-1|0|2.5|-0.25", 3, 0},
        {"T|12|-1|0|2.5|-0.25", 4, 2.5},
        {"T|12|-1|0|2.5|-0.25", 5, -0.25},
        {"T|12", 2, 0},  // absent
        {"T||3", 1, 0},  // empty
        {"T|abc", 1, 0},
        {"T|12abc", 1, 0},
        {"T| 12", 1, 0},
        {"T|-", 1, 0},
        {"T|.", 1, 0},
        {"T|--3", 1, 0},
        {"T|1e5", 1, 0},
        {"T|7.", 1, 7},
        {"T|2147483648", 1, 2147483648.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_SaveNumber(c.line, c.index), c.value) << c.line << " #" << c.index;
    }
    EXPECT_EQ(saveNumberText(-12), "-12");
    EXPECT_EQ(saveNumberText(20517.5), "20517.5");
    EXPECT_EQ(saveNumberText(1.0 / 3.0), "0.333333333");
}

// The whole-number writers stand in for the double's: the same digits on both sides of where
// a double stops holding every whole number, and rows longer than one formed piece.
TEST(SaveCodec, WholeNumbersWriteTheDigitsOfTheirDouble) {
    for (const int64_t v :
         {int64_t(0), int64_t(-1), int64_t(7), int64_t(-2147483648LL), int64_t(4294967295LL),
          int64_t(8'999'999'999'999'999LL), int64_t(9'000'000'000'000'000LL),
          int64_t(-9'000'000'000'000'001LL), int64_t(INT64_MAX)}) {
        std::string whole = "T", viaDouble = "T";
        saveIntegerAppend(whole, v);
        saveNumberAppend(viaDouble, double(v));
        EXPECT_EQ(whole, viaDouble) << v;
    }
    std::vector<uint32_t> row(70);
    for (size_t i = 0; i < row.size(); ++i) row[i] = i % 3 == 0 ? 4294967295u : uint32_t(i * 37);
    std::string fields = "ROW", oneByOne = "ROW";
    saveFieldsAppend(fields, row);
    for (uint32_t v : row) {
        oneByOne += '|';
        saveNumberAppend(oneByOne, double(v));
    }
    EXPECT_EQ(fields, oneByOne);
}

TEST(SaveCodec, TimestampIsMonthDayYearThenHourMinute) {
    struct Case {
        CivilDateTime when;
        const char* text;
    };
    const Case cases[] = {
        {{2026, 3, 5, 7, 4, 0}, "03-05-26|07:04"},
        {{2009, 12, 31, 23, 59, 59}, "12-31-09|23:59"},
        {{2000, 1, 1, 0, 0, 0}, "01-01-00|00:00"},
        {{2026, 11, 20, 18, 30, 0}, "11-20-26|18:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scr_FormatSaveTimestamp(dateTimeFromCivil(c.when)), c.text) << c.text;
    }
    // Rounded to the second before the minute is read: an exact minute stored a hair below
    // itself keeps its minute, and the last half second of a day is the next day's 00:00.
    const double exact = dateTimeFromCivil({2026, 3, 5, 7, 4, 0});
    EXPECT_EQ(scr_FormatSaveTimestamp(std::nextafter(exact, 0.0)), "03-05-26|07:04");
    EXPECT_EQ(scr_FormatSaveTimestamp(dateTimeFromCivil({2009, 12, 31, 23, 59, 59}) + 0.6 / 86400),
              "01-01-10|00:00");
    // A campaign id's high part is a whole day: the time reads 00:00.
    EXPECT_EQ(scr_FormatSaveTimestamp(20517), "03-05-26|00:00");
}

TEST(SaveCodec, WriteLineGoesToTheCurrentWriter) {
    auto t = makeTestGame();
    obj_ServerController& s = t->game.ServerController;
    s.SaveFile = kSaveFileCollect;
    scr_SaveWriteLine(t->game, "A|1");
    scr_SaveWriteLine(t->game, "B");
    EXPECT_EQ(s.SaveFileText, "A|1\nB\n");

    const std::string path = pathJoin(t->platform.dataRoot(), "lines.txt");
    s.SaveFile = t->platform.files().textOpenWrite(path);
    ASSERT_GE(s.SaveFile, 0);
    scr_SaveWriteLine(t->game, "C|2");
    t->platform.files().textClose(s.SaveFile);
    EXPECT_EQ(t->platform.files().readAll(path).value_or(""), "C|2\n");
}
