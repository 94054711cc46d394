// NPC combat intel records: check, record, apply, save and read back.
#include "npc/npc_combat_intel.h"

#include <algorithm>
#include <climits>

#include "game.h"
#include "sim/ship_stats.h"
#include "storage/save_codec.h"

namespace {

constexpr std::string_view kRecordTag = "NPCINTEL|";
constexpr std::string_view kEndTag = "NPCINTELEND|1|";

using F = NPCCombatIntelField;

int shipField(int t, int k) {
    return F::FirstShip + F::PerShip * t + k;
}
int structureField(int shipTypes, int k, int j) {
    return F::FirstShip + F::PerShip * shipTypes + F::PerStructure * k + j;
}

int clampInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The field rules beyond the form: ranges, the sides and what each side may report.
bool fieldsValid(const RuleTables& rules, const std::vector<int64_t>& v, int playerCount,
                 int starCount, int round) {
    const int64_t observer = v[F::Observer], owner = v[F::Owner];
    const int64_t attacker = v[F::Attacker], defender = v[F::Defender], side = v[F::Side];
    if (v[F::Version] != kNPCCombatIntelVersion) return false;
    if (observer < 1 || observer > playerCount) return false;
    if (v[F::Star] < 1 || v[F::Star] > starCount) return false;
    if (v[F::Round] < 1 || v[F::Round] > round) return false;
    if (v[F::Sequence] < 1) return false;
    if (owner > playerCount || attacker < 1 || attacker > playerCount || defender > playerCount)
        return false;
    if (attacker == defender) return false;
    if (observer != attacker && observer != defender) return false;
    if (owner != attacker && owner != defender) return false;
    if (side == 0 ? observer != attacker : side == 1 ? observer != defender : true) return false;
    if (v[F::ShipTypeCount] != rules.ShipTypeCount ||
        v[F::StructureTypeCount] != rules.StructureTypeCount)
        return false;
    if (owner == 0 ? v[F::OwnerRace] != 0
                   : v[F::OwnerRace] > INT_MAX ||
                         scr_RaceIndexFromLibrary(rules, static_cast<int>(v[F::OwnerRace])) < 0)
        return false;
    const bool ownerIsObserver = owner == observer;
    for (int t = 0; t < rules.ShipTypeCount; ++t) {
        if (v[shipField(t, 5)] > 1) return false;
        if (ownerIsObserver && v[shipField(t, 0)] != 0) return false;
    }
    for (int k = 0; k < rules.StructureTypeCount; ++k) {
        const int64_t present = v[structureField(rules.ShipTypeCount, k, 0)];
        const int64_t power = v[structureField(rules.ShipTypeCount, k, 1)];
        if (present > 1) return false;
        if (present == 0 ? power != 0 : power <= 0) return false;
        if ((side == 1 || ownerIsObserver) && present != 0) return false;
    }
    return true;
}

void appendNumber(std::string& out, int64_t n) {
    out += '|';
    out += std::to_string(n);
}

void saveWriteLine(Game& g, const std::string& line) {
    scr_SaveWriteLine(g, line);
}

}  // namespace

int npcCombatIntelFieldCount(const RuleTables& rules) {
    return F::FirstShip + F::PerShip * std::max(0, rules.ShipTypeCount) +
           F::PerStructure * std::max(0, rules.StructureTypeCount);
}

bool npcCombatIntelParse(const RuleTables& rules, std::string_view text, int playerCount,
                         int starCount, int round, std::vector<int64_t>* decoded) {
    if (decoded) decoded->clear();
    if (text.size() > kNPCCombatIntelMaxText || text.substr(0, kRecordTag.size()) != kRecordTag)
        return false;
    const size_t expected = static_cast<size_t>(npcCombatIntelFieldCount(rules));
    std::vector<int64_t> v;
    v.reserve(expected);
    int64_t value = 0;
    size_t digits = 0;
    for (size_t i = kRecordTag.size();; ++i) {
        if (i == text.size() || text[i] == '|') {
            if (digits == 0 || v.size() >= expected) return false;
            v.push_back(value);
            value = 0;
            digits = 0;
            if (i == text.size()) break;
            continue;
        }
        const char ch = text[i];
        if (ch < '0' || ch > '9' || ++digits > kNPCCombatIntelMaxDigits) return false;
        value = value * 10 + (ch - '0');
    }
    if (v.size() != expected || !fieldsValid(rules, v, playerCount, starCount, round)) return false;
    if (decoded) *decoded = std::move(v);
    return true;
}

