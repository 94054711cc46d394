/*
 * Unpacks one snapshot row into the client's parallel result arrays and gives it a kind, a cost
 * and a sentence. clientResultRowSet strips the combat offset from the result code, and
 * clientResultReason turns what remains into text. Where a battle or defence report speaks for
 * itself, that text is dropped again. The turn log's grouping reads the kinds and meta columns
 * stored here.
 */
#include "client/result_rows.h"

#include <algorithm>

#include "client/snapshot_apply.h"
#include "game.h"
#include "text/text.h"

namespace {

std::string location(uint32_t starId) {
    return scr_FormatStarLocation(double(starId));
}

}  // namespace

// Expects the code with the combat offset already removed. The same field changes meaning with the
// code: f[3] is a star for code 1, the bought item for 18, and 3000 plus the era for 25.
std::string clientResultReason(Game& g, uint32_t code, const SnapshotRow& row) {
    const obj_ClientController& c = g.ClientController;
    const ResultRow& f = row.fields;
    switch (code) {
        case 1:
            return scr_TextFormat(g, "Partial movement: stopped at {0}", location(f[3]));
        case 3:
            return std::string(scr_Text(g, "Order failed: source units belong to another player"));
        case 4:
            return std::string(scr_Text(g, "Order failed: not enough units at source"));
        case 5:
            return std::string(scr_Text(g, "Order failed: submitted for another turn"));
        case 6:
            return std::string(scr_Text(g, "Order failed: no planned route was received"));
        case 7:
            return std::string(scr_Text(g, "Order failed: route endpoints do not match the order"));
        case 8:
            return std::string(scr_Text(g, "Order failed: source and destination are the same"));
        case 9:
            return std::string(
                scr_Text(g, "Order failed: one or more order values are not numeric"));
        case 10:
            return std::string(scr_Text(g, "Order failed: a star ID is not a whole number"));
        case 11:
            return std::string(scr_Text(g, "Order failed: a star ID is outside the map"));
        case 12:
            return std::string(scr_Text(g, "Order failed: unit quantity is invalid"));
        case 13:
            return std::string(scr_Text(g, "Order failed: route contains an invalid star"));
        case 14:
            return std::string(scr_Text(g, "Order failed: route repeats a star"));
        case 15:
            return std::string(scr_Text(g, "Order failed: route uses a link that is unavailable"));
        case 16:
            return std::string(scr_Text(g, "Order failed: unclassified resolver response"));
        case 17:
            return std::string(
                scr_Text(g, "Order failed: another player now controls a star on the route"));
        case 18: {
            const uint32_t item = f[3];
            const uint32_t cost = f[5];
            // Item 1003 reads as Era 3. The range starts at 1002 because era 1 is where the
            // numbering begins.
            if (item >= 1002 && item <= 1005)
                return scr_TextFormat(g, "Increased to Era {0} for ${1}", item - 1000, cost);
            // Item 2004 is structure row 3. For a ship item such as 5 the row is negative, and the
            // test on item below keeps it from being used as an index.
            const int structureRow = int(item) - 2001;
            if (item >= 2001 && structureRow < c.StructureTypeCount)
                return scr_TextFormat(g, "Purchased {0} for ${1}",
                                      c.StructureCodeAR[size_t(structureRow)], cost);
            // The item is capped while still unsigned, since a very large value could turn
            // negative in the cast to int.
            const int shipRow = shipIndexFromLibrary(c, int(std::min<uint32_t>(item, 1000000)));
            // An item that names nothing the client knows is reported without a name rather
            // than looked up.
            const std::string code3 = shipRow >= 0 ? c.ShipCodeAR[size_t(shipRow)] : std::string();
            return scr_TextFormat(g, "Purchased {0} {1} for ${2}", f[2], code3, cost);
        }
        case 19:
            return std::string(scr_Text(g, "Purchase failed: star is not yours"));
        case 20:
            return std::string(scr_Text(g, "Purchase failed: invalid purchase order"));
        case 21:
            return std::string(scr_Text(g, "Order failed: player is eliminated"));
        case 22:
            return std::string(scr_Text(g, "Purchase failed: not enough resources"));
        case 23:
            return std::string(scr_Text(g, "Purchase failed: this star has no Shipyard"));
        case 25:
            // The subtraction is signed and wide, so 3004 gives 4 and a value below 3000 does not
            // wrap round to a huge number.
            return scr_TextFormat(g,
                                  "Era {0} Custom design submitted. Price is available this turn.",
                                  int64_t(f[3]) - 3000);
        // Codes without a sentence, 0 among them, give an empty text.
        default:
            return std::string();
    }
}

