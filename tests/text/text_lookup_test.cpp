// Lookup precedence, the language setting and the English map as start-up leaves them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/application.h"
#include "platform/ini.h"
#include "test_support.h"
#include "text/text.h"

namespace {

// Exercises text lookup, marker filling and the saved language code on a fresh test Game. A lookup
// tries the selected map, then the English map, and finally hands back the key. scr_LanguageInit
// creates both maps, sets the language code and tries to save it to the settings file. The tests
// then change the maps or the file directly and check which source decides the result.
const char* const kSettings = "HalvexSettings.ini";

// Setup, code checks and read-back share this path, so they look at the same file.
std::string settingsPath(Game& g) {
    return g.platform.settingsPath(kSettings);
}

// The saved language code, read the way any other reader of the file would.
std::string savedLanguage(Game& g) {
    const auto text = g.platform.files().readAll(settingsPath(g));
    // The placeholders keep a missing file, a missing key and a wrong code apart in a failure
    // message.
    if (!text) return "<no file>";
    IniFile ini;
    ini.parse(*text);
    return ini.readString("Settings", "Language", "<no key>");
}

TEST(TextLookup, BeforeInitialisationEveryKeyComesBackAndFormattingUsesIt) {
    auto t = makeTestGame();
    Game& g = t->game;
    // The maps are optional and hold nothing until initialisation, so lookup has to cope with
    // their absence.
    EXPECT_FALSE(g.global.Text.LanguageEnglishDS.has_value());
    const std::string_view key = "English";
    // Equal pointers mean the result refers to the caller's characters, so it is usable only as
    // long as the key's storage lives.
    EXPECT_EQ(scr_Text(g, key).data(), key.data());  // the key itself, not a copy
    EXPECT_EQ(scr_TextFormat(g, "Language: {0}", "English"), "Language: English");
    // Looking up and formatting must not create the settings file as a side effect.
    EXPECT_FALSE(g.platform.files().exists(settingsPath(g)));
}

TEST(TextLookup, SelectedLanguageWinsThenEnglishThenTheKey) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_LanguageInit(g);
    TextTables& text = g.global.Text;
    // Stops the test here if either map is absent, since the lines below dereference both.
    ASSERT_TRUE(text.LanguageEnglishDS && text.LanguageSelectedDS);
    EXPECT_TRUE(text.LanguageSelectedDS->empty());

    EXPECT_EQ(scr_Text(g, "English"), "English");
    // The leading blank belongs to the key; lookup does not trim it.
    EXPECT_EQ(scr_Text(g, " / NPC"), " / NPC");
    EXPECT_EQ(scr_Text(g, "__missing_language_key__"), "__missing_language_key__");
    // Keys callers pass that the table leaves out come back as written.
    for (const char* key : {"Seat {0}", "Close", "Continue", " / Era {0}"}) {
        // Proves first that the table lacks the key, so the match below can come only from the
        // fallback.
        EXPECT_FALSE(text.LanguageEnglishDS->contains(std::string_view(key))) << key;
        EXPECT_EQ(scr_Text(g, key), key);
    }
    EXPECT_EQ(scr_TextFormat(g, "Seat {0}", 4), "Seat 4");
    EXPECT_EQ(scr_TextFormat(g, "Galaxy: {0}x{0}", 7), "Galaxy: 7x7");
    // Without values the markers stay in the text.
    EXPECT_EQ(scr_TextFormat(g, "Galaxy: {0}x{0}"), "Galaxy: {0}x{0}");

    // Markers are read from the looked-up text, not from the key.
    const std::string key = "Enemy survivors: {0}#Your defenders: {1}#Your survivors: {2}";
    (*text.LanguageSelectedDS)[key] = "{1} / {0} / {1}";
    // The key lists its markers as 0, 1, 2, while the replacement text asks for 1, 0, 1. Getting
    // "7" first shows that the replacement was the template.
    EXPECT_EQ(scr_TextFormat(g, key, "Player {1}", 7), "7 / Player {1} / 7");
    (*text.LanguageSelectedDS)[key] = "{bad} {9} {0}";
    EXPECT_EQ(scr_TextFormat(g, key, "OK"), "{bad} {9} OK");

    // Removing the override makes the key's own wording the template again, now with all three
    // markers filled.
    text.LanguageSelectedDS->erase(key);
    EXPECT_EQ(scr_TextFormat(g, key, 1, 2, 3),
              "Enemy survivors: 1#Your defenders: 2#Your survivors: 3");
    (*text.LanguageSelectedDS)["__only_selected__"] = "Selected";
    // A text present only in the selected map is found without an English counterpart.
    EXPECT_EQ(scr_Text(g, "__only_selected__"), "Selected");
    text.LanguageSelectedDS->erase("__only_selected__");
    EXPECT_EQ(scr_Text(g, "__only_selected__"), "__only_selected__");
}

TEST(TextLookup, ApplicationStartUpInitialisesTheTextsFirst) {
    auto t = makeTestGame();
    Game& g = t->game;
    // The test makes no scr_LanguageInit call of its own, so the maps and the saved code must come
    // from application start-up.
    scr_ApplicationCreate(g);
    EXPECT_EQ(g.global.Text.Language, "en");
    ASSERT_TRUE(g.global.Text.LanguageEnglishDS.has_value());
    EXPECT_EQ(scr_Text(g, "English"), "English");
    EXPECT_EQ(savedLanguage(g), "en");
}

