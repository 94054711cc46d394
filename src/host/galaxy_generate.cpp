/*
 * Makes a galaxy in up to three attempts from one seed and writes a JSON dump of each failed one.
 * A selector generator seeded from the galaxy seed first draws the wall variant and then the seeds
 * of the later attempts, while the first attempt uses the galaxy seed itself, so the order of
 * draws decides the result. A failed attempt is dumped and its maps released before the next
 * begins, and a dump that cannot be written ends the run.
 */
#include "host/galaxy_generate.h"

#include <nlohmann/json.hpp>

#include "game.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kAttempts = 3;
// Far more dumps of one seed and attempt than any host makes; past it the write fails.
constexpr int kMaxDumpCounter = 100000;

Json pointJson(GalaxyPoint p) {
    return Json::array({p.x, p.y});
}

Json pointsJson(const std::vector<GalaxyPoint>& points) {
    Json out = Json::array();
    for (const GalaxyPoint& p : points) out.push_back(pointJson(p));
    return out;
}

Json pairsJson(const std::vector<GalaxyWallPair>& pairs) {
    Json out = Json::array();
    for (const GalaxyWallPair& pair : pairs) out.push_back(Json::array({pair.a, pair.b}));
    return out;
}

std::string writeFailedText(const Game& g) {
    return g.ServerController.SaveRoot + "/GenerationFailures (write failed)";
}

// Names come from numbers only: the seed and attempt, then a counter while a name is taken.
std::string freeDumpPath(FileSystem& fs, const std::string& folder, int64_t galaxySeed,
                         int attemptNumber) {
    // Seed 42, attempt 2 gives Galaxy_42_2.json, then Galaxy_42_2_1.json, Galaxy_42_2_2.json and
    // so on while names are taken. A folder of that name also counts as taken. The last name tried
    // ends in _100000; if that is taken too, the result is empty.
    const std::string stem =
        "Galaxy_" + std::to_string(galaxySeed) + "_" + std::to_string(attemptNumber);
    std::string path = pathJoin(folder, stem + ".json");
    for (int counter = 1; fs.exists(path) || fs.dirExists(path); ++counter) {
        if (counter > kMaxDumpCounter) return "";
        path = pathJoin(folder, stem + "_" + std::to_string(counter) + ".json");
    }
    return path;
}

