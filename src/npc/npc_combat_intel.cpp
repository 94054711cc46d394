// NPC combat intel records: init, apply to the NPC view, save and read back.
#include "npc/npc_combat_intel.h"

#include <algorithm>
#include <climits>

#include "game.h"
#include "sim/ship_stats.h"
#include "storage/save_codec.h"

namespace {

// Moves combat intel records between the world's player-by-star grids, the NPC view and the
// checkpoint. On the way out, npcCombatIntelSectionLines checks the stored texts again and closes
// the section with a count. On the way in, the reader collects records without touching the world,
// and npcCombatIntelRestore puts them into freshly reset grids. Applying works on the report texts
// already captured in the view, not on the grids. The eligibility and validity checks leave their
// numbers in the shared NPCCombatIntelDecodedAR, so a caller has to read that vector after its own
// check and before the next one.
constexpr std::string_view kEndTag = "NPCINTELEND|1|";

using F = NPCCombatIntelField;

// Saturates instead of wrapping: a decoded 3000000000 becomes 2147483647, so an oversized number
// cannot turn negative.
int clampInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

void saveWriteLine(Game& g, const std::string& line) {
    scr_SaveWriteLine(g, line);
}

}  // namespace

// Setting the version is what turns saving on: at version 0 npcCombatIntelSectionLines writes
// nothing, while after a reset it writes at least the end line. Negative player or star counts are
// treated as 0.
void npcCombatIntelReset(Game& g) {
    obj_WorldState& w = g.WorldState;
    const int players = std::clamp(w.PlayerCount, 0, kMaxHumanPlayers);
    const int stars = std::max(0, w.StarCount);
    w.NPCCombatIntelVersion = kNPCCombatIntelVersion;
    w.NPCCombatIntelTextAR.resize(players, stars, std::string());
    w.NPCCombatIntelRoundAR.resize(players, stars, 0);
    w.NPCCombatIntelSequenceAR.resize(players, stars, 0);
}

Resumable<bool> scr_NPCCombatIntelInit(Game& g) {
    npcCombatIntelReset(g);
    co_return true;
}