TEST(TextLookup, InitialisationFillsEveryTableTextAsItsOwnKey) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_LanguageInit(g);
    const TextMap& english = *g.global.Text.LanguageEnglishDS;
    for (std::string_view entry : englishTableEntries()) {
        auto it = english.find(entry);
        // Has to stop the test on a miss, because the next line dereferences the iterator.
        ASSERT_NE(it, english.end()) << entry;
        EXPECT_EQ(it->second, entry);
    }
}

TEST(TextLookup, AnAdditionUnderAPresentKeyChangesNothing) {
    auto t = makeTestGame();
    Game& g = t->game;
    TextTables& text = g.global.Text;
    // Creates the English map by hand, because scr_LanguageInit would replace it and lose the
    // seeded value. scr_LanguageEnglish then adds to a map that already holds "English".
    text.LanguageEnglishDS.emplace();
    (*text.LanguageEnglishDS)["English"] = "kept";
    scr_LanguageEnglish(g);
    EXPECT_EQ(scr_Text(g, "English"), "kept");
    // The same holds for a key that the table itself lists twice.
    std::set<std::string_view> distinct(englishTableEntries().begin(), englishTableEntries().end());
    // Duplicates collapse into one entry, and the seeded key adds none because the table holds it
    // too.
    EXPECT_EQ(text.LanguageEnglishDS->size(), distinct.size());
}

TEST(TextLookup, RepeatedInitialisationStartsFromFreshMaps) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_LanguageInit(g);
    (*g.global.Text.LanguageSelectedDS)["English"] = "Anglais";
    (*g.global.Text.LanguageEnglishDS)["__stale__"] = "x";
    // Both maps were altered above: a surviving override would return "Anglais", and a surviving
    // stale entry would return "x". The second call must therefore replace both.
    scr_LanguageInit(g);
    EXPECT_EQ(scr_Text(g, "English"), "English");
    EXPECT_EQ(scr_Text(g, "__stale__"), "__stale__");
}

TEST(TextLanguageSetting, StartUpSavesEnglishWhateverTheFileHeld) {
    struct Case {
        const char* name;
        const char* fileText;  // nullptr: no settings file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"no section", "[Interface]\nTextSize=2\n"},
        {"no key", "[Settings]\nOther=1\n"},
        {"another language", "[Interface]\nTextSize=2\n[Settings]\nLanguage=de\n"},
        {"already English", "[Settings]\nLanguage=en\n"},
    };
    for (const Case& c : cases) {
        // A new Game for each case keeps a file saved by one case from reaching the next.
        auto t = makeTestGame();
        Game& g = t->game;
        if (c.fileText) {
            // The file has to be in place before initialisation, which reads and rewrites it.
            ASSERT_TRUE(g.platform.files().writeAll(settingsPath(g), c.fileText));
        }
        scr_LanguageInit(g);
        EXPECT_EQ(g.global.Text.Language, "en") << c.name;
        EXPECT_EQ(savedLanguage(g), "en") << c.name;
        // The null check comes first, since a std::string cannot be built from a null pointer.
        if (c.fileText && std::string(c.fileText).find("TextSize") != std::string::npos) {
            // The interface's sections share the file and must survive the write.
            IniFile ini;
            ini.parse(*g.platform.files().readAll(settingsPath(g)));
            // The empty default differs from "2", so a lost section shows up as a failure.
            EXPECT_EQ(ini.readString("Interface", "TextSize", ""), "2") << c.name;
        }
    }
}

TEST(TextLanguageSetting, AnyRequestedCodeSelectsEnglishAndEmptiesTheSelectedMap) {
    auto t = makeTestGame();
    Game& g = t->game;
    scr_LanguageInit(g);
    (*g.global.Text.LanguageSelectedDS)["English"] = "Deutsch";
    // The return value is the code now in effect, not the one requested: "de" yields "en".
    EXPECT_EQ(scr_LanguageSet(g, "de"), "en");
    // The selected map wins over English, so a leftover "Deutsch" would still be shown if it were
    // not emptied.
    EXPECT_TRUE(g.global.Text.LanguageSelectedDS->empty());
    EXPECT_EQ(scr_Text(g, "English"), "English");
    EXPECT_EQ(savedLanguage(g), "en");
}

TEST(TextLanguageSetting, AnUnwritableSettingsFileIsNotReported) {
    auto t = makeTestGame();
    Game& g = t->game;
    ASSERT_TRUE(g.platform.files().writeAll(settingsPath(g), "[Settings]\nLanguage=fr\n"));
    // Set after the starting file is written, so the failure hits the save during initialisation
    // and not the setup. The save breaks at the step that renames the temporary file.
    t->platform.files_.failReplaceStepAlways(FileStep::RenameTemp);
    scr_LanguageInit(g);
    EXPECT_EQ(g.global.Text.Language, "en");
    EXPECT_EQ(scr_Text(g, "English"), "English");
    // The failed save leaves no log line; memory then says "en" while the file still says "fr".
    EXPECT_TRUE(t->platform.log_.lines.empty());
    EXPECT_EQ(savedLanguage(g), "fr");  // the old file stands untouched
}

TEST(TextLanguageSetting, AnUnreadableSettingsPathIsLeftAlone) {
    auto t = makeTestGame();
    Game& g = t->game;
    // A directory at the settings path can be neither read nor replaced as a file, so loading and
    // saving both fail.
    ASSERT_TRUE(g.platform.files().makeDirs(settingsPath(g)));
    scr_LanguageInit(g);
    EXPECT_EQ(g.global.Text.Language, "en");
    // Initialisation must not remove the directory to make room for its file.
    EXPECT_TRUE(g.platform.files().dirExists(settingsPath(g)));
    EXPECT_TRUE(t->platform.log_.lines.empty());
}

}  // namespace
