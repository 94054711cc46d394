// The galaxy's records: stars, their ships, structures and routes.
#include <algorithm>

#include "game.h"
#include "sim/ship_stats.h"
#include "storage/checkpoint_stage.h"

// Depends on record order: State sizes starRows, a Star record fills its row, and only then are
// that star's ships, structures and links accepted. Records of other groups return the empty
// string and change nothing.
std::string stageGalaxyRecord(Game& g, CheckpointStage& st, CheckpointFields& f,
                              MasterRecord record) {
    const obj_WorldState& w = g.WorldState;
    // Reads whatever id stands in field 1; in this function that is a star id counted from 1.
    auto player = [&](int lo, int hi, int* p) { return f.whole(1, lo, hi, p); };
    int sid = 0;
    switch (record) {
        case MasterRecord::Star: {
            // stateSeen comes first because starRows has no rows to index before State. A second
            // record for the same star is refused.
            if (!st.stateSeen || !player(1, st.stars, &sid) || st.starRows[size_t(sid - 1)].seen) {
                return std::string(scr_Text(g, "Invalid checkpoint records."));
            }
            StagedStar& star = st.starRows[size_t(sid - 1)];
            star.seen = true;
            star.name = scr_SaveDecode(f.tok(2));
            star.x = f.num(3);
            star.y = f.num(4);
            star.owner = stagedInt(f.num(5));
            star.income = stagedInt(f.num(6));
            star.units = stagedInt(f.num(7));
            star.unitOwner = stagedInt(f.num(8));
            star.shipType = stagedInt(f.num(9));
            if (!storedTextValid(star.name, kMaxStoredNameLength) || star.name.empty())
                return std::string(scr_Text(g, "Invalid star name."));
            // The ranges are tested on the raw fields, after their converted values were stored. 0
            // names no seat and passes; with 4 players, 5 is refused.
            if (!f.whole(5, 0, st.players) || !f.whole(8, 0, st.players))
                return std::string(scr_Text(g, "Invalid star owner."));
            if (!f.whole(7, 0, INT_MAX)) return std::string(scr_Text(g, "Invalid ship count."));
            // Sized once here, so ship and structure records only need a bounds check. The max
            // keeps a negative type count from turning into a huge size_t.
            star.ships.assign(size_t(std::max(0, w.ShipTypeCount)), 0);
            star.structures.assign(size_t(std::max(0, w.StructureTypeCount)), false);
            star.links.clear();
            break;
        }
        case MasterRecord::StarShip:
        case MasterRecord::StarStructure:
        case MasterRecord::Link: {
            if (!st.stateSeen || !player(1, st.stars, &sid) || !st.starRows[size_t(sid - 1)].seen) {
                return std::string(scr_Text(g, "Invalid checkpoint records."));
            }
            StagedStar& star = st.starRows[size_t(sid - 1)];
            if (record == MasterRecord::StarShip) {
                int typeId = 0;
                // A type id that gives no usable row is dropped without an error, yet its count
                // must still be valid.
                const int row =
                    f.whole(2, 1, INT_MAX, &typeId) ? shipIndexFromLibrary(w, typeId) : -1;
                if (!f.whole(3, 0, INT_MAX)) return std::string(scr_Text(g, "Invalid ship count."));
                if (row >= 0 && size_t(row) < star.ships.size())
                    star.ships[size_t(row)] = stagedInt(f.num(3));
            } else if (record == MasterRecord::StarStructure) {
                int k = 0;
                // A structure number beyond the known types is ignored, while a bad link below
                // fails the checkpoint.
                if (f.whole(2, 1, w.StructureTypeCount, &k) &&
                    size_t(k - 1) < star.structures.size()) {
                    star.structures[size_t(k - 1)] = true;
                }
            } else {
                int other = 0;
                if (!f.whole(2, 1, st.stars, &other) ||
                    star.links.size() >= size_t(kMaxRoutesPerStar)) {
                    return std::string(scr_Text(g, "Invalid checkpoint records."));
                }
                // Stored from 0: star 7 becomes 6. The other star need not have been seen yet, as
                // its record may follow.
                star.links.push_back(other - 1);
            }
            break;
        }
        default:
            break;
    }
    return "";
}

// True when no star links to itself, no link repeats and each link has its return link. Run it
// after all Link records, since the return may be read last. Link values must be valid indexes
// into stars, as they are used unchecked. With links 0 to 1, 0 to 2 and 1 to 0, it fails on the
// missing 2 to 0.
bool stagedRoutesBothWays(const std::vector<StagedStar>& stars) {
    for (size_t i = 0; i < stars.size(); ++i) {
        const std::vector<int>& links = stars[i].links;
        for (size_t k = 0; k < links.size(); ++k) {
            const int other = links[k];
            if (size_t(other) == i) return false;
            // Searches only the entries before k, or each link would find itself. In {3, 5, 3} the
            // entry at k = 2 finds the 3 at place 0.
            if (std::find(links.begin(), links.begin() + std::ptrdiff_t(k), other) !=
                links.begin() + std::ptrdiff_t(k))
                return false;
            const std::vector<int>& back = stars[size_t(other)].links;
            if (std::find(back.begin(), back.end(), int(i)) == back.end()) return false;
        }
    }
    return true;
}