Resumable<bool> scr_NPCCombatIntelApply(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    const int playerId = c.NPCPlayerID;
    const int round = c.NPCSnapshotTurn;
    const int shipTypes = g.WorldState.ShipTypeCount;
    const int structures = g.WorldState.StructureTypeCount;
    // Only the stars the view was built for.
    size_t stars = static_cast<size_t>(std::max(0, g.WorldState.StarCount));
    // The shortest array decides how far the loop runs. With 40 stars and one array of 30 entries,
    // indexes 0 to 29 are handled and the rest are left alone.
    for (size_t n :
         {c.NPCKnownAR.size(), c.NPCIntelAR.size(), c.NPCFreshIntelAR.size(),
          c.NPCObservedRaceAR.size(), c.NPCCombatTargetKnownAR.size(), c.NPCReportTextAR.size(),
          c.NPCReportStatusAR.size(), c.NPCReportRoundAR.size(), c.NPCReportSequenceAR.size(),
          c.NPCOwnerAR.size(), c.NPCUnitOwnerAR.size(), c.NPCStructureDefenseAR.size(),
          c.NPCCombatEntitiesAR.size()})
        stars = std::min(stars, n);
    // A grid with too few columns rules out the whole pass, since the inner loops index up to the
    // type count. Once stars is 0, the later minimums keep it there.
    for (const Grid<int>* grid : {&c.NPCShipCountAR, &c.NPCMovementAR, &c.NPCAttackStatAR,
                                  &c.NPCDefenseStatAR, &c.NPCCARDStatAR})
        if (grid->cols() < shipTypes)
            stars = 0;
        else
            stars = std::min(stars, static_cast<size_t>(grid->rows()));
    for (const Grid<bool>* grid : {&c.NPCCustomEstimatedAR, &c.NPCFreshShipKnownAR})
        if (grid->cols() < shipTypes)
            stars = 0;
        else
            stars = std::min(stars, static_cast<size_t>(grid->rows()));
    for (const Grid<bool>* grid : {&c.NPCStructureAR, &c.NPCFreshStructureKnownAR})
        if (grid->cols() < structures)
            stars = 0;
        else
            stars = std::min(stars, static_cast<size_t>(grid->rows()));
    if (c.NPCStructurePowerAR.cols() < structures)
        stars = 0;
    else
        stars = std::min(stars, static_cast<size_t>(c.NPCStructurePowerAR.rows()));

    for (size_t i = 0; i < stars; ++i) {
        co_await scr_ServerWorkBudget(g);
        const int s = static_cast<int>(i);
        if (c.NPCReportTextAR[i].empty()) continue;
        // Set before the check, so a report that fails it keeps this status and changes nothing
        // else in the view.
        c.NPCReportStatusAR[i] = "INELIGIBLE";
        // Copied: the check below replaces the decoded numbers only on the next call.
        if (!scr_NPCCombatIntelEligible(g, c.NPCReportTextAR[i], playerId, s + 1, round)) continue;
        const std::vector<int64_t> v = c.NPCCombatIntelDecodedAR;
        c.NPCReportRoundAR[i] = clampInt(v[F::Round]);
        c.NPCReportSequenceAR[i] = clampInt(v[F::Sequence]);
        const int owner = clampInt(v[F::Owner]);
        const int race = clampInt(v[F::OwnerRace]);
        // A star seen this round outranks the report. The races must match and both owners must
        // fall in the same class: this seat, nobody, or another seat. For seat 2, a report naming
        // owner 3 passes when owner 4 of the same race is seen, and the seen owner stays; a report
        // naming owner 0 is refused. The test comes before the first count is written, so a
        // refused report leaves no half-merged star.
        if (c.NPCFreshIntelAR[i]) {
            const int seenOwner = c.NPCOwnerAR[i];
            if (race != c.NPCObservedRaceAR[i] || (owner == playerId) != (seenOwner == playerId) ||
                (owner == 0) != (seenOwner == 0)) {
                c.NPCReportStatusAR[i] = "VISIBLE_OWNER_CHANGED";
                continue;
            }
        } else {
            c.NPCOwnerAR[i] = owner;
            c.NPCObservedRaceAR[i] = race;
        }
        c.NPCReportStatusAR[i] = "APPLIED";
        c.NPCIntelAR[i] = true;
        c.NPCKnownAR[i] = true;
        c.NPCCombatTargetKnownAR[i] = true;

        int total = 0;
        for (int t = 0; t < shipTypes; ++t) {
            // Cells that sight has settled this round keep their values; the report fills in the
            // others. The total below adds up both kinds.
            if (!c.NPCFreshShipKnownAR(s, t)) {
                c.NPCShipCountAR(s, t) = clampInt(v[npcCombatIntelShipField(t, 0)]);
                c.NPCMovementAR(s, t) = clampInt(v[npcCombatIntelShipField(t, 1)]);
                c.NPCAttackStatAR(s, t) = clampInt(v[npcCombatIntelShipField(t, 2)]);
                c.NPCDefenseStatAR(s, t) = clampInt(v[npcCombatIntelShipField(t, 3)]);
                c.NPCCARDStatAR(s, t) = clampInt(v[npcCombatIntelShipField(t, 4)]);
                c.NPCCustomEstimatedAR(s, t) = v[npcCombatIntelShipField(t, 5)] == 1;
            }
            total += std::max(0, c.NPCShipCountAR(s, t));
        }
        // At this point the total holds ships alone. It has to be read before the structure loop
        // adds to it, or a star with a powered structure and no fleet would get a fleet owner.
        c.NPCUnitOwnerAR[i] = total > 0 ? c.NPCOwnerAR[i] : 0;
        // Perception may already have summed the structures it saw. The sum starts again from zero
        // because the loop below goes over seen and reported structures together, and would count
        // the seen ones twice.
        c.NPCStructureDefenseAR[i] = 0;
        for (int k = 0; k < structures; ++k) {
            if (!c.NPCFreshStructureKnownAR(s, k)) {
                c.NPCStructureAR(s, k) = v[npcCombatIntelStructureField(shipTypes, k, 0)] == 1;
                c.NPCStructurePowerAR(s, k) =
                    clampInt(v[npcCombatIntelStructureField(shipTypes, k, 1)]);
            }
            // A structure without power adds neither an entity nor defense. Eight ships, one
            // structure of power 40 and one of power 0 give 9 entities and a structure defense of
            // 40.
            if (c.NPCStructureAR(s, k) && c.NPCStructurePowerAR(s, k) > 0) {
                ++total;
                c.NPCStructureDefenseAR[i] += c.NPCStructurePowerAR(s, k);
            }
        }
        c.NPCCombatEntitiesAR[i] = total;
    }
    co_return true;
}

