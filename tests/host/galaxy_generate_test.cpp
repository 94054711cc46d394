// The generation driver: attempts, metadata, the frame-sliced order of calls, failure dumps.
#include "host/galaxy_generate.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "galaxy_check.h"
#include "game.h"
#include "test_support.h"

namespace {

using nlohmann::json;

// Walls on all four sides of the middle sector of a 3 x 3 galaxy: every attempt fails.
const std::vector<GalaxyWallPair> kEnclosed{{2, 5}, {4, 5}, {5, 6}, {5, 8}};

// A fresh host whose save root lies in its own temporary folder.
struct Host {
    // Declared first because g and root are initialised from it; it owns the game that g refers
    // to.
    std::unique_ptr<TestGame> t = makeTestGame();
    Game& g = t->game;
    std::string root = t->platform.root() + "/saves";

    Host() { g.ServerController.SaveRoot = root; }

    // A missing file gives null and unparsable text a discarded value, without an exception;
    // neither passes is_object().
    json readJson(const std::string& path) {
        const auto text = t->platform.files().readAll(path);
        if (!text) return json();
        return json::parse(*text, nullptr, false);
    }
};

// Each test gets its own Host through inheritance, while the write-failure test also creates Hosts
// directly, one per case.
struct GenerateTest : ::testing::Test, Host {};

// The galaxy start-up's way: the same operations, one attempt step at a time with pauses.
std::optional<GalaxyAttempt> generateSliced(Game& g, int n, int64_t seed) {
    // The selection must live across all attempts: it holds the generator state from which
    // galaxyNextAttemptSeed draws the seeds of attempts 2 and 3.
    GalaxySelection selection = galaxySelect(n, seed);
    g.ServerController.GalaxyGenerationError.clear();
    int attemptNumber = 1;
    GalaxyAttempt attempt = scr_GalaxyAttemptBegin(n, seed, selection.pairs);
    for (;;) {
        const GalaxyStage stage = attempt.stage;
        // A slice ends when the stage changes, as the start-up job's does.
        for (int i = 0; i < 37 && !attempt.done && attempt.stage == stage; ++i) {
            scr_GalaxyAttemptStep(attempt);
        }
        // An unfinished attempt goes round again, and the next slice takes up whatever stage it
        // has reached.
        if (!attempt.done) continue;
        if (attempt.valid) {
            // Written before the maps are freed, and with the attempt number in it, so comparing
            // metadata also compares how many attempts each way needed.
            attempt.metadata = galaxyMetadataText(attempt, seed, selection.variant, attemptNumber);
            scr_GalaxyFree(attempt);
            return attempt;
        }
        // The dump is written before the attempt limit is looked at, so the third failure leaves
        // one too. If recording fails, no further attempt is made.
        if (!galaxyRecordFailure(g, attempt, seed, selection.variant, attemptNumber) ||
            attemptNumber == 3) {
            return std::nullopt;
        }
        ++attemptNumber;
        // Only the seed changes between attempts; size and walls stay as first selected.
        attempt = scr_GalaxyAttemptBegin(n, galaxyNextAttemptSeed(selection), selection.pairs);
    }
}

}  // namespace

TEST_F(GenerateTest, SameSeedSameGalaxyWhetherWholeOrSliced) {
    const std::optional<GalaxyAttempt> once = scr_GalaxyGenerate(g, 7, 424242);
    ASSERT_TRUE(once.has_value());
    // The second run on the same Game would differ if the first left behind state that influences
    // generation.
    const std::optional<GalaxyAttempt> twice = scr_GalaxyGenerate(g, 7, 424242);
    const std::optional<GalaxyAttempt> sliced = generateSliced(g, 7, 424242);
    ASSERT_TRUE(twice && sliced);
    for (const GalaxyAttempt* other : {&*twice, &*sliced}) {
        EXPECT_EQ(other->post, once->post);
        EXPECT_EQ(other->edges, once->edges);
        EXPECT_EQ(other->metadata, once->metadata);
    }
    EXPECT_TRUE(checkGalaxy(*once).ok());
    // The maps are released; positions, routes and master stay readable.
    EXPECT_TRUE(once->links.released());
    EXPECT_TRUE(once->rejected.released());
    EXPECT_TRUE(once->lookup.empty());
    EXPECT_EQ(static_cast<int>(once->master.size()), once->count);
}