// An index outside the result arrays is ignored. The row's arrays are overwritten in place, so
// kind, cost and reason are worked out anew on each call.
void clientResultRowSet(Game& g, int index, const SnapshotRow& row) {
    obj_ClientController& c = g.ClientController;
    if (index < 0 || index >= kClientResultRows) return;
    const size_t i = size_t(index);
    const ResultRow& f = row.fields;
    c.ResultSourceAR[i] = int(f[0]);
    c.ResultTargetAR[i] = int(f[1]);
    c.ResultQuantityAR[i] = int(f[2]);
    c.ResultArrivalAR[i] = int(f[3]);
    c.ResultCombatAttackerTypeAR[i] = int(f[5]);
    c.ResultCombatAttackerStartAR[i] = int(f[6]);
    c.ResultCombatDefenderTypeAR[i] = int(f[7]);
    c.ResultCombatDefenderStartAR[i] = int(f[8]);
    c.ResultCombatDefenderLeftAR[i] = int(f[9]);
    // Meta columns keep the field numbers of the wire row, so columns 10, 28 and 31 read by the
    // turn log are fields 10, 28 and 31 here.
    for (int k = 10; k < kResultRowFields; ++k) c.ResultMetaAR(index, k) = int(f[size_t(k)]);
    // The fleet list holds four numbers per ship type, so 24 numbers make 6 types. Types beyond
    // the grid's columns are left out.
    const int shipTypes =
        std::min<int>(int(row.fleet.size() / 4), c.ResultCombatAttackerFleetStartAR.cols());
    // The row is inside every grid (they share the row count); a snapshot carries many rows, so
    // the cells are written without a per-cell check.
    if (index < c.ResultCombatAttackerFleetStartAR.rows()) {
        for (int t = 0; t < shipTypes; ++t) {
            // Type 2 starts at 8, followed by attacker start, attacker left, defender start and
            // defender left.
            const size_t b = size_t(t) * 4;
            c.ResultCombatAttackerFleetStartAR(index, t) = int(row.fleet[b]);
            c.ResultCombatAttackerFleetLeftAR(index, t) = int(row.fleet[b + 1]);
            c.ResultCombatDefenderFleetStartAR(index, t) = int(row.fleet[b + 2]);
            c.ResultCombatDefenderFleetLeftAR(index, t) = int(row.fleet[b + 3]);
        }
    }
    c.ResultCombatReplayTextAR[i] = row.text;

    uint32_t code = f[kResultCode];
    int kind = kResultKindMove;
    c.ResultPurchaseCostAR[i] = 0;
    // Combat is recognised first and its offset removed, so the remaining code can select an
    // ordinary failure text for a battle that did not take place.
    if (code >= kCodeCombatOffset) {
        kind = kResultKindCombat;
        code -= kCodeCombatOffset;
    } else if (code == kCodeDesign) {
        // Tested before the range 18 to 31, so a design code inside that range is not taken for a
        // purchase and keeps a cost of 0.
        kind = kResultKindDesign;
    } else if (code >= 18 && code <= 31) {
        kind = kResultKindPurchase;
        c.ResultPurchaseCostAR[i] = int(f[5]);
    }
    c.ResultKindAR[i] = kind;
    // Compares the raw field, because the local code may have lost its offset by now.
    c.ResultDefenseReportAR[i] = f[kResultCode] == kCodeDefenseReport;
    std::string reason = clientResultReason(g, code, row);
    // A combat row with no attackers at the start and no failure code still needs a sentence. With
    // a failure code, the text found above stays.
    if (kind == kResultKindCombat && code == 0 && f[6] == 0)
        reason = scr_TextFormat(g, "No combat at Star {0}.", location(f[3]));
    // A battle's and a defence report's texts are the combat report's own, written by the
    // report formatter; the code's text would misreport them.
    if ((kind == kResultKindCombat && f[6] > 0) || c.ResultDefenseReportAR[i]) reason.clear();
    c.ResultReasonAR[i] = std::move(reason);
    // A route left by the row that held this index before must not show for the new one.
    c.ResultRouteAR[i].clear();
}