std::optional<GalaxyAttempt> generate(Game& g, int n, int64_t galaxySeed,
                                      GalaxySelection selection) {
    // Cleared only here, so a success on attempt 2 still leaves the text of attempt 1's failure.
    // Whether a galaxy was made is told by the returned value, not by this text.
    g.ServerController.GalaxyGenerationError.clear();
    int64_t attemptSeed = galaxySeed;
    for (int attemptNumber = 1; attemptNumber <= kAttempts; ++attemptNumber) {
        // The selector is drawn from only when a further attempt is needed. The selection is this
        // function's own copy, so these draws do not advance the caller's.
        if (attemptNumber > 1) attemptSeed = galaxyNextAttemptSeed(selection);
        GalaxyAttempt attempt = scr_GalaxyAttempt(n, attemptSeed, selection.pairs);
        if (attempt.valid) {
            // The text records the galaxy seed and the attempt's own seed separately, because they
            // can differ from attempt 2 on.
            attempt.metadata =
                galaxyMetadataText(attempt, galaxySeed, selection.variant, attemptNumber);
            scr_GalaxyFree(attempt);
            return attempt;
        }
        // Without a written dump no further attempt is made, even if some are left.
        if (!galaxyRecordFailure(g, attempt, galaxySeed, selection.variant, attemptNumber)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

GalaxySelection galaxySelect(int n, int64_t galaxySeed) {
    GalaxySelection selection;
    selection.selector = galaxyRandomSeeded(galaxySeed);
    // Drawn at every size, walls or not, so later attempt seeds do not depend on the size.
    selection.variant = static_cast<int>(scr_GalaxyRandom(selection.selector, 4));
    selection.pairs = scr_GalaxyCatalog(n, selection.variant);
    return selection;
}

int64_t galaxyNextAttemptSeed(GalaxySelection& selection) {
    return scr_GalaxyRandom(selection.selector, kGalaxyRandomModulus - 1);
}

// The ordered JSON type keeps the keys in the order they are added here, and dump without an
// indent puts them on one line, so moving a line changes the text.
std::string galaxyMetadataText(const GalaxyAttempt& attempt, int64_t galaxySeed, int variant,
                               int attemptNumber) {
    Json meta = Json::object();
    meta["generator"] = 2;
    meta["catalog"] = 1;
    meta["size"] = attempt.n;
    meta["pattern"] = variant;
    meta["original_seed"] = galaxySeed;
    meta["attempt_seed"] = attempt.seed;
    meta["attempt"] = attemptNumber;
    meta["wall_pairs"] = pairsJson(attempt.pairs);
    return meta.dump();
}

// The maps are released before the path is tested, so they are freed on either outcome and the
// caller has nothing left to free. On success the error text is the dump's path with the stage in
// brackets.
bool galaxyRecordFailure(Game& g, GalaxyAttempt& attempt, int64_t galaxySeed, int variant,
                         int attemptNumber) {
    const std::string path =
        scr_GalaxySaveFailure(g, attempt, galaxySeed, variant, attemptNumber, attempt.pairs);
    const std::string stage = galaxyStageName(attempt.stage);
    scr_GalaxyFree(attempt);
    if (path.empty()) {
        g.ServerController.GalaxyGenerationError = writeFailedText(g);
        return false;
    }
    g.ServerController.GalaxyGenerationError = path + " (" + stage + ")";
    return true;
}

std::optional<GalaxyAttempt> scr_GalaxyGenerate(Game& g, int n, int64_t galaxySeed) {
    return generate(g, n, galaxySeed, galaxySelect(n, galaxySeed));
}

// The pairs are replaced only after galaxySelect has made its draw, which keeps the selector in
// step. The metadata's pattern therefore still names the drawn variant, although the walls are the
// caller's.
std::optional<GalaxyAttempt> galaxyGenerateWithPairs(Game& g, int n, int64_t galaxySeed,
                                                     const std::vector<GalaxyWallPair>& pairs) {
    GalaxySelection selection = galaxySelect(n, galaxySeed);
    selection.pairs = pairs;
    return generate(g, n, galaxySeed, std::move(selection));
}

std::string scr_GalaxySaveFailure(Game& g, const GalaxyAttempt& attempt, int64_t galaxySeed,
                                  int variant, int attemptNumber,
                                  const std::vector<GalaxyWallPair>& pairs) {
    const std::string& root = g.ServerController.SaveRoot;
    // Without a save root the dump would land in whatever folder the program runs in.
    if (root.empty()) return "";
    FileSystem& fs = g.platform.files();
    const std::string folder = pathJoin(root, "GenerationFailures");
    // Whether the folder could be made is judged by looking for it again, not by what makeDirs
    // reports.
    if (!fs.dirExists(folder)) fs.makeDirs(folder);
    if (!fs.dirExists(folder)) return "";
    const std::string path = freeDumpPath(fs, folder, galaxySeed, attemptNumber);
    if (path.empty()) return "";

    Json dump = Json::object();
    dump["generator"] = 2;
    dump["build"] = g.ServerController.BuildID;
    dump["size"] = attempt.n;
    dump["pattern"] = variant;
    dump["catalog"] = 1;
    dump["original_seed"] = galaxySeed;
    dump["attempt_seed"] = attempt.seed;
    dump["rng"] = attempt.rng;
    dump["attempt"] = attemptNumber;
    dump["stage"] = galaxyStageName(attempt.stage);
    dump["local_cells"] = pointsJson(attempt.local);
    dump["contiguous_positions"] = pointsJson(attempt.pre);
    dump["world_positions"] = pointsJson(attempt.post);
    dump["active_positions"] = pointsJson(attempt.pos);
    // Taken from the parameter, not from the attempt; galaxyRecordFailure passes the attempt's own
    // pairs, so there the two agree.
    dump["wall_pairs"] = pairsJson(pairs);
    Json walls = Json::array();
    for (const auto& wall : attempt.walls) {
        walls.push_back(Json::array({pointJson(wall.first), pointJson(wall.second)}));
    }
    dump["walls"] = std::move(walls);
    Json edges = Json::array();
    for (const GalaxyEdge& edge : attempt.edges) edges.push_back(Json::array({edge.a, edge.b}));
    dump["edges"] = std::move(edges);
    dump["master"] = attempt.master;
    const std::string text = dump.dump();

    std::string error;
    if (replaceFileAtomic(fs, path, text, error) != FileStep::None) return "";
    // Confirm by reading back: a dump that does not read as written is no diagnosis.
    const std::optional<std::string> back = fs.readAll(path);
    if (!back) return "";
    // Only the part before the first line break is compared, so a line break at the end of the
    // file does no harm. The JSON text has none of its own, as dump writes one line and escapes
    // breaks inside strings. With no break found, the whole file is compared.
    const std::string firstLine = back->substr(0, back->find('\n'));
    if (firstLine != text) return "";
    return path;
}

// Clearing the lookup alone would keep its capacity, so shrink_to_fit asks for that memory back as
// well.
void scr_GalaxyFree(GalaxyAttempt& attempt) {
    attempt.links.release();
    attempt.rejected.release();
    attempt.lookup.clear();
    attempt.lookup.shrink_to_fit();
}
