// NPC combat intel records: check, eligibility and recording a battle.
#include "sim/npc_combat_intel_record.h"

#include <algorithm>
#include <climits>
#include <string>

#include "game.h"
#include "sim/ship_stats.h"

namespace {

// Turns the end of a battle into one text line per NPC side and checks such lines before they are
// used. The recording builds the text from the battle's outcome, passes it through the same parser
// that later readers use, and stores it per observer and star with its round and sequence. Parsing
// splits the text into numbers first and only then applies the game rules to them. Validation
// through the world leaves the numbers in NPCCombatIntelDecodedAR, a shared buffer that the next
// validation overwrites, so eligibility reads it straight after its own check.
constexpr std::string_view kRecordTag = "NPCINTEL|";

using F = NPCCombatIntelField;

// The field rules beyond the form: ranges, the sides and what each side may report.
bool fieldsValid(const RuleTables& rules, const std::vector<int64_t>& v, int playerCount,
                 int starCount, int round) {
    // Indexing v here relies on the caller having matched its size to the field count of the same
    // rules. The parser takes no minus sign, so no value is negative and several lower bounds can
    // be left out.
    const int64_t observer = v[F::Observer], owner = v[F::Owner];
    const int64_t attacker = v[F::Attacker], defender = v[F::Defender], side = v[F::Side];
    if (v[F::Version] != kNPCCombatIntelVersion) return false;
    if (observer < 1 || observer > playerCount) return false;
    if (v[F::Star] < 1 || v[F::Star] > starCount) return false;
    if (v[F::Round] < 1 || v[F::Round] > round) return false;
    if (v[F::Sequence] < 1) return false;
    // Defender and owner may be 0, but the attacker must be a real player.
    if (owner > playerCount || attacker < 1 || attacker > playerCount || defender > playerCount)
        return false;
    if (attacker == defender) return false;
    if (observer != attacker && observer != defender) return false;
    if (owner != attacker && owner != defender) return false;
    // Side has to agree with the observer's role: 0 needs the attacker, 1 the defender, and any
    // other value fails.
    if (side == 0 ? observer != attacker : side == 1 ? observer != defender : true) return false;
    if (v[F::ShipTypeCount] != rules.ShipTypeCount ||
        v[F::StructureTypeCount] != rules.StructureTypeCount)
        return false;
    // Owner 0 must carry race 0. Otherwise the INT_MAX test comes before the cast, because a
    // 15-digit number would not fit an int.
    if (owner == 0 ? v[F::OwnerRace] != 0
                   : v[F::OwnerRace] > INT_MAX ||
                         scr_RaceIndexFromLibrary(rules, static_cast<int>(v[F::OwnerRace])) < 0)
        return false;
    const bool ownerIsObserver = owner == observer;
    for (int t = 0; t < rules.ShipTypeCount; ++t) {
        if (v[npcCombatIntelShipField(t, 5)] > 1) return false;
        // An observer who holds the star after the battle can have no enemy ships left to report.
        if (ownerIsObserver && v[npcCombatIntelShipField(t, 0)] != 0) return false;
    }
    for (int k = 0; k < rules.StructureTypeCount; ++k) {
        const int64_t present = v[npcCombatIntelStructureField(rules.ShipTypeCount, k, 0)];
        const int64_t power = v[npcCombatIntelStructureField(rules.ShipTypeCount, k, 1)];
        if (present > 1) return false;
        // Presence and power go together: an absent structure has power 0, a present one more than
        // 0.
        if (present == 0 ? power != 0 : power <= 0) return false;
        // Structures belong to the defender, so only an attacker who did not end up as owner can
        // report one.
        if ((side == 1 || ownerIsObserver) && present != 0) return false;
    }
    return true;
}

void appendNumber(std::string& out, int64_t n) {
    out += '|';
    out += std::to_string(n);
}

}  // namespace

int npcCombatIntelFieldCount(const RuleTables& rules) {
    // With 2 ship types and 3 structure types this is 12 + 6 * 2 + 2 * 3 = 30. A negative type
    // count adds nothing instead of shrinking the total.
    return F::FirstShip + F::PerShip * std::max(0, rules.ShipTypeCount) +
           F::PerStructure * std::max(0, rules.StructureTypeCount);
}