bool scr_NPCCombatIntelValidate(Game& g, std::string_view text, int playerCount, int starCount,
                                int round) {
    return npcCombatIntelParse(g.WorldState, text, playerCount, starCount, round,
                               &g.SimulationController.NPCCombatIntelDecodedAR);
}

bool scr_NPCCombatIntelEligible(Game& g, std::string_view text, int playerId, int starId,
                                int round) {
    const obj_WorldState& w = g.WorldState;
    if (!scr_NPCCombatIntelValidate(g, text, w.PlayerCount, w.StarCount, round)) return false;
    const std::vector<int64_t>& v = g.SimulationController.NPCCombatIntelDecodedAR;
    return v[F::Observer] == playerId && v[F::Star] == starId &&
           v[F::Round] == static_cast<int64_t>(round) - 1;
}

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

bool npcCombatIntelRecordBattle(Game& g, int star, int attacker, int defender, int round,
                                int sequence, const NPCCombatIntelBattle& battle) {
    obj_WorldState& w = g.WorldState;
    if (w.NPCCombatIntelVersion == 0) return false;
    if (star < 0 || star >= w.StarCount) return false;
    if (attacker < 1 || attacker > w.PlayerCount || defender < 0 || defender > w.PlayerCount ||
        attacker == defender)
        return false;
    const int owner = battle.attackerSurvivors > 0 ? attacker : defender;
    const int ownerRace = owner > 0 ? w.PlayerRaceIDAR[owner - 1] : 0;
    const int players = std::min(w.PlayerCount, kMaxHumanPlayers);
    w.NPCCombatIntelTextAR.growKeep(players, w.StarCount);
    w.NPCCombatIntelRoundAR.growKeep(players, w.StarCount);
    w.NPCCombatIntelSequenceAR.growKeep(players, w.StarCount);

    for (int side = 0; side <= 1; ++side) {
        const int observer = side == 0 ? attacker : defender;
        const int enemy = side == 0 ? defender : attacker;
        if (observer == 0 || playerIsHuman(g, observer)) continue;
        const int o = observer - 1;
        const int storedRound = w.NPCCombatIntelRoundAR(o, star);
        const int storedSequence = w.NPCCombatIntelSequenceAR(o, star);
        if (storedRound > round || (storedRound == round && storedSequence >= sequence)) continue;

        std::string text = "NPCINTEL|1";
        for (int n : {observer, star + 1, round, sequence, owner, ownerRace, attacker, defender,
                      side, w.ShipTypeCount, w.StructureTypeCount})
            appendNumber(text, n);
        const std::vector<int>& left =
            side == 0 ? battle.defenderShipsLeft : battle.attackerShipsLeft;
        for (int t = 0; t < w.ShipTypeCount; ++t) {
            const int count = t < static_cast<int>(left.size()) ? left[t] : 0;
            appendNumber(text, count);
            if (count > 0) {
                for (int stat :
                     {ShipStatID::MOV, ShipStatID::ATK, ShipStatID::DEF, ShipStatID::CARD})
                    appendNumber(text, scr_WorldShipStat(g, enemy, t, stat));
                appendNumber(text, playerIsHuman(g, enemy) && w.ShipModelAR[t] == "CS" ? 1 : 0);
            } else {
                text += "|0|0|0|0|0";
            }
        }
        for (int k = 0; k < w.StructureTypeCount; ++k) {
            const bool isLeft =
                k < static_cast<int>(battle.structureLeft.size()) && battle.structureLeft[k];
            const int hp =
                k < static_cast<int>(battle.structureHP.size()) ? battle.structureHP[k] : 0;
            if (side == 0 && isLeft && hp > 0) {
                text += "|1";
                appendNumber(text, w.StructureCARDAR[k] * w.StructureDefenseAR[k]);
            } else {
                text += "|0|0";
            }
        }
        if (!scr_NPCCombatIntelValidate(g, text, w.PlayerCount, w.StarCount, round)) return false;
        w.NPCCombatIntelTextAR(o, star) = std::move(text);
        w.NPCCombatIntelRoundAR(o, star) = round;
        w.NPCCombatIntelSequenceAR(o, star) = sequence;
    }
    return true;
}

