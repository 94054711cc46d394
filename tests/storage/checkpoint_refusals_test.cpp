// The loader's refusals of impossible values, each a minimal change to a real 10 x 10
// checkpoint that must leave the loaded campaign exactly as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../bench/bench_campaign.h"
#include "checkpoint_world.h"
#include "host/round_publication.h"
#include "storage/master_checkpoint_loader.h"
#include "storage/master_checkpoint_writer.h"
#include "storage/save_codec.h"

namespace {

// A 50-seat 10 x 10 campaign in its first round, loaded from its own checkpoint.
struct BigCampaign {
    // The game is owned here and the references below point into it, so t has to stay the first
    // member.
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    obj_ServerController& s = g.ServerController;
    std::string path, text;

    BigCampaign() {
        scr_SaveInit(g);
        // Beginning a campaign needs this mode set first; scr_SaveInit has to come before both,
        // since it sets the SaveRoot used below.
        s.NetworkMode = 1;
        s.GalaxyName = "Wide";
        EXPECT_TRUE(scr_SaveBeginCampaign(g, 20000, 78).run());
        EXPECT_TRUE(benchCampaign10x10(g, s.SaveRoot, 50, 7));
        s.SessionPhase = 1;
        EXPECT_TRUE(scr_NetworkPublishRound(g, false).run()) << s.SaveLastError;
        // Publishing the round has written this checkpoint. Its path depends on the turn number,
        // so it is worked out after the publication.
        path = saveMasterPath(s.CampaignRoot, g.WorldState.TurnNumber, "BeginningState");
        text = t->platform.files().readAll(path).value_or("");
        EXPECT_TRUE(scr_SaveLoadMaster(g, path).run()) << s.SaveLastError;
    }
    // The whole state as a checkpoint of its own.
    std::string state() {
        // Saving under another checkpoint name keeps the BeginningState file as it is. Comparing
        // two of these texts covers whatever the writer records, without a list of fields here.
        EXPECT_TRUE(scr_SaveMaster(g, "OrdersAddendum").run()) << s.SaveLastError;
        return t->platform.files()
            .readAll(saveMasterPath(s.CampaignRoot, g.WorldState.TurnNumber, "OrdersAddendum"))
            .value_or("<none>");
    }
    std::string variant(const std::string& body) {
        // The file lies inside the data root, because the loader refuses one reached from outside
        // through a link. Each call overwrites the file of the one before.
        const std::string file = pathJoin(t->platform.dataRoot(), "variant.hxl");
        EXPECT_TRUE(t->platform.files().writeAll(file, body));
        return file;
    }
};

// The text with field `n` of the first line opening with `tag` set to `value`.
std::string withField(const std::string& text, const std::string& tag, int n,
                      const std::string& value) {
    // The line feed before the tag ties the match to the start of a line. The rfind only tells
    // whether there is one; the find gives the first, and + 1 steps over the line feed to the tag.
    const size_t at = text.rfind("\n" + tag, std::string::npos) == std::string::npos
                          ? std::string::npos
                          : text.find("\n" + tag) + 1;
    // A failed edit returns a text starting with "<no" or "<short", which the test looks for
    // before it loads a variant.
    if (at == std::string::npos) return "<no " + tag + ">";
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    size_t from = 0;
    // Field 0 is the record's name, and field n starts after the nth '|'. In "STAR|1|Alpha", n = 2
    // steps past two bars and lands on "Alpha".
    for (int k = 0; k < n; ++k) {
        from = line.find('|', from);
        if (from == std::string::npos) return "<short " + tag + ">";
        ++from;
    }
    // The last field has no bar after it; find then gives npos, and min turns that into the end of
    // the line.
    const size_t to = std::min(line.find('|', from), line.size());
    line.replace(from, to - from, value);
    return text.substr(0, at) + line + text.substr(end);
}

// The text with `lines` inserted just before "END".
std::string withLines(const std::string& text, const std::string& lines) {
    // Searches from the back, so the closing END is the one found. Each inserted line must bring
    // its own line feed, or END would be joined to it and the checkpoint would have no proper end.
    const size_t at = text.rfind("\nEND\n");
    if (at == std::string::npos) return "<no END>";
    return text.substr(0, at + 1) + lines + text.substr(at + 1);
}

std::string firstLine(const std::string& text, const std::string& tag) {
    const size_t at = text.find("\n" + tag);
    if (at == std::string::npos) return "<no " + tag + ">";
    // Returns the line without its line feed, so callers add one when they insert it again.
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

std::string without(const std::string& text, const std::string& line) {
    const size_t at = text.find("\n" + line + "\n");
    if (at == std::string::npos) return "<no line " + line + ">";
    // Keeps the line feed before the line and resumes after the one that ends it. Removing
    // "LINK|1|2" from "A\nLINK|1|2\nB\n" finds at = 1 and resumes at 1 + 8 + 2 = 11, which is B.
    return text.substr(0, at + 1) + text.substr(at + line.size() + 2);
}

}  // namespace

TEST(CheckpointRefusals, ImpossibleValuesOfARealCampaignChangeNothing) {
    BigCampaign c;
    ASSERT_FALSE(c.text.empty());
    // The reference for every case: each refused load must leave a state that saves to exactly
    // this text.
    const std::string before = c.state();
    const std::string& t = c.text;
    // Each route is recorded under both of its stars. Removing this line leaves the route under
    // one end, and adding it again lists it twice under the same star.
    const std::string link = firstLine(t, "LINK|");
    const std::string star = "STAR|1|";
    const std::string incomplete = "Checkpoint is incomplete or incompatible: ";
    struct Case {
        const char* what;
        std::string text, error;  // an error ending in ": " is followed by the file's path
    };
    // Most values sit just past a limit: 51 with 50 players, 801 with 800 stars, era 6 with 5
    // eras, a name of 25 characters with 24 allowed, and 2147483648, one above the largest signed
    // 32-bit number. The checkpoint text writes a line feed as %0A, so that name is only bad once
    // decoded. The name with NUL passes its length 5, because a plain C string would end at "Ho".
    const Case cases[] = {
        {"star owner beyond the players", withField(t, star, 5, "51"), "Invalid star owner."},
        {"unit owner beyond the players", withField(t, star, 8, "51"), "Invalid star owner."},
        {"negative star owner", withField(t, star, 5, "-1"), "Invalid star owner."},
        {"race not in the table", withField(t, "PLAYER|1|", 3, "9999"), "Invalid player race."},
        {"era 6", withField(t, "PLAYER|1|", 13, "6"), "Invalid player Era."},
        {"era 0", withField(t, "PLAYER|1|", 13, "0"), "Invalid player Era."},
        {"home star beyond the stars", withField(t, "NPCHOME|1|", 2, "801"), "Invalid home star."},
        {"negative ship count", withField(t, "STARSHIP|", 3, "-1"), "Invalid ship count."},
        {"fractional ship count", withField(t, "STARSHIP|", 3, "2.5"), "Invalid ship count."},
        {"negative units", withField(t, star, 7, "-3"), "Invalid ship count."},
        {"order source beyond the stars", withLines(t, "ORDER|1|0|801|0|1\n"),
         "Invalid order star."},
        {"route star beyond the stars", withLines(t, "ORDER|1|0|1|2|1|2|1|801\n"),
         "Invalid order star."},
        {"text for a number", withField(t, star, 6, "x"), "Invalid number in checkpoint records."},
        {"text for the seed", withField(t, "RANDOMSEED|", 1, "seed"),
         "Invalid number in checkpoint records."},
        {"campaign high 0", withField(t, "CAMPAIGN|", 1, "0"), incomplete},
        {"campaign low 0", withField(t, "CAMPAIGN|", 2, "0"), incomplete},
        {"campaign low too large", withField(t, "CAMPAIGN|", 2, "2147483648"), incomplete},
        {"route under one end only", without(t, link), "Invalid star routes."},
        {"route to its own star", withLines(t, "LINK|1|1\n"), "Invalid star routes."},
        {"the same route twice", withLines(t, link + "\n"), "Invalid star routes."},
        {"player name over 24", withField(t, "PLAYER|1|", 2, std::string(25, 'n')),
         "Invalid player name."},
        {"player name with a line feed", withField(t, "PLAYER|1|", 2, "Ho%0Ast"),
         "Invalid player name."},
        {"player name with NUL", withField(t, "PLAYER|1|", 2, std::string("Ho\0st", 5)),
         "Invalid player name."},
        {"star name with a line feed", withField(t, star, 2, "Star%0A1"), "Invalid star name."},
        {"replay text over the cap",
         withLines(t, "RESULTREPLAY|1|0|" + std::string(131073, 'r') + "\n"),
         "Invalid replay text."},
        {"colliding turn orders", withLines(t, firstLine(t, "TURNORDER|") + "\n"), incomplete},
    };
    // Read after the first state(), which saves a checkpoint too. The later calls save under the
    // same path while the turn stays the same, so the value can be compared in every round of the
    // loop.
    const std::string masterPath = c.s.SaveLastMasterPath;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Without these two checks, a mistyped tag would give a text that is no checkpoint at all,
        // and its refusal could pass for the one under test.
        ASSERT_EQ(k.text.find("<no"), std::string::npos);
        ASSERT_EQ(k.text.find("<short"), std::string::npos);
        const std::string file = c.variant(k.text);
        EXPECT_FALSE(scr_SaveLoadMaster(c.g, file).run());
        // Only the incomplete error carries the path, so it is added here, where the variant's
        // file is known.
        const std::string error = k.error == incomplete ? incomplete + file : k.error;
        EXPECT_EQ(c.s.SaveLastError, error);
        EXPECT_EQ(c.s.SaveLastMasterPath, masterPath);
        // Compared after the error and path checks, because state() saves and may change those
        // fields.
        EXPECT_EQ(c.state(), before);
    }
    // What the format leaves open still loads: an unknown record.
    EXPECT_TRUE(scr_SaveLoadMaster(c.g, c.variant(withLines(t, "NEWRECORD|1|x\n"))).run())
        << c.s.SaveLastError;
}