TEST_F(GenerateTest, FirstAttemptMetadataAndNoDump) {
    // This is 2^53 - 1, so a seed that passed through a narrower type on its way into the metadata
    // would come back changed.
    const int64_t seed = 9007199254740991;  // the largest seed the runtime hands out
    const std::optional<GalaxyAttempt> galaxy = scr_GalaxyGenerate(g, 5, seed);
    ASSERT_TRUE(galaxy.has_value());
    EXPECT_EQ(g.ServerController.GalaxyGenerationError, "");
    // The failure folder is created only when there is something to dump, so a first-attempt
    // success must leave none.
    EXPECT_FALSE(t->platform.files().dirExists(root + "/GenerationFailures"));

    EXPECT_EQ(galaxy->metadata.find('\n'), std::string::npos);
    const json meta = json::parse(galaxy->metadata, nullptr, false);
    ASSERT_TRUE(meta.is_object());
    // The expected variant is drawn here directly, as the first draw below 4 from a generator
    // seeded with the galaxy's seed, rather than taken from galaxySelect.
    GalaxyRandomState selector = galaxyRandomSeeded(seed);
    const int variant = static_cast<int>(scr_GalaxyRandom(selector, 4));
    // The default -1 turns a missing key into a failed comparison instead of an exception.
    EXPECT_EQ(meta.value("generator", -1), 2);
    EXPECT_EQ(meta.value("catalog", -1), 1);
    EXPECT_EQ(meta.value("size", -1), 5);
    EXPECT_EQ(meta.value("pattern", -1), variant);
    ASSERT_TRUE(meta["original_seed"].is_number_integer());
    EXPECT_EQ(meta["original_seed"].get<int64_t>(), seed);
    // The first attempt uses the original seed itself; only later ones draw from the selector.
    EXPECT_EQ(meta["attempt_seed"].get<int64_t>(), seed);
    EXPECT_EQ(meta.value("attempt", -1), 1);
    json pairs = json::array();
    // Each wall pair becomes a two-element array [a, b], in catalog order.
    for (const GalaxyWallPair& p : scr_GalaxyCatalog(5, variant)) pairs.push_back({p.a, p.b});
    EXPECT_EQ(meta["wall_pairs"], pairs);
}

TEST_F(GenerateTest, VariantIsDrawnAtEverySize) {
    // Sizes without walls still use the selector's first draw, so attempt seeds 2 and 3 are
    // those of any other size.
    for (int64_t seed : {int64_t{1}, int64_t{77}, int64_t{-3}}) {
        GalaxySelection small = galaxySelect(3, seed);
        GalaxySelection large = galaxySelect(9, seed);
        EXPECT_TRUE(small.pairs.empty());
        EXPECT_EQ(small.variant, large.variant);
        // Each call advances its selection, so the two identical lines compare different draws:
        // the seed of attempt 2, then that of attempt 3.
        EXPECT_EQ(galaxyNextAttemptSeed(small), galaxyNextAttemptSeed(large));
        EXPECT_EQ(galaxyNextAttemptSeed(small), galaxyNextAttemptSeed(large));
    }
    const std::optional<GalaxyAttempt> four = scr_GalaxyGenerate(g, 4, 5);
    ASSERT_TRUE(four.has_value());
    // The key must be present with an empty array; a missing key would read as null and fail.
    EXPECT_EQ(json::parse(four->metadata, nullptr, false)["wall_pairs"], json::array());
}