Resumable<bool> npcCombatIntelSectionLines(Game& g, int round, std::vector<std::string>* lines) {
    const obj_WorldState& w = g.WorldState;
    // A store at version 0 leaves no trace in the checkpoint, not even an end line, and finish()
    // accepts such a file.
    if (w.NPCCombatIntelVersion == 0) co_return true;
    if (w.NPCCombatIntelVersion != kNPCCombatIntelVersion) {
        g.ServerController.SaveLastError = "Invalid combat intelligence section.";
        co_return false;
    }
    const int players = std::min({w.PlayerCount, kMaxHumanPlayers, w.NPCCombatIntelTextAR.rows()});
    const int stars = std::min(w.StarCount, w.NPCCombatIntelTextAR.cols());
    int written = 0;
    for (int p = 0; p < players; ++p) {
        co_await scr_ServerWorkBudget(g);
        for (int s = 0; s < stars; ++s) {
            const int stored = w.NPCCombatIntelRoundAR.get(p, s, 0);
            // Saving in round 12 keeps records of rounds 11 and 12 and passes over round 10. The
            // test against 1 drops empty cells, whose round is 0.
            if (stored < 1 || stored < round - 1) continue;
            co_await scr_ServerWorkBudget(g);
            const std::string& text = w.NPCCombatIntelTextAR(p, s);
            // This refers to the shared vector, which the validation call fills. That call must
            // stay first in the chain below: the later terms index fields that can be relied on
            // only after it succeeds. The record must also name the cell it lies in, so p = 0 and
            // s = 4 need observer 1 and star 5.
            const std::vector<int64_t>& v = g.SimulationController.NPCCombatIntelDecodedAR;
            const bool valid =
                scr_NPCCombatIntelValidate(g, text, w.PlayerCount, w.StarCount, round) &&
                !playerIsHuman(g, p + 1) && v[F::Observer] == p + 1 && v[F::Star] == s + 1 &&
                v[F::Round] == stored && v[F::Sequence] == w.NPCCombatIntelSequenceAR.get(p, s, 0);
            if (!valid) {
                // One stale record (its seat has passed to a human, say) must not cost the
                // whole checkpoint: it is left out and the rest are saved.
                g.platform.log().debug("NPCINTEL skipped player=" + std::to_string(p + 1) +
                                       " star=" + std::to_string(s + 1));
                continue;
            }
            lines->push_back(text);
            ++written;
        }
    }
    // Counts the lines really written, not the cells looked at: three recent records with one
    // skipped end in "NPCINTELEND|1|2". The reader compares this number with what it has
    // collected.
    lines->push_back(std::string(kEndTag) + std::to_string(written));
    co_return true;
}

