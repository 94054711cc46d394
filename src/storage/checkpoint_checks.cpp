// The staged campaign checked as a whole once its last record is read: every seat and star
// present, routes both ways, the deck, the turn order, the post-human state against who still
// holds stars, the NPC plans, the report counts and the Custom designs; and the host's seat.
#include <algorithm>
#include <cmath>
#include <optional>

#include "game.h"
#include "sim/ship_stats.h"
#include "storage/checkpoint_stage.h"
#include "storage/data_root.h"

namespace {

// Whether the earlier checkpoints of a campaign without the custom design flag allow human
// designs: none of its human seats bought a custom ship type before this round.
Resumable<bool> customDesignsEligible(Game& g, const CheckpointStage& st) {
    // Reads the beginning checkpoint of each round from 1 up to the staged one, oldest first, and
    // says no at the first custom purchase, missing file or file without its END record: a history
    // that cannot be read whole proves nothing.
    obj_ServerController& s = g.ServerController;
    const obj_WorldState& w = g.WorldState;
    FileSystem& fs = g.platform.files();
    const std::string folder = saveCampaignFolderName(st.high, st.low);
    std::string root = pathJoin(s.SaveRoot, folder);
    // Falls back to the legacy root when the campaign has no folder under the current one; the
    // choice holds for all rounds.
    if (!fs.dirExists(root)) root = pathJoin(s.LegacySaveRoot, folder);
    CheckpointFields f;
    for (int r = 1; r <= st.round; ++r) {
        co_await scr_ServerWorkBudget(g);
        const std::optional<std::string> text =
            fs.readAll(saveMasterPath(root, r, kMasterBeginningState));
        if (!text) co_return false;
        bool ended = false;
        size_t pos = 0;
        while (pos < text->size()) {
            size_t end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            std::string_view line(text->data() + pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = end + 1;
            f.split(line);
            const std::string_view tag = f.tok(0);
            if (tag == masterTag(MasterRecord::End)) ended = true;
            if (tag != masterTag(MasterRecord::Result)) continue;
            int p = 0;
            // Field 1 is a player id, checked against the staged player count before it indexes
            // the seats. Whether the seat is human is taken from the staged checkpoint, not from
            // the older file.
            if (!f.whole(1, 1, st.players, &p) || st.seats[size_t(p - 1)].kind <= 0) continue;
            if (f.num(7) != 18) continue;
            const int row = shipIndexFromLibrary(w, stagedInt(f.num(6)));
            if (row >= 0 && size_t(row) < w.ShipModelAR.size() &&
                w.ShipModelAR[size_t(row)] == "CS") {
                co_return false;
            }
        }
        if (!ended) co_return false;
    }
    co_return true;
}

// Folds A to Z alone: 'V' is 86 and becomes 118, 'v'. Bytes above 127 must match exactly.
bool namesEqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Every seat and star the dimensions name present, each home star whole and in the galaxy.
std::string recordsMissing(Game& g, const CheckpointStage& st) {
    for (int i = 0; i < st.players; ++i) {
        if (!st.seats[size_t(i)].seen)
            return std::string(scr_Text(g, "Incomplete checkpoint records."));
    }
    for (const StagedStar& star : st.starRows) {
        if (!star.seen) return std::string(scr_Text(g, "Incomplete checkpoint records."));
    }
    for (int i = 0; i < st.players; ++i) {
        const StagedSeat& seat = st.seats[size_t(i)];
        if (!seat.homeWhole || seat.home >= st.stars)
            return std::string(scr_Text(g, "Invalid home star."));
    }
    return "";
}

// A deck in play has every card; the combat intelligence observes only NPC seats.
std::string deckOrIntelRefusal(Game& g, const CheckpointStage& st) {
    // A deck position at kCombatDeckSize, the staging's default, means no deck is in play, so
    // absent cards are accepted then.
    if (st.deckPosition < kCombatDeckSize &&
        std::find(st.cardSeen.begin(), st.cardSeen.end(), false) != st.cardSeen.end()) {
        return std::string(scr_Text(g, "Incomplete checkpoint records."));
    }
    if (st.intel) {
        for (const auto& r : st.intel->records()) {
            if (st.seats[size_t(r.playerIndex)].kind > 0)
                return std::string(scr_Text(g, "Combat intelligence observer is not an NPC."));
        }
    }
    return "";
}

// The post-human state against who still holds stars: marks it invalid when they disagree.
void checkPostHuman(CheckpointStage& st) {
    // Counts a seat as active while it owns a star. Owners are player ids, so seat index i is
    // matched by owner i + 1, and winner is compared with ids too.
    int humans = 0, npcs = 0, lastHuman = 0, lastNpc = 0;
    for (int i = 0; i < st.players; ++i) {
        const bool active =
            std::any_of(st.starRows.begin(), st.starRows.end(),
                        [&](const StagedStar& star) { return star.owner == i + 1; });
        if (!active) continue;
        if (st.seats[size_t(i)].kind > 0) {
            ++humans;
            lastHuman = i + 1;
        } else {
            ++npcs;
            lastNpc = i + 1;
        }
    }
    if (!st.postSeen || !st.postValid) return;
    bool ok = true;
    if (st.postActive && st.postStart < 1) ok = false;
    if (st.terminal ? st.reason < 1 : st.reason != 0) ok = false;
    if ((st.postActive || (st.terminal && st.reason != 4)) && humans > 0) ok = false;
    if (st.postActive && npcs <= 1) ok = false;
    // Reason 1 names the last NPC holding stars as winner: if only NPC seat index 2 owns stars,
    // npcs is 1 and lastNpc 3, so winner 3 passes and winner 2 does not. Reason 2 wants no NPC
    // left, reason 3 several NPCs with postResolved at 200, and reason 4 a sole human; reasons
    // other than 1 and 4 have winner 0.
    if (st.reason == 1 && (npcs != 1 || st.winner != lastNpc)) ok = false;
    if (st.reason == 2 && npcs != 0) ok = false;
    if (st.reason == 3 && (st.postResolved != 200 || npcs <= 1)) ok = false;
    if (st.reason == 4 && (humans != 1 || npcs != 0 || st.winner != lastHuman)) ok = false;
    if (st.reason != 1 && st.reason != 4 && st.winner != 0) ok = false;
    st.postValid = ok;
}

// Each NPC plan belongs to this round, and holds every one of its seat's order rows.
std::string npcPlanRefusal(Game& g, const CheckpointStage& st) {
    for (int i = 0; i < st.players; ++i) {
        const StagedSeat& seat = st.seats[size_t(i)];
        if (seat.planRound <= 0) continue;
        if (seat.kind > 0 || seat.planRound != st.round || seat.planCount != seat.orderCount ||
            seat.duplicateRow) {
            return std::string(scr_Text(g, "NPC plan does not match its saved round/orders."));
        }
        // Equal counts do not prove the rows: with orders 0, 1 and 3 the count is 3, yet row 2 is
        // missing.
        for (int r = 0; r < seat.planCount; ++r) {
            if (!seat.orders.count(r))
                return std::string(scr_Text(g, "NPC plan contains a missing order row."));
        }
    }
    return "";
}

// The host's own seat: by the local name when the host plays, else by device identity; -1
// when none is found.
int findHostSeat(Game& g, const CheckpointStage& st) {
    const obj_ServerController& s = g.ServerController;
    int hostSeat = -1;
    if (st.hostParticipates) {
        std::string name = g.ClientController.LocalPlayerName;
        if (!saveDisplayNameValid(name)) name = s.SavedPlayerName;
        if (!saveDisplayNameValid(name)) name.clear();
        if (!name.empty()) {
            int matches = 0;
            for (int i = 0; i < st.players; ++i) {
                const StagedSeat& seat = st.seats[size_t(i)];
                if (seat.kind > 0 && namesEqualIgnoringCase(seat.name, name)) {
                    ++matches;
                    hostSeat = i;
                }
            }
            // Two seats of one name leave the host undecided, so hostSeat goes back to -1 rather
            // than keeping the last match.
            if (matches != 1) hostSeat = -1;
        }
    }
    // The device identity is tried only for a checkpoint without the host record. With that
    // record, a name not found leaves -1, which the caller accepts.
    if (!st.hostSeen && hostSeat < 0) {
        for (int i = 0; i < st.players; ++i) {
            const StagedSeat& seat = st.seats[size_t(i)];
            if (seat.kind == s.LocalIdentityKind && seat.idHigh == s.LocalIdentityHigh &&
                seat.idLow == s.LocalIdentityLow) {
                hostSeat = i;
            }
        }
    }
    return hostSeat;
}

// Counts arrive as doubles: infinities, NaN, fractions such as 2.5, negatives and values above
// kMaxOrderRows are refused. Seats past the player count are not looked at.
bool reportCountsValid(const CheckpointStage& st) {
    const auto countOk = [](double c) {
        return std::isfinite(c) && c == std::floor(c) && c >= 0 && c <= kMaxOrderRows;
    };
    for (int i = 0; i < st.players; ++i) {
        const StagedSeat& seat = st.seats[size_t(i)];
        if (!countOk(seat.resultCount) || !countOk(seat.defenceCount)) return false;
    }
    return true;
}

// Each defined Custom design allowed in this campaign, owned, and legal for its era.
std::string customDesignRefusal(Game& g, const CheckpointStage& st) {
    for (int slot = 0; slot < kHumanCustomDesignSlots; ++slot) {
        const StagedDesign& d = st.designs[size_t(slot)];
        if (!d.defined) continue;
        // Slots run seat by seat, with one slot per era: slot kEraCount is seat index 1 in era 1.
        const StagedSeat& seat = st.seats[size_t(slot / kEraCount)];
        const int era = slot % kEraCount + 1;
        // An NPC seat may own a design only if its release text is set. The submission round lies
        // from 0 to the staged round.
        if (!st.customEnabled || slot / kEraCount >= st.players ||
            (seat.kind <= 0 && seat.release.empty()) || d.submitted < 0 || d.submitted > st.round) {
            return std::string(scr_Text(g, "Invalid Custom design checkpoint."));
        }
        // A legacy design passes on its lock alone; its values are not put to the legality check.
        if (d.legacy && !d.locked)
            return std::string(scr_Text(g, "Invalid legacy Custom design lock."));
        if (!d.legacy) {
            const std::array<double, 5> v = {double(d.stats[0]), double(d.stats[1]),
                                             double(d.stats[2]), double(d.stats[3]),
                                             double(d.stats[4])};
            if (!scr_HumanCustomDesignLegal(double(era), v))
                return std::string(scr_Text(g, "Invalid Custom design values."));
        }
    }
    return "";
}

}  // namespace

// Later checks rely on earlier ones, so their order matters. The coroutine may be suspended
// between them: g and st must outlive it, while path is held by value and survives a caller's
// temporary.
Resumable<bool> checkStagedCampaign(Game& g, CheckpointStage& st, std::string path) {
    obj_ServerController& s = g.ServerController;
    auto refuse = [&](std::string why) {
        s.SaveLastError = std::move(why);
        return false;
    };
    // The checks after the parse are stretches of their own over the whole campaign.
    co_await serverWorkBudgetEach(g);
    // Must precede the observer check below, which reads the section's records.
    if (st.intel && !st.intel->finish())
        co_return refuse(std::string(scr_Text(g, st.intel->error())));
    co_await serverWorkBudgetEach(g);
    // Without the state record the seat and star counts are unknown, so these checks are skipped
    // and the general refusal below answers.
    if (st.stateSeen) {
        if (std::string why = recordsMissing(g, st); !why.empty()) co_return refuse(why);
        co_await serverWorkBudgetEach(g);
        if (!stagedRoutesBothWays(st.starRows))
            co_return refuse(std::string(scr_Text(g, "Invalid star routes.")));
        co_await serverWorkBudgetEach(g);
    }
    if (std::string why = deckOrIntelRefusal(g, st); !why.empty()) co_return refuse(why);
    if (st.orderValid) {
        for (int seat : st.order) {
            if (seat >= st.players) st.orderValid = false;
        }
    }
    co_await serverWorkBudgetEach(g);
    // Can lower postValid, so it must run before the test that reads it.
    checkPostHuman(st);
    // An empty turn order is accepted only for a campaign whose post-human record marks it ended.
    const bool orderOk = st.orderValid && (!st.order.empty() || (st.postSeen && st.terminal));
    if (!st.headerOk || !st.stateSeen || !st.endSeen || !st.campaignValid || !st.postValid ||
        !st.peaksValid || (st.timerKnown && st.deadlineRound != st.round) || !orderOk) {
        co_return refuse(scr_TextFormat(g, "Checkpoint is incomplete or incompatible: {0}", path));
    }
    if (std::string why = npcPlanRefusal(g, st); !why.empty()) co_return refuse(why);
    const int hostSeat = findHostSeat(g, st);
    if (!reportCountsValid(st)) co_return refuse(std::string(scr_Text(g, "Invalid report count.")));
    // A flag stored in the file is kept; only its absence costs the reading of earlier
    // checkpoints. A false result refuses nothing by itself, but customDesignRefusal then rejects
    // any defined design, so this must come first.
    if (!st.customSeen) st.customEnabled = co_await customDesignsEligible(g, st);
    if (std::string why = customDesignRefusal(g, st); !why.empty()) co_return refuse(why);
    st.hostSeat = hostSeat;
    co_return true;
}
