// A seat's records: the player, its colours, peaks, designs, control release, NPC home and
// plan, and what it knows of each star.
#include <algorithm>

#include "game.h"
#include "storage/checkpoint_stage.h"
#include "storage/data_root.h"

// Bad seat numbers are treated in two ways: GMIntel, PeakStars and NPCHome skip the record, while
// the others return a message. Only the knowledge records and ControlRelease need State first; the
// rest accept any seat up to kStagedSeats, because the number of players may not be known yet.
std::string stageSeatRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                            MasterRecord record) {
    const obj_WorldState& w = g.WorldState;
    auto player = [&](int lo, int hi, int* p) { return f.whole(1, lo, hi, p); };
    int p = 0, sid = 0;
    switch (record) {
        case MasterRecord::HumanCustom: {
            // Exactly its fields: the last design value present, nothing after it.
            constexpr int kFields = masterFields(MasterRecord::HumanCustom);
            int era = 0;
            if (!player(1, kStagedSeats, &p) || !f.whole(2, 1, kEraCount, &era) ||
                f.tok(kFields).empty() || !f.tok(kFields + 1).empty()) {
                return std::string(scr_Text(g, "Invalid Custom design owner or Era."));
            }
            // The slot comes from seat and Era, so both must have passed their range checks before
            // it is used as an index.
            StagedDesign& d = st.designs[size_t(humanCustomDesignSlot(p, era))];
            if (d.defined) return std::string(scr_Text(g, "Duplicate Custom design."));
            // Both flags are tested before defined is set, so a refused record leaves the slot
            // undefined.
            if (!f.flag01(3) || !f.flag01(4))
                return std::string(scr_Text(g, "Invalid Custom design state."));
            d.defined = true;
            d.locked = f.num(3) == 1;
            d.legacy = f.num(4) == 1;
            d.submitted = stagedInt(f.num(5));
            for (int k = 0; k < 5; ++k) d.stats[size_t(k)] = stagedInt(f.num(6 + k));
            // The submitted round is checked whole later; keep whether it was.
            if (!f.whole(5, 0, 1e9)) d.submitted = -1;
            // A stat outside its range becomes 0 instead of failing the record: 2000000000 in
            // field 8 leaves stats[2] at 0.
            for (int k = 0; k < 5; ++k) {
                if (!f.whole(6 + k, -1e9, 1e9)) d.stats[size_t(k)] = 0;
            }
            break;
        }
        case MasterRecord::GMIntel: {
            if (player(1, kStagedSeats, &p)) st.seats[size_t(p - 1)].gm = true;
            break;
        }
        case MasterRecord::PeakStars: {
            if (player(1, kStagedSeats, &p)) {
                StagedSeat& seat = st.seats[size_t(p - 1)];
                seat.peakKnown = f.num(2) != 0;
                seat.peakStars = stagedInt(f.num(3));
                seat.peakRound = stagedInt(f.num(4));
                // The values stay stored even when out of range. peaksValid is one flag for all
                // seats, and nothing in this function sets it back to true.
                if (!f.whole(3, 0, 1800) || !f.whole(4, 0, 1000000)) st.peaksValid = false;
            }
            break;
        }
        case MasterRecord::KnownStar:
        case MasterRecord::KnownConnections:
        case MasterRecord::CurrentIntel: {
            // State must come first: it supplies both limits and sizes the knowledge table.
            if (!st.stateSeen || !player(1, st.players, &p) || !f.whole(2, 1, st.stars, &sid)) {
                return std::string(scr_Text(g, "Invalid checkpoint records."));
            }
            // Picks which of the three flags of a seat and star pair this record sets; a repeated
            // record sets the same flag again and changes nothing.
            const size_t k = record == MasterRecord::KnownStar          ? 0
                             : record == MasterRecord::KnownConnections ? 1
                                                                        : 2;
            // With 10 stars, seat 2 and star 3 give 1 * 10 + 2 = 12. The layout must stay the one
            // stageState allocates.
            st.knowledge[size_t(p - 1) * size_t(st.stars) + size_t(sid - 1)][k] = true;
            break;
        }
        case MasterRecord::Player: {
            // The range check comes first, as it guards the index. seen makes a second record for
            // the seat an error.
            if (!player(1, kStagedSeats, &p) || st.seats[size_t(p - 1)].seen) {
                return std::string(scr_Text(g, "Invalid checkpoint records."));
            }
            StagedSeat& seat = st.seats[size_t(p - 1)];
            seat.seen = true;
            seat.name = scr_SaveDecode(f.tok(2));
            seat.race = stagedInt(f.num(3));
            seat.credits = stagedInt(f.num(4));
            // Fields 5 and 7 of the record are not read here.
            seat.turnPlayer = f.num(6) != 0;
            seat.opaqueHigh = stagedU32(f.num(8));
            seat.opaqueLow = stagedU32(f.num(9));
            seat.kind = stagedInt(f.num(10));
            seat.idHigh = stagedU32(f.num(11));
            seat.idLow = stagedU32(f.num(12));
            seat.era = stagedInt(f.num(13));
            // A negative scrap or owed value is raised to 0 and not refused; -5 becomes 0.
            seat.scrap = std::max(0, stagedInt(f.num(14)));
            seat.owed = std::max(0, stagedInt(f.num(15)));
            // A human seat's name passed the name rule when it was taken; an NPC is named by
            // its race code.
            if (seat.kind > 0 ? !saveDisplayNameValid(seat.name)
                              : !storedTextValid(seat.name, kMaxStoredNameLength)) {
                return std::string(scr_Text(g, "Invalid player name."));
            }
            // The lookup sees only the converted value, so field 3 itself must also be a whole
            // number that is not negative.
            if (scr_RaceIndexFromLibrary(w, seat.race) < 0 || !f.whole(3, 0, INT_MAX))
                return std::string(scr_Text(g, "Invalid player race."));
            if (!f.whole(13, 1, kEraCount)) return std::string(scr_Text(g, "Invalid player Era."));
            break;
        }
        case MasterRecord::PlayerColor: {
            int palette = 0, trim = 0, highlight = 0;
            // Read into locals first, so the seat's colours change only when palette, trim and
            // highlight have all passed. A later valid record replaces an earlier one.
            if (!player(1, kStagedSeats, &p) || !f.whole(2, 0, 225, &palette))
                return std::string(scr_Text(g, "Invalid player color."));
            if (!f.whole(3, 0, 8, &trim) || !f.whole(4, 0, 8, &highlight)) {
                return std::string(scr_Text(g, "Invalid player accents."));
            }
            StagedSeat& seat = st.seats[size_t(p - 1)];
            seat.palette = palette;
            seat.trim = trim;
            seat.highlight = highlight;
            break;
        }
        case MasterRecord::ControlRelease: {
            int at = 0, kind = 0;
            double hi = 0, lo = 0;
            // The release may not lie after the checkpoint's own round. The bound 4294967295 is
            // the largest value 32 bits hold, as each half of the ID must fit in them.
            const bool ok = st.stateSeen && player(1, st.players, &p) &&
                            f.whole(2, 1, st.round, &at) && f.whole(3, 1, 3, &kind) &&
                            f.whole(4, 0, 4294967295.0) && f.whole(5, 0, 4294967295.0);
            if (ok) {
                hi = f.num(4);
                lo = f.num(5);
            }
            // !ok is tested first because p is a valid seat only when ok is true. Either half of
            // the ID may be 0 but not both. A release text that is not empty marks the seat as
            // already released, and the seat's kind must be 0 at this point.
            if (!ok || (hi == 0 && lo == 0) || !st.seats[size_t(p - 1)].release.empty() ||
                st.seats[size_t(p - 1)].kind != 0) {
                return std::string(scr_Text(g, "Invalid control transfer record."));
            }
            // Kept as one text of round, kind, high half and low half; round 12 and kind 2 start
            // it with "12|2|".
            st.seats[size_t(p - 1)].release = std::to_string(at) + "|" + std::to_string(kind) +
                                              "|" + saveNumberText(hi) + "|" + saveNumberText(lo);
            break;
        }
        case MasterRecord::NPCHome: {
            if (player(1, kStagedSeats, &p)) {
                // Stored from 0: a field of 7 gives 6, and 0 gives -1, no star. The range is not
                // enforced here; homeWhole keeps the result of the test on the raw field.
                st.seats[size_t(p - 1)].home = stagedInt(f.num(2)) - 1;
                st.seats[size_t(p - 1)].homeWhole = f.whole(2, 0, kMaxWorldStars);
            }
            break;
        }
        case MasterRecord::NPCPlan: {
            if (!player(1, kStagedSeats, &p))
                return std::string(scr_Text(g, "Invalid NPC plan player."));
            StagedSeat& seat = st.seats[size_t(p - 1)];
            // planRound doubles as the seen mark: a valid plan has a round of at least 1, so 0
            // means that none was read.
            if (seat.planRound != 0)
                return std::string(scr_Text(g, "Duplicate NPC plan metadata."));
            double credits = 0;
            // planRound, planEra and planCount are written as they pass, so a failing record can
            // leave some of them set; credits waits in a local until all have passed.
            if (!f.whole(2, 1, INT_MAX, &seat.planRound) || !saveParseNumber(f.tok(3), credits) ||
                credits < 0 || !f.whole(4, 1, 5, &seat.planEra) ||
                !f.whole(5, 0, kMaxOrderRows, &seat.planCount)) {
                return std::string(scr_Text(g, "Invalid NPC plan metadata."));
            }
            seat.planCredits = stagedInt(credits);
            seat.planAudit = scr_SaveDecode(f.tok(6));
            break;
        }
        default:
            break;
    }
    return "";
}
