// The per-seat rows of the round: orders, results, defence results and their fleets and
// replays.
#include <algorithm>

#include "game.h"
#include "sim/turn_replay_writer.h"
#include "storage/checkpoint_stage.h"

namespace {

// A row's star ids within the campaign's stars: source and destination 0 (none) or a star,
// and a move's route stars each a star.
bool orderStarsValid(const OrderRow& r, int stars) {
    const uint32_t sc = uint32_t(stars);
    if (r[kOrderSource] > sc || r[kOrderDestination] > sc) return false;
    // For an order that is not a move, the route fields are not looked at.
    if (!orderIsMove(r)) return true;
    // The cap keeps a large stored count from running the index past the route's nodes.
    const uint32_t length = std::min<uint32_t>(r[kOrderRouteCount], kMaxRouteNodes);
    for (uint32_t k = 0; k < length; ++k) {
        const uint32_t id = r[size_t(kOrderRouteFirst) + k];
        // Unlike source and destination, a route node may not be 0.
        if (id < 1 || id > sc) return false;
    }
    return true;
}

}  // namespace

std::string stageReportRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                              MasterRecord record) {
    const obj_WorldState& w = g.WorldState;
    auto player = [&](int lo, int hi, int* p) { return f.whole(1, lo, hi, p); };
    int p = 0;
    switch (record) {
        case MasterRecord::PlayerLogMeta: {
            if (player(1, kStagedSeats, &p)) {
                StagedSeat& seat = st.seats[size_t(p - 1)];
                // A seat number out of range skips the whole record without an error.
                seat.resultRound = stagedInt(f.num(2));
                // Checked whole 0 to 256 after reading; NaN marks a field that is not a number.
                double v = 0;
                seat.resultCount = saveParseNumber(f.tok(3), v) ? v : NAN;
                seat.defenceCount = saveParseNumber(f.tok(4), v) ? v : NAN;
            }
            break;
        }
        case MasterRecord::Order: {
            int row = 0;
            // An order whose seat or row is out of range, or which comes before State, is skipped
            // silently; the report records below are refused in the same cases.
            if (st.stateSeen && player(1, st.players, &p) &&
                f.whole(2, 0, kMaxOrderRows - 1, &row)) {
                StagedSeat& seat = st.seats[size_t(p - 1)];
                // Must come before operator[], which creates the row and would make every order
                // look like a duplicate. The repeat is only flagged here, and its values overwrite
                // the earlier ones.
                if (seat.orders.count(row)) seat.duplicateRow = true;
                OrderRow& r = seat.orders[row];
                for (int k = 0; k < kOrderRowFields; ++k) r[size_t(k)] = stagedU32(f.num(3 + k));
                if (!orderStarsValid(r, st.stars))
                    return std::string(scr_Text(g, "Invalid order star."));
                // The highest row plus one, not the number of records: rows 0 and 4 alone give 5.
                seat.orderCount = std::max(seat.orderCount, row + 1);
            }
            break;
        }
        case MasterRecord::Result:
        case MasterRecord::DefenseResult:
        case MasterRecord::ResultFleet:
        case MasterRecord::DefenseFleet:
        case MasterRecord::ResultReplay:
        case MasterRecord::DefenseReplay: {
            int row = 0;
            if (!st.stateSeen || !player(1, st.players, &p) ||
                !f.whole(2, 0, kMaxOrderRows - 1, &row)) {
                return std::string(scr_Text(g, "Invalid report coordinates."));
            }
            // Own results and defence results share one layout and differ only in the store they
            // go to.
            const bool own = record == MasterRecord::Result ||
                             record == MasterRecord::ResultFleet ||
                             record == MasterRecord::ResultReplay;
            auto& store = own ? st.results : st.defences;
            // The row is below kMaxOrderRows, so each seat and row pair has its own key: seat 3,
            // row 5 gives 2 * kMaxOrderRows + 5. try_emplace returns the existing report if there
            // is one, so the row, fleet and replay records of a report may come in any order.
            auto [it, fresh] = store.try_emplace((p - 1) * kMaxOrderRows + row);
            StagedReport& rep = it->second;
            // Only for a new report; doing it again would wipe fleet counts already read.
            if (fresh) rep.fleet.assign(size_t(std::max(0, w.ShipTypeCount)), {0, 0, 0, 0});
            if (record == MasterRecord::Result || record == MasterRecord::DefenseResult) {
                for (int k = 0; k < kResultRowFields; ++k)
                    rep.row[size_t(k)] = stagedU32(f.num(3 + k));
            } else if (record == MasterRecord::ResultFleet ||
                       record == MasterRecord::DefenseFleet) {
                int typeId = 0;
                const int t =
                    f.whole(3, 1, INT_MAX, &typeId) ? shipIndexFromLibrary(w, typeId) : -1;
                // Counts of a type without a row in the fleet table are dropped without an error.
                if (t >= 0 && size_t(t) < rep.fleet.size()) {
                    for (int k = 0; k < 4; ++k)
                        rep.fleet[size_t(t)][size_t(k)] = stagedInt(f.num(4 + k));
                }
            } else {
                rep.replay = scr_SaveDecode(f.tok(3));
                // The limit applies to the decoded text, which is already stored when the message
                // is returned.
                if (rep.replay.size() > kReplayTextLimit)
                    return std::string(scr_Text(g, "Invalid replay text."));
            }
            break;
        }
        default:
            break;
    }
    return "";
}