Resumable<bool> scr_NPCCombatIntelSave(Game& g) {
    std::vector<std::string> lines;
    // The section is gathered completely before the first line goes out, so a refused store writes
    // no part of it.
    const bool ok = co_await npcCombatIntelSectionLines(g, g.WorldState.TurnNumber, &lines);
    if (!ok) co_return false;
    for (const std::string& line : lines) {
        co_await scr_ServerWorkBudget(g);
        saveWriteLine(g, line);
    }
    co_return true;
}

// The rule tables are held by reference and must outlive the reader; the identity kinds are its
// own copy.
NPCCombatIntelSectionReader::NPCCombatIntelSectionReader(const RuleTables& rules, int playerCount,
                                                         int starCount, int round,
                                                         std::vector<int> identityKinds)
    : rules_(rules),
      playerCount_(playerCount),
      starCount_(starCount),
      round_(round),
      identityKinds_(std::move(identityKinds)) {}

// Keeps the first reason and ignores later ones. It returns false so that callers can pass the
// result straight on.
bool NPCCombatIntelSectionReader::fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
}

bool NPCCombatIntelSectionReader::recordLine(std::string_view line) {
    if (!error_.empty()) return false;
    // Parsing needs the player and star counts, so a record is refused before tablesRead() has
    // been called, and also once the end line has been accepted.
    if (!tablesRead_ || ended_) return fail("Invalid combat intelligence section.");
    std::vector<int64_t> v;
    if (!npcCombatIntelParse(rules_, line, playerCount_, starCount_, round_, &v))
        return fail("Invalid combat intelligence record.");
    const int p = static_cast<int>(v[F::Observer]) - 1;
    const int s = static_cast<int>(v[F::Star]) - 1;
    // Flattens player and star into one index: with 40 stars, p = 2 and s = 5 give 2 * 40 + 5 =
    // 85.
    const size_t cell = static_cast<size_t>(p) * static_cast<size_t>(starCount_) + s;
    if (seen_.empty()) seen_.assign(static_cast<size_t>(playerCount_) * starCount_, false);
    if (seen_[cell]) return fail("Duplicate combat intelligence record.");
    // A seat without an entry in the identity list is refused just like one with a kind above 0.
    if (p >= static_cast<int>(identityKinds_.size()) || identityKinds_[p] > 0)
        return fail("Combat intelligence observer is not an NPC.");
    seen_[cell] = true;
    records_.push_back(
        {p, s, static_cast<int>(v[F::Round]), clampInt(v[F::Sequence]), std::string(line)});
    return true;
}

bool NPCCombatIntelSectionReader::endLine(std::string_view line) {
    if (!error_.empty()) return false;
    // The whole line is compared as text, so with two records "NPCINTELEND|1|02" fails although
    // its number is equal. A second end line fails as well.
    if (!tablesRead_ || ended_ || line != std::string(kEndTag) + std::to_string(records_.size()))
        return fail("Incomplete combat intelligence section.");
    ended_ = true;
    return true;
}

bool NPCCombatIntelSectionReader::finish() {
    if (!error_.empty()) return false;
    // Records without an end line mean the section was cut short. No records and no end line is
    // accepted.
    if (!records_.empty() && !ended_) return fail("Missing combat intelligence section end.");
    return true;
}

bool npcCombatIntelRestore(Game& g,
                           const std::vector<NPCCombatIntelSectionReader::Record>& records) {
    npcCombatIntelReset(g);
    obj_WorldState& w = g.WorldState;
    for (const auto& r : records) {
        // An index outside the grids stops the restore; records placed before it stay in the
        // store. The text, round and sequence of a record are set together because the next save
        // leaves out a record whose stored numbers differ from those in its text.
        if (!w.NPCCombatIntelTextAR.inRange(r.playerIndex, r.starIndex)) return false;
        w.NPCCombatIntelTextAR(r.playerIndex, r.starIndex) = r.text;
        w.NPCCombatIntelRoundAR(r.playerIndex, r.starIndex) = r.round;
        w.NPCCombatIntelSequenceAR(r.playerIndex, r.starIndex) = r.sequence;
    }
    return true;
}
