/*
 * Writes the turn replay as text: records end in ";" and their "|" fields are unsigned decimals. A
 * T record gives the turn position for what follows, F a fleet followed by its N star nodes, P a
 * purchase or construction. Routes come back as bare records that turnReplaySection frames with
 * "~GV1;" and "Z;", while purchases arrive already framed. What a route shows depends on its
 * viewer, through a search of the star map. The text cap later relies on this same framing to cut
 * a long replay between records. World and server state are only read.
 */
#include "sim/turn_replay_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "game.h"
#include "sim/concealment.h"
#include "sim/ship_stats.h"

namespace {

const obj_WorldState& world(const Game& g) {
    return g.WorldState;
}

bool playerInRange(const Game& g, int id) {
    return id >= 1 && id <= world(g).PlayerCount;
}

// Positions count from 1; 0 means the owner has no place in this round's order.
int turnPosition(const Game& g, int ownerId) {
    const auto& order = g.ServerController.PlayerTurnOrderAR;
    if (ownerId < 1 || size_t(ownerId) > order.size()) return 0;
    return std::max(0, order[size_t(ownerId - 1)]);
}

// Colour indexes as the world holds them: palette 1 and accents 0 for an id outside 1 to 225.
int paletteIndex(const Game& g, int id) {
    const auto& a = world(g).PlayerPaletteAR;
    if (id < 1 || id > kMaxHumanPlayers) return 1;
    // An id within the player limit but past the end of the list falls back to its own number as
    // the palette.
    return size_t(id) <= a.size() ? a[size_t(id - 1)] : id;
}
int accentIndex(const Game& g, int id, int role) {
    const auto& a = role == 1 ? world(g).PlayerTrimAR : world(g).PlayerHighlightAR;
    if (id < 1 || id > kMaxHumanPlayers || size_t(id) > a.size()) return 0;
    return a[size_t(id - 1)];
}

// Fields are unsigned decimals; a position is a whole world coordinate.
long long coordinate(double v) {
    // NaN, infinities and negative values become 0, as the format has no sign. 12.5 becomes 13,
    // since llround rounds halves away from zero.
    if (!std::isfinite(v) || v <= 0) return 0;
    return std::llround(v);
}

// "|" and the number (at least 0), formed on the stack: no text made per field.
void appendField(std::string& out, long long v) {
    // Room for the bar and the 19 digits of the largest 64-bit value. to_chars writes no
    // terminator, so the length comes from the end pointer.
    char buf[24];
    buf[0] = '|';
    const char* end = std::to_chars(buf + 1, buf + sizeof buf, std::max(0LL, v)).ptr;
    out.append(buf, size_t(end - buf));
}

void appendNode(const Game& g, std::string& out, int starId) {
    const obj_WorldState& w = world(g);
    long long x = 0, y = 0;
    // A star id out of range still gets its node, at position 0, 0, so the node count announced by
    // the F record stays true.
    if (starId >= 1 && starId <= w.StarCount) {
        x = coordinate(w.StarXAR[size_t(starId - 1)]);
        y = coordinate(w.StarYAR[size_t(starId - 1)]);
    }
    out += 'N';
    appendField(out, starId);
    appendField(out, x);
    appendField(out, y);
    out += ';';
}

bool hasGMIntel(const Game& g, int viewerId) {
    const auto& gm = g.ServerController.PlayerGMIntelAR;
    return viewerId >= 1 && size_t(viewerId) <= gm.size() && gm[size_t(viewerId - 1)];
}

// Concealed on every channel for its owner: its path would show what the map hides.
bool fleetCloaked(const Game& g, int shipRow, int ownerId) {
    // All three low bits must be set; a fleet concealed on only some channels is not treated as
    // cloaked here.
    return scr_EntityConcealmentMask(g, 0, shipRow, ownerId, 0) == 7;
}

// Splits a turn replay section's records into units that must stay together: a fleet with
// its nodes, or any other single record. The final "Z;" is not included.
std::vector<std::string> recordUnits(const std::string& records) {
    std::vector<std::string> units;
    size_t at = 0;
    while (at < records.size()) {
        size_t end = records.find(';', at);
        // A last piece without its ";" is incomplete and is dropped.
        if (end == std::string::npos) break;
        std::string rec = records.substr(at, end + 1 - at);
        at = end + 1;
        if (rec == "Z;") break;
        // Every N joins the unit before it as long as that unit began with F, so "F..;N..;N..;" is
        // one unit and a cut cannot leave a fleet with fewer nodes than it announces.
        if (rec[0] == 'N' && !units.empty() && units.back()[0] == 'F')
            units.back() += rec;
        else
            units.push_back(std::move(rec));
    }
    return units;
}

// The section cut to at most `room` characters, or empty when not even its frame fits.
std::string trimTurnSection(const std::string& section, size_t room) {
    const std::string head = "~GV1;";
    const std::string tail = "Z;";
    // The frame alone takes 7 characters. The caller has already checked that the section starts
    // with "~GV1;", which is cut off by length below.
    if (room < head.size() + tail.size()) return {};
    std::string out = head;
    std::string lastPosition;  // a T record waits until something it applies to fits
    for (const std::string& u : recordUnits(section.substr(head.size()))) {
        if (u[0] == 'T') {
            lastPosition = u;
            continue;
        }
        // The first unit that does not fit ends the section, even if a later one is shorter, so
        // what remains is an unbroken start of the turn. A T still waiting at that point is left
        // out.
        if (out.size() + lastPosition.size() + u.size() + tail.size() > room) break;
        out += lastPosition;
        lastPosition.clear();
        out += u;
    }
    return out + tail;
}

// Whole volley records only: everything up to the last ";" within `room`.
std::string trimSummary(const std::string& summary, size_t room) {
    if (summary.size() <= room) return summary;
    // With room 4, "a;bb;cc;" is cut to "a;", and with room 5 to "a;bb;". Room 0 is handled apart
    // because room - 1 would wrap around.
    size_t cut = summary.rfind(';', room == 0 ? 0 : room - 1);
    return cut == std::string::npos || room == 0 ? std::string() : summary.substr(0, cut + 1);
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

std::string turnReplaySection(const std::string& records) {
    return "~GV1;" + records + "Z;";
}

// `star` is an index from 0, while viewerId counts from 1. Game master intel and the viewer's own
// star or units there answer at once; otherwise one search runs outward from the star to find a
// unit whose range covers it.
bool scr_TurnReplayCanSee(const Game& g, int viewerId, int star) {
    const obj_WorldState& w = world(g);
    if (!playerInRange(g, viewerId) || star < 0 || star >= w.StarCount) return false;
    if (hasGMIntel(g, viewerId)) return true;
    if (w.StarOwnerAR[size_t(star)] == viewerId || w.StarUnitOwnerAR[size_t(star)] == viewerId)
        return true;

    // The furthest any of the viewer's units could see decides how far the search must go.
    const int race = w.PlayerRaceIDAR[size_t(viewerId - 1)];
    // The range of a scouting ship of this race: base 1 plus the race bonus. Whether a ship row
    // scouts at all is tested during the search.
    const int shipRange = scr_RaceScoutingRange(w, race, 1, true);
    std::vector<int> structureRange(size_t(std::max(0, w.StructureTypeCount)), 0);
    int reach = shipRange;
    for (int t = 0; t < w.StructureTypeCount; ++t) {
        structureRange[size_t(t)] = scr_RaceScoutingRange(
            w, race, w.StructureIntelRangeAR[size_t(t)], w.StructureScoutingAR[size_t(t)]);
        reach = std::max(reach, structureRange[size_t(t)]);
    }
    if (reach <= 0) return false;

    // Hops from the viewed star, -1 while unreached. Breadth-first order makes the first depth
    // given to a star its smallest.
    std::vector<int> depth(size_t(w.StarCount), -1);
    std::vector<int> queue;
    queue.reserve(size_t(w.StarCount));
    depth[size_t(star)] = 0;
    queue.push_back(star);
    for (size_t head = 0; head < queue.size(); ++head) {
        const int s = queue[head];
        const int d = depth[size_t(s)];
        int range = 0;
        if (w.StarUnitOwnerAR[size_t(s)] == viewerId) {
            // All scouting ships share one range, so the first row that is present and scouts
            // settles it.
            for (int row = 0; row < w.ShipTypeCount && range < shipRange; ++row)
                if (w.StarShipCountAR.get(s, row) > 0 && scr_ShipHasScouting(w, race, row))
                    range = shipRange;
        }
        if (w.StarOwnerAR[size_t(s)] == viewerId) {
            for (int t = 0; t < w.StructureTypeCount; ++t)
                if (w.StarStructureAR.get(s, t)) range = std::max(range, structureRange[size_t(t)]);
        }
        if (range > 0 && d <= range) return true;
        // Stars at the largest range are still tested above but not expanded: with reach 2,
        // nothing at depth 3 is ever queued.
        if (d >= reach) continue;
        const int n =
            std::min<int>(w.ConnectionCountAR[size_t(s)], int(w.ConnectionAR[size_t(s)].size()));
        for (int k = 0; k < n; ++k) {
            const int next = w.ConnectionAR[size_t(s)][size_t(k)];
            // The depth doubles as the visited mark, so a star is queued at most once even where
            // links form loops.
            if (next < 0 || next >= w.StarCount || depth[size_t(next)] >= 0) continue;
            depth[size_t(next)] = d + 1;
            queue.push_back(next);
        }
    }
    return false;
}

std::string scr_TurnReplayRoute(const Game& g, int ownerId, int shipTypeId, int quantity,
                                std::span<const int> route, int viewerId) {
    const obj_WorldState& w = world(g);
    const int row = scr_ShipIndexFromID(g, shipTypeId);
    if (row < 0 || quantity <= 0 || route.empty() || route[0] <= 0) return {};
    // route[0] is the number of stars and their ids follow. A count larger than the ids present is
    // cut to what the span holds.
    const size_t nodes = std::min(size_t(route[0]), route.size() - 1);
    if (nodes == 0) return {};

    const bool own = viewerId == ownerId;
    // For a viewer who is neither the owner nor has game master intel, a fully cloaked fleet shows
    // its arrival only.
    const bool onlyArrival = !own && !hasGMIntel(g, viewerId) && fleetCloaked(g, row, ownerId);
    std::vector<bool> visible(nodes, false);
    for (size_t i = 0; i < nodes; ++i) {
        const int starId = route[i + 1];
        // The last star is visible to every viewer, so at least one F record follows the T. The
        // others need sight of the star, whose id is lowered by 1 to an index.
        visible[i] = own || i + 1 == nodes ||
                     (!onlyArrival && scr_TurnReplayCanSee(g, viewerId, starId - 1));
    }

    std::string out = "T";
    appendField(out, turnPosition(g, ownerId));
    out += ';';
    for (size_t i = 0; i < nodes;) {
        if (!visible[i]) {
            ++i;
            continue;
        }
        // Each unbroken run of visible stars becomes a fleet record of its own. If the first,
        // third and fourth of four stars are visible, one F has 1 node and the next has 2, and no
        // path is drawn through the hidden star.
        size_t end = i;
        while (end < nodes && visible[end]) ++end;
        out += 'F';
        appendField(out, row);
        appendField(out, quantity);
        appendField(out, w.ShipEraAR[size_t(row)]);
        appendField(out, paletteIndex(g, ownerId));
        appendField(out, accentIndex(g, ownerId, 1));
        appendField(out, accentIndex(g, ownerId, 2));
        appendField(out, static_cast<long long>(end - i));
        out += "|0;";
        for (; i < end; ++i) appendNode(g, out, route[i + 1]);
    }
    return out;
}

namespace {

// A P record's section; `built` is the structure flag (-1: none, for ships and eras).
std::string purchaseSection(const Game& g, int ownerId, int starId, int purchaseCode, int quantity,
                            int built) {
    const obj_WorldState& w = world(g);
    long long x = 0, y = 0;
    if (starId >= 1 && starId <= w.StarCount) {
        x = coordinate(w.StarXAR[size_t(starId - 1)]);
        y = coordinate(w.StarYAR[size_t(starId - 1)]);
    }
    // The era is the owner's own, not that of the purchased type; an owner outside the world
    // counts as era 1.
    const int era = playerInRange(g, ownerId) ? w.PlayerEraAR[size_t(ownerId - 1)] : 1;
    std::string out = "~GV1;T";
    appendField(out, turnPosition(g, ownerId));
    out += ";P";
    appendField(out, purchaseCode);
    appendField(out, quantity);
    appendField(out, era);
    appendField(out, paletteIndex(g, ownerId));
    appendField(out, accentIndex(g, ownerId, 1));
    appendField(out, accentIndex(g, ownerId, 2));
    appendField(out, starId);
    appendField(out, x);
    appendField(out, y);
    // Only structures carry this last field, so a ship or era record is one field shorter.
    if (built >= 0) appendField(out, built);
    out += ";Z;";
    return out;
}

}  // namespace

std::string scr_TurnReplayPurchase(const Game& g, int ownerId, int starId, int purchaseCode,
                                   int quantity) {
    // These nine codes match the structure rows 0 to 8 of scr_TurnReplayConstruction, and a
    // purchase reports the structure as built.
    const bool structure = purchaseCode >= 2001 && purchaseCode <= 2009;
    return purchaseSection(g, ownerId, starId, purchaseCode, quantity, structure ? 1 : -1);
}

std::string scr_TurnReplayConstruction(const Game& g, int ownerId, int starId, int structureRow,
                                       bool completed) {
    if (structureRow < 0 || structureRow > 8) return "";
    // Row 0 becomes code 2001 and row 8 code 2009. The flag is 0 while construction is still
    // pending, which differs from the -1 that omits the field.
    return purchaseSection(g, ownerId, starId, 2001 + structureRow, 1, completed ? 1 : 0);
}

std::string replayTextCap(std::string&& text, size_t limit) {
    // A text within the limit is moved out without a copy; a longer one goes to the const
    // overload, which does the cutting.
    if (text.size() <= limit) return std::move(text);
    return replayTextCap(std::as_const(text), limit);
}

std::string replayTextCap(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;

    // The volley summary, then each "~" section on its own.
    const size_t first = text.find('~');
    // With no "~" in the text, this takes all of it as the summary and the loop below does not
    // run.
    std::string summary = text.substr(0, first);
    std::vector<std::string> sections;
    for (size_t at = first; at != std::string::npos;) {
        size_t next = text.find('~', at + 1);
        sections.push_back(
            text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }

    // A combat replay is the one part a client can do without: it shows "unavailable".
    std::erase_if(sections, [](const std::string& s) { return startsWith(s, "~HX2;"); });

    // The summary is served first and may use the whole limit; the sections share what is left, in
    // their original order.
    summary = trimSummary(summary, limit);
    size_t used = summary.size();
    std::string out = summary;
    for (const std::string& s : sections) {
        std::string kept = s;
        // Only a turn section can be shortened; any other that does not fit is dropped whole, and
        // later ones are still tried. With limit 100 and a summary of 40, a turn section of 80 is
        // cut to at most 60. What is kept never exceeds the limit, so limit - used cannot wrap
        // around.
        if (used + s.size() > limit)
            kept = startsWith(s, "~GV1;") ? trimTurnSection(s, limit - used) : std::string();
        used += kept.size();
        out += kept;
    }
    return out;
}