Resumable<bool> scr_NPCCombatIntelApply(Game& g) {
    obj_SimulationController& c = g.SimulationController;
    const int playerId = c.NPCPlayerID;
    const int round = c.NPCSnapshotTurn;
    const int shipTypes = g.WorldState.ShipTypeCount;
    const int structures = g.WorldState.StructureTypeCount;
    // Only the stars the view was built for.
    size_t stars = static_cast<size_t>(std::max(0, g.WorldState.StarCount));
    for (size_t n :
         {c.NPCKnownAR.size(), c.NPCIntelAR.size(), c.NPCFreshIntelAR.size(),
          c.NPCObservedRaceAR.size(), c.NPCCombatTargetKnownAR.size(), c.NPCReportTextAR.size(),
          c.NPCReportStatusAR.size(), c.NPCReportRoundAR.size(), c.NPCReportSequenceAR.size(),
          c.NPCOwnerAR.size(), c.NPCUnitOwnerAR.size(), c.NPCStructureDefenseAR.size(),
          c.NPCCombatEntitiesAR.size()})
        stars = std::min(stars, n);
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
        c.NPCReportStatusAR[i] = "INELIGIBLE";
        // Copied: the check below replaces the decoded numbers only on the next call.
        if (!scr_NPCCombatIntelEligible(g, c.NPCReportTextAR[i], playerId, s + 1, round)) continue;
        const std::vector<int64_t> v = c.NPCCombatIntelDecodedAR;
        c.NPCReportRoundAR[i] = clampInt(v[F::Round]);
        c.NPCReportSequenceAR[i] = clampInt(v[F::Sequence]);
        const int owner = clampInt(v[F::Owner]);
        const int race = clampInt(v[F::OwnerRace]);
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
            if (!c.NPCFreshShipKnownAR(s, t)) {
                c.NPCShipCountAR(s, t) = clampInt(v[shipField(t, 0)]);
                c.NPCMovementAR(s, t) = clampInt(v[shipField(t, 1)]);
                c.NPCAttackStatAR(s, t) = clampInt(v[shipField(t, 2)]);
                c.NPCDefenseStatAR(s, t) = clampInt(v[shipField(t, 3)]);
                c.NPCCARDStatAR(s, t) = clampInt(v[shipField(t, 4)]);
                c.NPCCustomEstimatedAR(s, t) = v[shipField(t, 5)] == 1;
            }
            total += std::max(0, c.NPCShipCountAR(s, t));
        }
        c.NPCUnitOwnerAR[i] = total > 0 ? c.NPCOwnerAR[i] : 0;
        c.NPCStructureDefenseAR[i] = 0;
        for (int k = 0; k < structures; ++k) {
            if (!c.NPCFreshStructureKnownAR(s, k)) {
                c.NPCStructureAR(s, k) = v[structureField(shipTypes, k, 0)] == 1;
                c.NPCStructurePowerAR(s, k) = clampInt(v[structureField(shipTypes, k, 1)]);
            }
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
            if (stored < 1 || stored < round - 1) continue;
            co_await scr_ServerWorkBudget(g);
            const std::string& text = w.NPCCombatIntelTextAR(p, s);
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
    lines->push_back(std::string(kEndTag) + std::to_string(written));
    co_return true;
}

