// The campaign's records: the header, the campaign and its dimensions, the session's
// settings, the turn order, the combat deck, the combat-intel section and the end.
#include <algorithm>

#include "game.h"
#include "storage/checkpoint_stage.h"
#include "storage/data_root.h"

namespace {

// Counts the bytes of the whole undecoded line, so a line of 32768 passes and one of 32769 is
// refused before anything is decoded.
constexpr size_t kMaxMapGenLine = 32768;

// A bad header is no error here: it only leaves headerOk false, and staging goes on. Both version
// limits are inclusive; with the two set to 6, as scr_SaveInit does, only version 6 passes.
std::string stageHeader(Game& g, CheckpointStage& st, CheckpointFields& f) {
    const obj_ServerController& s = g.ServerController;
    double version = 0;
    st.headerOk = saveParseNumber(f.tok(1), version) && version >= s.MinimumSaveFormatVersion &&
                  version <= s.SaveFormatVersion && f.tok(2) == kMasterBeginningState;
    return "";
}

std::string stageCampaign(Game&, CheckpointStage& st, CheckpointFields& f) {
    // Both halves by one rule; a half outside it fails the campaign as a whole.
    int high = 0, low = 0;
    // The && stops at the first bad half, so high can already be filled when low fails. For 5 and
    // 0 the second test fails on its minimum of 1, and the two lines below turn the 5 back into 0,
    // so that no half of an ID is kept.
    st.campaignValid = f.whole(1, 1, kCampaignIDMax, &high) && f.whole(2, 1, kCampaignIDMax, &low);
    st.high = st.campaignValid ? uint32_t(high) : 0;
    st.low = st.campaignValid ? uint32_t(low) : 0;
    return "";
}

// May appear once. A repeat or a refused flag returns the message before anything is stored, so
// the first record's value is kept.
std::string stageNPCCustomCatalog(Game& g, CheckpointStage& st, CheckpointFields& f) {
    if (st.catalogSeen || !f.flag01(1))
        return std::string(scr_Text(g, "Invalid NPC custom-ship catalog version."));
    st.catalogSeen = true;
    st.catalog = int(f.num(1));
    return "";
}

std::string stageHumanCustomEnabled(Game& g, CheckpointStage& st, CheckpointFields& f) {
    if (st.customSeen || !f.flag01(1))
        return std::string(scr_Text(g, "Invalid Custom design eligibility."));
    st.customSeen = true;
    st.customEnabled = f.tok(1) == "1";
    return "";
}

std::string stageMapGen(Game& g, CheckpointStage& st, CheckpointFields& f) {
    const std::string_view line = f.line();
    // Tested on the raw line first, so scr_SaveDecode never works on more than the limit.
    if (line.size() > kMaxMapGenLine)
        return std::string(scr_Text(g, "Invalid map generation metadata."));
    st.mapGen = scr_SaveDecode(f.tok(1));
    return "";
}

std::string stageGalaxyName(Game&, CheckpointStage& st, CheckpointFields& f) {
    st.galaxyName = scr_SaveDecode(f.tok(1));
    return "";
}

std::string stageServer(Game&, CheckpointStage& st, CheckpointFields& f) {
    st.serverSeen = true;
    // A roster outside 1 to kStagedSeats is stored as 0 and is no error at this point.
    if (!f.whole(4, 1, kStagedSeats, &st.roster)) st.roster = 0;
    st.solo = f.num(5) != 0;
    // Needs solo from the line above: a record with an empty field 6 takes field 5's answer, so
    // field 5 = 1 with no field 6 gives npcs true.
    st.npcs = f.tok(6).empty() ? st.solo : f.num(6) != 0;
    return "";
}

std::string stageTurnTimer(Game& g, CheckpointStage& st, CheckpointFields& f) {
    if (st.timerKnown) return std::string(scr_Text(g, "Duplicate turn timer metadata."));
    double deadline = 0;
    // The fields are written straight into the stage as they pass, so timeLimit may be set
    // although a later field fails; the values count only once timerKnown is true. Writing the
    // test as !(deadline > 0) also refuses NaN, which deadline <= 0 would let through.
    if (!f.whole(1, 1, 7, &st.timeLimit) || !f.whole(2, 1, INT_MAX, &st.deadlineRound) ||
        !saveParseNumber(f.tok(3), deadline) || !(deadline > 0)) {
        return std::string(scr_Text(g, "Invalid turn timer metadata."));
    }
    st.deadline = deadline;
    st.timerKnown = true;
    return "";
}

std::string stageOpponentVisibility(Game& g, CheckpointStage& st, CheckpointFields& f) {
    if (st.visibilitySeen)
        return std::string(scr_Text(g, "Duplicate opponent visibility metadata."));
    if (!f.whole(1, 0, 2, &st.visibility))
        return std::string(scr_Text(g, "Invalid opponent visibility metadata."));
    st.visibilitySeen = true;
    return "";
}

std::string stageTurnOrder(Game&, CheckpointStage& st, CheckpointFields& f) {
    // The last record stands, but one whose entries collide with an earlier record's
    // leaves the order invalid for good.
    int count = 0;
    // Once orderCollided is set, this line fails every later TurnOrder record without reading its
    // count.
    st.orderValid = !st.orderCollided && f.whole(1, 0, kStagedSeats, &count);
    st.order.clear();
    std::vector<bool> in(kStagedSeats, false);
    for (int k = 0; st.orderValid && k < count; ++k) {
        int id = 0;
        // A repeat inside one record spoils only that record. With count 3 and ids 2, 1, 2 the
        // third finds in[1] set, and the order is invalid; a later record may still replace it.
        if (!f.whole(2 + k, 1, kStagedSeats, &id) || in[size_t(id - 1)]) {
            st.orderValid = false;
            break;
        }
        // Ids are compared with those of all earlier records. After a record 1, 2, a record 3, 4
        // replaces it, while 3, 2 collides at the 2.
        if (st.orderEarlier[size_t(id - 1)]) {
            st.orderValid = false;
            st.orderCollided = true;
            break;
        }
        in[size_t(id - 1)] = true;
        st.order.push_back(id - 1);
    }
    // Marked after the loop, so a record never collides with itself. It also runs for an invalid
    // record, whose ids taken before the failure count as earlier ones too.
    for (int id : st.order) st.orderEarlier[size_t(id)] = true;
    return "";
}

std::string stageHost(Game&, CheckpointStage& st, CheckpointFields& f) {
    st.hostSeen = true;
    st.hostParticipates = f.num(1) != 0;
    return "";
}

std::string stagePostHuman(Game&, CheckpointStage& st, CheckpointFields& f) {
    st.postSeen = true;
    st.postActive = f.num(1) != 0;
    st.terminal = f.num(4) != 0;
    // No message is returned; postValid carries the verdict. The chain stops at its first failure,
    // so the later outputs may be unread while postValid is false. Active and terminal together
    // are refused as a contradiction.
    st.postValid = f.whole(2, 0, INT_MAX, &st.postStart) && f.whole(3, 0, 200, &st.postResolved) &&
                   f.whole(5, 0, 4, &st.reason) && f.whole(6, 0, kStagedSeats, &st.winner) &&
                   !(st.postActive && st.terminal);
    return "";
}

std::string stageState(Game& g, CheckpointStage& st, CheckpointFields& f) {
    const obj_WorldState& w = g.WorldState;
    // stateSeen is tested first so that a second State record cannot overwrite round, players or
    // stars, which the tables below were sized by and which later records use as their index
    // limits.
    if (st.stateSeen || !f.whole(1, 1, INT_MAX, &st.round) ||
        !f.whole(4, 1, kStagedSeats, &st.players) || !f.whole(5, 1, kMaxWorldStars, &st.stars)) {
        return std::string(scr_Text(g, "Invalid checkpoint dimensions."));
    }
    st.stateSeen = true;
    st.scenarioSeed = f.num(2);
    st.movement = stagedInt(f.num(3));
    st.blockade = f.num(6) != 0;
    st.starRows.assign(size_t(st.stars), StagedStar{});
    // One flat table, seat by seat: 4 players and 10 stars give 40 entries, the first ten for seat
    // 1. stageSeatRecord computes its index from the same st.stars.
    st.knowledge.assign(size_t(st.players) * size_t(st.stars), {false, false, false});
    // Made here because it needs players, stars and round. Until then st.intel is empty, which is
    // how the two NPCIntel stagers refuse lines that come before State.
    st.intel.emplace(w, st.players, st.stars, st.round, std::vector<int>(kStagedSeats, 0));
    st.intel->tablesRead();
    return "";
}

std::string stageRandomSeed(Game&, CheckpointStage& st, CheckpointFields& f) {
    st.seed = f.num(1);
    return "";
}

std::string stageNPCIntel(Game& g, CheckpointStage& st, CheckpointFields& f) {
    const std::string_view line = f.line();
    if (!st.intel) return std::string(scr_Text(g, "Invalid combat intelligence section."));
    if (!st.intel->recordLine(line)) return std::string(scr_Text(g, st.intel->error()));
    return "";
}

std::string stageNPCIntelEnd(Game& g, CheckpointStage& st, CheckpointFields& f) {
    const std::string_view line = f.line();
    if (!st.intel) return std::string(scr_Text(g, "Incomplete combat intelligence section."));
    if (!st.intel->endLine(line)) return std::string(scr_Text(g, st.intel->error()));
    return "";
}

std::string stageCombatState(Game& g, CheckpointStage& st, CheckpointFields& f) {
    // The position may equal kCombatDeckSize, one past the last index a card can have.
    if (!f.whole(1, 0, kCombatDeckSize, &st.deckPosition)) {
        return std::string(scr_Text(g, "Invalid checkpoint records."));
    }
    return "";
}

std::string stageCombatCard(Game& g, CheckpointStage& st, CheckpointFields& f) {
    int index = 0, rank = 0;
    // The order matters: each range check guards the array index that follows it. A card is
    // refused when its place is taken or its rank is used up; a fifth card of rank 7 finds
    // rankCount[7] at 4.
    if (!f.whole(1, 0, kCombatDeckSize - 1, &index) || st.cardSeen[size_t(index)] ||
        !f.whole(2, 1, 13, &rank) || st.rankCount[size_t(rank)] >= 4) {
        return std::string(scr_Text(g, "Invalid checkpoint records."));
    }
    st.cardSeen[size_t(index)] = true;
    st.rankCount[size_t(rank)]++;
    st.cards[size_t(index)] = rank;
    return "";
}

std::string stageEnd(Game&, CheckpointStage& st, CheckpointFields&) {
    st.endSeen = true;
    return "";
}

using CampaignStager = std::string (*)(Game&, CheckpointStage&, CheckpointFields&);

// Indexed by MasterRecord; none for the records of the other groups.
constexpr std::array<CampaignStager, kMasterRecordCount> makeCampaignStagers() {
    // The braces set every entry to null, so a record not named below has no stager. Entries are
    // placed by enum value, so their order here has no effect.
    std::array<CampaignStager, kMasterRecordCount> t{};
    t[size_t(MasterRecord::Header)] = stageHeader;
    t[size_t(MasterRecord::Campaign)] = stageCampaign;
    t[size_t(MasterRecord::NPCCustomCatalog)] = stageNPCCustomCatalog;
    t[size_t(MasterRecord::HumanCustomEnabled)] = stageHumanCustomEnabled;
    t[size_t(MasterRecord::MapGen)] = stageMapGen;
    t[size_t(MasterRecord::GalaxyName)] = stageGalaxyName;
    t[size_t(MasterRecord::Server)] = stageServer;
    t[size_t(MasterRecord::TurnTimer)] = stageTurnTimer;
    t[size_t(MasterRecord::OpponentVisibility)] = stageOpponentVisibility;
    t[size_t(MasterRecord::TurnOrder)] = stageTurnOrder;
    t[size_t(MasterRecord::Host)] = stageHost;
    t[size_t(MasterRecord::PostHuman)] = stagePostHuman;
    t[size_t(MasterRecord::State)] = stageState;
    t[size_t(MasterRecord::RandomSeed)] = stageRandomSeed;
    t[size_t(MasterRecord::NPCIntel)] = stageNPCIntel;
    t[size_t(MasterRecord::NPCIntelEnd)] = stageNPCIntelEnd;
    t[size_t(MasterRecord::CombatState)] = stageCombatState;
    t[size_t(MasterRecord::CombatCard)] = stageCombatCard;
    t[size_t(MasterRecord::End)] = stageEnd;
    return t;
}

constexpr std::array<CampaignStager, kMasterRecordCount> kCampaignStagers = makeCampaignStagers();

}  // namespace

std::string stageCampaignRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                                MasterRecord record) {
    // A null entry gives the empty string, the same answer as success, so a record of another
    // group passes through unchanged. The index is not checked: record must be below
    // kMasterRecordCount.
    const CampaignStager stage = kCampaignStagers[size_t(record)];
    return stage ? stage(g, st, f) : std::string();
}