bool npcCombatIntelParse(const RuleTables& rules, std::string_view text, int playerCount,
                         int starCount, int round, std::vector<int64_t>* decoded) {
    // Clearing first means that a refused text leaves the caller an empty vector, not the numbers
    // of an earlier record.
    if (decoded) decoded->clear();
    if (text.size() > kNPCCombatIntelMaxText || text.substr(0, kRecordTag.size()) != kRecordTag)
        return false;
    const size_t expected = static_cast<size_t>(npcCombatIntelFieldCount(rules));
    std::vector<int64_t> v;
    v.reserve(expected);
    int64_t value = 0;
    size_t digits = 0;
    // The loop runs one step past the last character, so the end of the text closes the final
    // number just as a '|' does.
    for (size_t i = kRecordTag.size();; ++i) {
        if (i == text.size() || text[i] == '|') {
            // Refuses an empty field, which covers "||", a trailing '|' and a bare tag, and stops
            // as soon as there are more numbers than expected.
            if (digits == 0 || v.size() >= expected) return false;
            v.push_back(value);
            value = 0;
            digits = 0;
            if (i == text.size()) break;
            continue;
        }
        const char ch = text[i];
        // The digit cap keeps value at or below 999999999999999, so the multiplication below
        // cannot overflow int64_t. Leading zeros are accepted but count as digits.
        if (ch < '0' || ch > '9' || ++digits > kNPCCombatIntelMaxDigits) return false;
        value = value * 10 + (ch - '0');
    }
    // The size test must stay on the left, since fieldsValid indexes up to the last expected
    // field.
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
    // Validation lets through any round from 1 to the current one; this narrows it to the round
    // before. In round 7 only a record of round 6 passes. Widening before the subtraction avoids
    // int overflow.
    return v[F::Observer] == playerId && v[F::Star] == starId &&
           v[F::Round] == static_cast<int64_t>(round) - 1;
}

// Here star is an index from 0, while the record holds the id, star + 1. Sides that are human, or
// player 0, are passed over without making the result false.
bool npcCombatIntelRecordBattle(Game& g, int star, int attacker, int defender, int round,
                                int sequence, const NPCCombatIntelBattle& battle) {
    obj_WorldState& w = g.WorldState;
    if (w.NPCCombatIntelVersion == 0) return false;
    if (star < 0 || star >= w.StarCount) return false;
    if (attacker < 1 || attacker > w.PlayerCount || defender < 0 || defender > w.PlayerCount ||
        attacker == defender)
        return false;
    // The attacker takes the star only with survivors; if both sides are wiped out, the defender
    // remains owner.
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
        // Keeps the newest record. With round 5, sequence 2 stored, round 5 sequence 3 replaces
        // it, while sequence 2 again or anything from round 4 is skipped.
        if (storedRound > round || (storedRound == round && storedSequence >= sequence)) continue;

        // The 1 is the version field and must equal kNPCCombatIntelVersion, or the check below
        // refuses the record. The numbers that follow must keep the order of NPCCombatIntelField.
        std::string text = "NPCINTEL|1";
        for (int n : {observer, star + 1, round, sequence, owner, ownerRace, attacker, defender,
                      side, w.ShipTypeCount, w.StructureTypeCount})
            appendNumber(text, n);
        const std::vector<int>& left =
            side == 0 ? battle.defenderShipsLeft : battle.attackerShipsLeft;
        for (int t = 0; t < w.ShipTypeCount; ++t) {
            // A list shorter than the ship table counts as having none of the remaining types.
            const int count = t < static_cast<int>(left.size()) ? left[t] : 0;
            appendNumber(text, count);
            if (count > 0) {
                for (int stat :
                     {ShipStatID::MOV, ShipStatID::ATK, ShipStatID::DEF, ShipStatID::CARD})
                    appendNumber(text, scr_WorldShipStat(g, enemy, t, stat));
                appendNumber(text, playerIsHuman(g, enemy) && w.ShipModelAR[t] == "CS" ? 1 : 0);
            } else {
                // Zeros hold the places of the four stats and the custom flag, because the parser
                // finds fields by position.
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
                // A structure with CARD 2 and defense 3 is written as "|1|6".
                appendNumber(text, w.StructureCARDAR[k] * w.StructureDefenseAR[k]);
            } else {
                text += "|0|0";
            }
        }
        // Checking before storing leaves this side's three cells untouched when the text fails. It
        // also catches bad arguments, such as a sequence below 1 or a negative ship count, whose
        // '-' the parser refuses.
        if (!scr_NPCCombatIntelValidate(g, text, w.PlayerCount, w.StarCount, round)) return false;
        w.NPCCombatIntelTextAR(o, star) = std::move(text);
        w.NPCCombatIntelRoundAR(o, star) = round;
        w.NPCCombatIntelSequenceAR(o, star) = sequence;
    }
    return true;
}

bool scr_NPCCombatIntelRecord(Game& g, int star, int attacker, int defender, int round,
                              int sequence) {
    // Copies the controller's combat fields as they stand, so this has to run before anything
    // changes them.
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