Resumable<bool> scr_NPCCombatIntelSave(Game& g) {
    std::vector<std::string> lines;
    const bool ok = co_await npcCombatIntelSectionLines(g, g.WorldState.TurnNumber, &lines);
    if (!ok) co_return false;
    for (const std::string& line : lines) {
        co_await scr_ServerWorkBudget(g);
        saveWriteLine(g, line);
    }
    co_return true;
}

NPCCombatIntelSectionReader::NPCCombatIntelSectionReader(const RuleTables& rules, int playerCount,
                                                         int starCount, int round,
                                                         std::vector<int> identityKinds)
    : rules_(rules),
      playerCount_(playerCount),
      starCount_(starCount),
      round_(round),
      identityKinds_(std::move(identityKinds)) {}

bool NPCCombatIntelSectionReader::fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
}

bool NPCCombatIntelSectionReader::recordLine(std::string_view line) {
    if (!error_.empty()) return false;
    if (!tablesRead_ || ended_) return fail("Invalid combat intelligence section.");
    std::vector<int64_t> v;
    if (!npcCombatIntelParse(rules_, line, playerCount_, starCount_, round_, &v))
        return fail("Invalid combat intelligence record.");
    const int p = static_cast<int>(v[F::Observer]) - 1;
    const int s = static_cast<int>(v[F::Star]) - 1;
    const size_t cell = static_cast<size_t>(p) * static_cast<size_t>(starCount_) + s;
    if (seen_.empty()) seen_.assign(static_cast<size_t>(playerCount_) * starCount_, false);
    if (seen_[cell]) return fail("Duplicate combat intelligence record.");
    if (p >= static_cast<int>(identityKinds_.size()) || identityKinds_[p] > 0)
        return fail("Combat intelligence observer is not an NPC.");
    seen_[cell] = true;
    records_.push_back(
        {p, s, static_cast<int>(v[F::Round]), clampInt(v[F::Sequence]), std::string(line)});
    return true;
}

bool NPCCombatIntelSectionReader::endLine(std::string_view line) {
    if (!error_.empty()) return false;
    if (!tablesRead_ || ended_ || line != std::string(kEndTag) + std::to_string(records_.size()))
        return fail("Incomplete combat intelligence section.");
    ended_ = true;
    return true;
}

bool NPCCombatIntelSectionReader::finish() {
    if (!error_.empty()) return false;
    if (!records_.empty() && !ended_) return fail("Missing combat intelligence section end.");
    return true;
}

bool npcCombatIntelRestore(Game& g,
                           const std::vector<NPCCombatIntelSectionReader::Record>& records) {
    npcCombatIntelReset(g);
    obj_WorldState& w = g.WorldState;
    for (const auto& r : records) {
        if (!w.NPCCombatIntelTextAR.inRange(r.playerIndex, r.starIndex)) return false;
        w.NPCCombatIntelTextAR(r.playerIndex, r.starIndex) = r.text;
        w.NPCCombatIntelRoundAR(r.playerIndex, r.starIndex) = r.round;
        w.NPCCombatIntelSequenceAR(r.playerIndex, r.starIndex) = r.sequence;
    }
    return true;
}

bool scr_NPCCombatIntelRecord(Game& g, int star, int attacker, int defender, int round,
                              int sequence) {
    const obj_SimulationController& c = g.SimulationController;
    NPCCombatIntelBattle battle;
    battle.attackerSurvivors = c.CombatAttackerSurvivors;
    battle.attackerShipsLeft.assign(c.CombatAttackerFleetLeftAR.begin(),
                                    c.CombatAttackerFleetLeftAR.end());
    battle.defenderShipsLeft.assign(c.CombatDefenderFleetLeftAR.begin(),
                                    c.CombatDefenderFleetLeftAR.end());
    for (size_t k = 0; k < c.CombatDefenderStructureLeftAR.size(); ++k)
        battle.structureLeft.push_back(c.CombatDefenderStructureLeftAR[k] != 0);
    battle.structureHP.assign(c.CombatDefenderStructureHPAR.begin(),
                              c.CombatDefenderStructureHPAR.end());
    return npcCombatIntelRecordBattle(g, star, attacker, defender, round, sequence, battle);
}
