/*
 * Turns one line of JSON into a complete game position, or into a single reason for refusing it.
 * Small typed readers test presence, type and range together; the player and star readers are
 * built on them, and the whole-document pass adds the rules that span several entries. Players are
 * read before stars because star owners are limited by the number of players. Nothing here changes
 * the world: values gather in a local scenario that is handed out only when no rule has failed.
 */
#include "devtools/territory_fixture.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game.h"
#include "host/order_acceptance.h"
#include "net/snapshot_message.h"
#include "platform/files.h"
#include "sim/rule_tables.h"

namespace {

using Json = nlohmann::json;

// 32 MiB, passed to the file reader as its limit, so an oversized file is refused before any
// parsing.
constexpr size_t kFixtureMaxBytes = 32u << 20;
constexpr int kMinPlayers = 2, kMaxPlayers = 50;
// The same number as the order slots per seat in the host's order store, where seat k starts at k
// * 256. A higher limit here would let one seat's orders run into the next seat's.
constexpr size_t kMaxOrders = 256;
constexpr size_t kMaxMetadata = 65536;
// Numbers pass through a double on their way in, and up to this size a double still tells each
// whole number from its neighbours. It bounds the seeds, which would otherwise change silently
// when rounded.
constexpr double kSafeWhole = 9007199254740991.0;  // 2^53 - 1

// One failed rule ends the check; the first reason is kept.
struct Check {
    std::string why;
    // Returns false in each case, so a reader can record its reason and leave in one statement.
    bool fail(std::string reason) {
        if (why.empty()) why = std::move(reason);
        return false;
    }
};

// The pointer refers into the parsed document, so it is valid only while that document lives. A
// missing key gives null, which the readers below treat as a failed rule.
const Json* member(const Json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Both bounds are inclusive. `out` is written before the range test, so after a false result it
// may hold the refused value.
bool number(const Json* v, double lo, double hi, double& out) {
    if (!v || !v->is_number()) return false;
    out = v->get<double>();
    return std::isfinite(out) && out >= lo && out <= hi;
}

// Judges the value, not its spelling: 3.0 passes as 3, while 3.5 is refused. The range is tested
// before the cast, so the conversion to int64_t cannot overflow with the bounds used here.
bool whole(const Json* v, double lo, double hi, int64_t& out) {
    double d = 0;
    if (!number(v, lo, hi, d) || d != std::floor(d)) return false;
    out = int64_t(d);
    return true;
}

// Since the bounds are ints, narrowing an accepted value loses nothing. `out` keeps its old value
// on failure. Equal bounds demand one exact value, as for the version or a star's id.
bool wholeInt(const Json& o, const char* key, int lo, int hi, int& out) {
    int64_t v = 0;
    if (!whole(member(o, key), lo, hi, v)) return false;
    out = int(v);
    return true;
}

// Null covers a missing key, another type and a wrong length alike, so callers give one reason for
// all three. Passing the same number twice demands an exact length.
const Json* array(const Json& o, const char* key, size_t lo, size_t hi) {
    const Json* v = member(o, key);
    if (!v || !v->is_array() || v->size() < lo || v->size() > hi) return nullptr;
    return v;
}

bool knownRace(const RuleTables& rules, int race) {
    return std::find(rules.RaceIDAR.begin(), rules.RaceIDAR.end(), race) != rules.RaceIDAR.end();
}

bool readPlayer(const Json& e, const RuleTables& rules, TerritoryPlayer& p, Check& c) {
    if (!e.is_object()) return c.fail("a player is not an object");
    const Json* name = member(e, "name");
    if (!name || !name->is_string()) return c.fail("a player name is not a text");
    p.name = name->get<std::string>();
    if (p.name.size() > kSnapMaxPlayerName) return c.fail("a player name is too long");
    // Works on bytes as unsigned values, so each byte of a multi-byte UTF-8 character is above 126
    // and refused. An empty name passes.
    for (unsigned char ch : p.name)
        if (ch < 32 || ch > 126) return c.fail("a player name holds an unprintable character");
    // The wide range only keeps the value within an int; the race table makes the real decision.
    if (!wholeInt(e, "race", 0, 1 << 30, p.race) || !knownRace(rules, p.race))
        return c.fail("a player race is not in the race table");
    const int most = int(kSnapMaxCredits);
    if (!wholeInt(e, "credits", 0, most, p.credits) || !wholeInt(e, "scrap", 0, most, p.scrap) ||
        !wholeInt(e, "owed", 0, most, p.owed))
        return c.fail("player credits or scrap outside 0 to 1000000");
    if (!wholeInt(e, "era", 1, 5, p.era)) return c.fail("a player era outside 1 to 5");
    if (!wholeInt(e, "palette", 0, int(kSnapMaxPalette), p.palette) ||
        !wholeInt(e, "trim", 0, int(kSnapMaxAccent), p.trim) ||
        !wholeInt(e, "highlight", 0, int(kSnapMaxAccent), p.highlight))
        return c.fail("a player colour out of range");
    if (!wholeInt(e, "home", 0, kTerritoryStars - 1, p.home))
        return c.fail("a player home is no star index");
    const Json* knowledge = array(e, "knowledge", kTerritoryStars, kTerritoryStars);
    if (!knowledge) return c.fail("a player's knowledge is not one entry per star");
    for (const Json& k : *knowledge) {
        // Three flags packed into one number: 5 is 1 + 4, a known star with current intel but
        // without known routes. The upper bound of 7 leaves no room for undefined bits.
        int64_t bits = 0;
        if (!whole(&k, 0, 7, bits)) return c.fail("a knowledge entry outside 0 to 7");
        p.knowledge.push_back(uint8_t(bits));
    }
    const Json* orders = array(e, "orders", 0, kMaxOrders);
    if (!orders) return c.fail("a player's orders are not a list of at most 256");
    for (const Json& row : *orders) {
        if (!row.is_array() || row.size() != size_t(kOrderRowFields))
            return c.fail("an order is not 23 numbers");
        OrderRow r{};
        for (size_t k = 0; k < r.size(); ++k) {
            int64_t v = 0;
            // The upper bound is the largest uint32_t, so the cast on the next line keeps the
            // value whole.
            if (!whole(&row[k], 0, 4294967295.0, v)) return c.fail("an order field is no number");
            r[k] = uint32_t(v);
        }
        // The shape of the row is settled by now; this applies the host's own field rules, with
        // star references judged against 800 stars. Null means accepted, otherwise the text
        // completes the reason.
        if (const char* refusal = orderRowFieldRefusal(r, kTerritoryStars))
            return c.fail(std::string("an order with ") + refusal);
        p.orders.push_back(r);
    }
    return true;
}

bool readStar(const Json& e, int index, int players, const RuleTables& rules, TerritoryStar& s,
              Check& c) {
    if (!e.is_object()) return c.fail("a star is not an object");
    // Position and id are tied together: entry 0 must carry id 1 and entry 799 id 800. Later code
    // can therefore move between index and id by adding or subtracting 1.
    if (!wholeInt(e, "id", index + 1, index + 1, s.id))
        return c.fail("a star id is not its index + 1");
    // Owners are player numbers from 1, with 0 for none, unlike turn_order and links, which count
    // from 0.
    if (!wholeInt(e, "owner", 0, players, s.owner) ||
        !wholeInt(e, "unit_owner", 0, players, s.unitOwner))
        return c.fail("a star owner is no player");
    if (!number(member(e, "x"), 0, kTerritoryMaxCoordinate, s.x) ||
        !number(member(e, "y"), 0, kTerritoryMaxCoordinate, s.y))
        return c.fail("a star position outside 0 to 12800");
    if (!wholeInt(e, "income", 0, int(kSnapMaxCredits), s.income))
        return c.fail("a star income out of range");
    // A negative type count would become an enormous size_t; raised to 0, it demands an empty list
    // instead.
    const size_t shipTypes = size_t(std::max(0, rules.ShipTypeCount));
    const Json* ships = array(e, "ships", shipTypes, shipTypes);
    if (!ships) return c.fail("a star's ships are not one count per ship type");
    for (const Json& n : *ships) {
        int64_t v = 0;
        if (!whole(&n, 0, kSnapMaxShips, v)) return c.fail("a ship count outside 0 to 10000");
        s.ships.push_back(int(v));
    }
    const size_t structureTypes = size_t(std::max(0, rules.StructureTypeCount));
    const Json* structures = array(e, "structures", structureTypes, structureTypes);
    if (!structures) return c.fail("a star's structures are not one per structure type");
    for (const Json& n : *structures) {
        double v = 0;
        if (!number(&n, -kSafeWhole, kSafeWhole, v)) return c.fail("a structure flag is no number");
        // Any nonzero number sets the flag, so 1 and -2 both read as true.
        s.structures.push_back(v != 0);
    }
    const Json* links = array(e, "links", 0, kTerritoryStars - 1);
    if (!links) return c.fail("a star's links are not a list");
    for (const Json& n : *links) {
        int64_t v = 0;
        // Links are star indexes, not ids. Refusing self links and repeats here leaves only the
        // reverse direction to be tested once all stars are read.
        if (!whole(&n, 0, kTerritoryStars - 1, v) || v == index)
            return c.fail("a link is no other star's index");
        if (std::find(s.links.begin(), s.links.end(), int(v)) != s.links.end())
            return c.fail("a link listed twice");
        s.links.push_back(int(v));
    }
    // A star without ships has no unit owner, as in the world.
    int units = 0;
    for (int n : s.ships) units += n;
    if (units == 0 && s.unitOwner != 0) return c.fail("a unit owner without ships");
    return true;
}

bool parseAll(const Json& root, const RuleTables& rules, TerritoryScenario& out, Check& c) {
    if (!root.is_object()) return c.fail("the fixture is not an object");
    int version = 0, size = 0, round = 0;
    if (!wholeInt(root, "version", 1, 1, version)) return c.fail("version is not 1");
    if (!wholeInt(root, "size", 10, 10, size)) return c.fail("size is not 10");
    if (!wholeInt(root, "round", kTerritoryRound, kTerritoryRound, round))
        return c.fail("round is not 21");
    if (!whole(member(root, "seed"), -kSafeWhole, kSafeWhole, out.seed) ||
        !whole(member(root, "random_seed"), -kSafeWhole, kSafeWhole, out.randomSeed))
        return c.fail("a seed is not a whole number");
    const Json* metadata = member(root, "metadata");
    if (!metadata) return c.fail("metadata is missing");
    // A text is kept as it stands, and any other JSON value is stored as its serialized form. The
    // length limit applies to the result.
    out.metadata = metadata->is_string() ? metadata->get<std::string>() : metadata->dump();
    if (out.metadata.size() > kMaxMetadata) return c.fail("metadata is too long");

    const Json* players = array(root, "players", kMinPlayers, kMaxPlayers);
    if (!players) return c.fail("players is not a list of 2 to 50");
    for (const Json& e : *players) {
        TerritoryPlayer p;
        if (!readPlayer(e, rules, p, c)) return false;
        out.players.push_back(std::move(p));
    }
    const int playerCount = int(out.players.size());
    const Json* stars = array(root, "stars", kTerritoryStars, kTerritoryStars);
    if (!stars) return c.fail("stars is not a list of exactly 800");
    for (int s = 0; s < kTerritoryStars; ++s) {
        TerritoryStar star;
        if (!readStar((*stars)[size_t(s)], s, playerCount, rules, star, c)) return false;
        out.stars.push_back(std::move(star));
    }
    // Needs a second pass: a link from star 0 to star 5 cannot be compared until star 5 has been
    // read. The indexes are already known to be in range, so the lookup needs no test.
    for (int s = 0; s < kTerritoryStars; ++s) {
        for (int o : out.stars[size_t(s)].links) {
            const std::vector<int>& back = out.stars[size_t(o)].links;
            if (std::find(back.begin(), back.end(), s) == back.end())
                return c.fail("a link without its reverse");
        }
    }

    // Lists seats from 0 in playing order, each at most once. It may be shorter than the player
    // list, or empty.
    const Json* order = array(root, "turn_order", 0, size_t(playerCount));
    if (!order) return c.fail("turn_order is not a list of at most one entry per player");
    for (const Json& e : *order) {
        int64_t seat = 0;
        if (!whole(&e, 0, playerCount - 1, seat)) return c.fail("turn_order names no seat");
        if (std::find(out.turnOrder.begin(), out.turnOrder.end(), int(seat)) != out.turnOrder.end())
            return c.fail("turn_order names a seat twice");
        out.turnOrder.push_back(int(seat));
    }
    if (!wholeInt(root, "deck_position", 0, 52, out.deckPosition))
        return c.fail("deck_position outside 0 to 52");
    const Json* deck = member(root, "deck");
    // At position 52 the whole deck is used up, so the ranks may be left out and stay zero. Below
    // 52 they are required, and a deck that is present is checked at either position.
    if (out.deckPosition < 52 || deck) {
        if (!deck || !deck->is_array() || deck->size() != out.deck.size())
            return c.fail("deck is not 52 ranks");
        for (size_t i = 0; i < out.deck.size(); ++i) {
            int64_t rank = 0;
            if (!whole(&(*deck)[i], 1, 13, rank)) return c.fail("a deck rank outside 1 to 13");
            out.deck[i] = int(rank);
        }
    }
    return true;
}

}  // namespace

std::optional<TerritoryScenario> territoryScenarioParse(std::string_view line,
                                                        const RuleTables& rules, std::string* why) {
    Check c;
    TerritoryScenario out;
    // The fixture is one line: anything after the line's end (but a last line break) is refused.
    const size_t end = line.find('\n');
    // For "{}" followed by a line break, end is 2 and the size 3, which passes. JSON spread over
    // several lines is refused here without being parsed.
    if (end != std::string_view::npos && end + 1 != line.size()) {
        c.fail("the fixture is more than one line");
    } else {
        // With exceptions switched off, malformed input comes back as a discarded value instead of
        // a throw.
        const Json root = Json::parse(line.substr(0, end), nullptr, false);
        if (root.is_discarded())
            c.fail("the fixture is not JSON");
        else
            (void)parseAll(root, rules, out, c);
    }
    // The recorded reason decides the result, not a return value. The partly filled scenario is
    // dropped, and `why` is written only on refusal.
    if (!c.why.empty()) {
        if (why) *why = c.why;
        return std::nullopt;
    }
    return out;
}

std::optional<TerritoryScenario> scr_TerritoryScenarioRead(Game& g) {
    const std::string path = pathJoin(g.platform.dataRoot(), kTerritoryFixtureName);
    bool tooLarge = false;
    const std::optional<std::string> text =
        g.platform.files().readAllAtMost(path, kFixtureMaxBytes, tooLarge);
    // Ends without a log entry when the reader returns no text; only a broken fixture rule is
    // logged below.
    if (!text) return std::nullopt;
    std::string why;
    // The world state serves as the rule tables, so races and type counts are compared with those
    // of the running game.
    std::optional<TerritoryScenario> parsed = territoryScenarioParse(*text, g.WorldState, &why);
    if (!parsed) g.platform.log().debug("Territory fixture refused: " + why);
    return parsed;
}