TEST_F(GenerateTest, EveryAttemptFailingLeavesThreeDumpsAndCountsUp) {
    const std::string folder = root + "/GenerationFailures";
    // One row per run with the same seed, one name per attempt. A name already taken gets a
    // counter, _1 and then _2, so earlier dumps survive.
    const std::vector<std::vector<std::string>> expected{
        {"Galaxy_7_1.json", "Galaxy_7_2.json", "Galaxy_7_3.json"},
        {"Galaxy_7_1_1.json", "Galaxy_7_2_1.json", "Galaxy_7_3_1.json"},
        {"Galaxy_7_1_2.json", "Galaxy_7_2_2.json", "Galaxy_7_3_2.json"},
    };
    GalaxySelection selection = galaxySelect(3, 7);
    // Elements of a braced list are evaluated left to right, so the two draws land in attempt
    // order.
    const int64_t seeds[3] = {7, galaxyNextAttemptSeed(selection),
                              galaxyNextAttemptSeed(selection)};
    for (const auto& names : expected) {
        EXPECT_FALSE(galaxyGenerateWithPairs(g, 3, 7, kEnclosed).has_value());
        // The error names the last dump, that of attempt 3, and the stage in which it failed.
        EXPECT_EQ(g.ServerController.GalaxyGenerationError, folder + "/" + names[2] + " (repair)");
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const std::string path = folder + "/" + names[static_cast<size_t>(attempt - 1)];
            const auto text = t->platform.files().readAll(path);
            ASSERT_TRUE(text.has_value()) << path;
            EXPECT_EQ(text->find('\n'), std::string::npos);
            const json dump = json::parse(*text, nullptr, false);
            ASSERT_TRUE(dump.is_object()) << path;
            EXPECT_EQ(dump.value("attempt", -1), attempt);
            // Every run restarts the selector from seed 7, so the same three seeds recur although
            // the file names differ.
            EXPECT_EQ(dump["attempt_seed"].get<int64_t>(), seeds[attempt - 1]);
            EXPECT_EQ(dump["original_seed"].get<int64_t>(), 7);
        }
    }

    // One dump in full, against the attempt it describes.
    const GalaxyAttempt failed = scr_GalaxyAttempt(3, 7, kEnclosed);
    // Built with the seed and walls of attempt 1, this attempt repeats the dumped one, so its
    // fields can serve as expected values.
    ASSERT_FALSE(failed.valid);
    const json dump = readJson(folder + "/Galaxy_7_1.json");
    EXPECT_EQ(dump.value("generator", -1), 2);
    EXPECT_EQ(dump["build"].get<int64_t>(), 2000004);
    EXPECT_EQ(dump.value("size", -1), 3);
    EXPECT_EQ(dump.value("pattern", -1), selection.variant);
    EXPECT_EQ(dump.value("catalog", -1), 1);
    // The generator state depends on the draws made so far, so equality shows that the dump was
    // taken where the attempt stopped.
    EXPECT_EQ(dump["rng"].get<int64_t>(), failed.rng);
    EXPECT_EQ(dump.value("stage", ""), "repair");
    // 8 stars in each of 3 * 3 sectors. The lines below sample single stars, up to the last index,
    // 71.
    ASSERT_EQ(dump["local_cells"].size(), 72u);
    EXPECT_EQ(dump["local_cells"][5], json::array({failed.local[5].x, failed.local[5].y}));
    EXPECT_EQ(dump["contiguous_positions"][71], json::array({failed.pre[71].x, failed.pre[71].y}));
    EXPECT_EQ(dump["world_positions"][40], json::array({failed.post[40].x, failed.post[40].y}));
    EXPECT_EQ(dump["active_positions"], dump["world_positions"]);
    EXPECT_EQ(dump["wall_pairs"], json::parse("[[2,5],[4,5],[5,6],[5,8]]"));
    // Pair {2, 5}: sector 2 is column 1 of row 0 with sector 5 beneath it, so their border runs
    // along y = 1280 from x = 1280 to 2560. Pair {5, 8} lies one row lower, at y = 2560.
    EXPECT_EQ(dump["walls"][0], json::parse("[[1280,1280],[2560,1280]]"));
    EXPECT_EQ(dump["walls"][3], json::parse("[[1280,2560],[2560,2560]]"));
    ASSERT_EQ(dump["edges"].size(), failed.edges.size());
    EXPECT_EQ(dump["edges"].back(), json::array({failed.edges.back().a, failed.edges.back().b}));
    EXPECT_EQ(dump["master"].get<std::vector<int>>(),
              std::vector<int>(failed.master.begin(), failed.master.end()));
}

TEST_F(GenerateTest, UnwritableDumpEndsTheGenerationAtOnce) {
    struct Case {
        const char* why;
        // A plain function pointer suffices because the lambdas capture nothing; each gets the
        // Host it is to spoil.
        void (*prepare)(Host&);
    };
    const Case cases[] = {
        {"no save root", [](Host& f) { f.g.ServerController.SaveRoot.clear(); }},
        {"folder is a file",
         [](Host& f) {
             // The save root has to exist first, so that a plain file can take the name the dump
             // folder needs.
             f.t->platform.files().makeDirs(f.root);
             f.t->platform.files().writeAll(f.root + "/GenerationFailures", "x");
         }},
        {"write step fails",
         [](Host& f) { f.t->platform.files_.failReplaceStep(FileStep::WriteTemp); }},
        {"rename fails",
         [](Host& f) { f.t->platform.files_.failReplaceStep(FileStep::RenameTemp); }},
    };
    for (const Case& c : cases) {
        // A new Host per case keeps an injected file failure or a changed save root out of the
        // next one.
        Host f;
        c.prepare(f);
        EXPECT_FALSE(galaxyGenerateWithPairs(f.g, 3, 7, kEnclosed).has_value()) << c.why;
        // When the dump cannot be written, the message names the folder instead of a file and
        // gives no stage. SaveRoot is read back from the game because one case changes it.
        EXPECT_EQ(f.g.ServerController.GalaxyGenerationError,
                  f.g.ServerController.SaveRoot + "/GenerationFailures (write failed)")
            << c.why;
        // No second attempt was dumped.
        EXPECT_FALSE(f.t->platform.files().exists(f.root + "/GenerationFailures/Galaxy_7_2.json"))
            << c.why;
    }
}
