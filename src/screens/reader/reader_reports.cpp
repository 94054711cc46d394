/*
 * Fills the reader with rows about queued orders, a round's results and a single combat. Each page
 * builder sets ReaderTitle, and most then add rows through scr_ReaderAdd, where a row can carry a
 * command and a value for the input step to send when it is tapped. Combat moves go through
 * scr_ReaderCombatGroup, which collects the members of a group, adds a heading and then attaches a
 * table of aligned routes to that heading's row, so the heading must come first. Mode 0 reads the
 * queued orders and mode 1 the results; the rest of that path is shared.
 */
#include "screens/reader/reader_reports.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "client/route_planning.h"
#include "client/turn_report_texts.h"
#include "game.h"
#include "platform/drawing.h"
#include "screens/reader/reader_content.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "text/utf8.h"
#include "ui/ui_fonts.h"

namespace {

// The font role the route table is drawn in: the rows' information text.
constexpr int kRouteFontRole = 5;
// The ResultKindAR value that marks a row as a combat.
constexpr int kCombatResult = 2;

// Clamped to the table's size, so a negative count gives no rows and a count that is too large
// can't run past the end.
int resultRows(const obj_ClientController& c) {
    return std::clamp(c.ResultCount, 0, kClientResultRows);
}
int queuedRows(const obj_ClientController& c) {
    return std::clamp(c.PendingCount, 0, kMaxOrderRows);
}

// The ship table row of a ship type id, -1 when the table has none.
int shipRowOfId(const obj_ClientController& c, int id) {
    // The smaller of the stated count and the array's length, so a count ahead of its data is
    // harmless.
    const int rows = std::min<int>(c.ShipTypeCount, int(c.ShipTypeIDAR.size()));
    for (int r = 0; r < rows; ++r)
        if (c.ShipTypeIDAR[size_t(r)] == id) return r;
    return -1;
}
// Accepts the -1 of shipRowOfId and answers with empty text.
std::string shipCode(const obj_ClientController& c, int row) {
    return row >= 0 && size_t(row) < c.ShipCodeAR.size() ? c.ShipCodeAR[size_t(row)] : "";
}

// The fields used here are 10 for the group, 12 for the ship type, 13 for the quantity, and 14
// onwards for the route.
int resultField(const obj_ClientController& c, int row, int field) {
    return c.ResultMetaAR(row, field);
}
// Defense reports are combats too, but they are left out of groups and get no route table.
bool combatResult(const obj_ClientController& c, int row) {
    return c.ResultKindAR[size_t(row)] == kCombatResult && !c.ResultDefenseReportAR[size_t(row)];
}

// A result row's route as [n, s1, ..., sn]: count in field 14, stars from field 15, cut at the
// first id outside the mirror.
std::vector<int> resultRoute(const obj_ClientController& c, int row) {
    const int n = std::clamp(resultField(c, row, 14), 0, kMaxRouteNodes);
    std::vector<int> out{0};
    // The column check guards against a count that reaches past the mirror's width.
    for (int k = 0; k < n && 15 + k < c.ResultMetaAR.cols(); ++k) {
        const int id = resultField(c, row, 15 + k);
        if (id < 1 || id > c.StarCount) break;
        out.push_back(id);
    }
    // The count is written last, so it matches the stars kept: a stated 3 with stars 4, 9 and 0
    // becomes [2, 4, 9].
    out[0] = int(out.size()) - 1;
    return out;
}

// One line of a route table: the label holds the quantity, the ship code and an "@" sign.
struct Member {
    std::string label;
    std::vector<int> route;  // [n, s1, ..., sn], n >= 1
};

// Widths in the reader's text font; without a drawing each character counts a fixed width,
// so headless callers and tests get the same table every time.
struct TextMeter {
    Game& g;
    Drawing* d;
    // The font is set before anything is measured, because textWidth depends on the current font.
    explicit TextMeter(Game& game) : g(game), d(game.platform.drawing()) {
        if (d != nullptr) scr_UIFont(g, *d, kRouteFontRole);
    }
    double width(std::string_view text) const {
        if (d != nullptr) return d->textWidth(text);
        // Counts characters and not bytes, so accented names don't come out too wide.
        return kReaderFallbackCharWidth * double(utf8Length(text));
    }
};

// Expects a group key other than 0 and a row within the mode's range; groupMembers sees to both.
bool memberOf(const obj_ClientController& c, int mode, int r, int key) {
    if (mode == 0) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        return orderIsCombatMove(o) && int(o[kOrderGroup]) == key;
    }
    return combatResult(c, r) && resultField(c, r, 10) == key;
}

std::vector<Member> groupMembers(const obj_ClientController& c, int mode, int row) {
    const int rows = mode == 0 ? queuedRows(c) : resultRows(c);
    const int key =
        mode == 0 ? int(c.PendingOrderAR[size_t(row)][kOrderGroup]) : resultField(c, row, 10);
    std::vector<Member> members;
    for (int r = 0; r < rows; ++r) {
        // Key 0 means no group, so only the asked row counts; comparing keys would throw all
        // ungrouped moves together.
        if (key == 0 ? r != row : !memberOf(c, mode, r, key)) continue;
        int type = 0, quantity = 0;
        std::vector<int> route;
        if (mode == 0) {
            const OrderRow& o = c.PendingOrderAR[size_t(r)];
            // Order fields are unsigned 32-bit values, so they are capped before the conversion to
            // int.
            type = int(std::min<uint32_t>(o[kOrderShipType], kOrderFieldMax));
            quantity = int(std::min<uint32_t>(o[kOrderQuantity], kOrderFieldMax));
            route = clientRowRoute(o, c.StarCount);
        } else {
            type = resultField(c, r, 12);
            quantity = resultField(c, r, 13);
            route = resultRoute(c, r);
        }
        const int shipRow = shipRowOfId(c, type);
        // A row with an unknown ship type or no usable route is dropped, so a group can show fewer
        // members than it has rows.
        if (shipRow < 0 || route.empty() || route[0] < 1) continue;
        members.push_back(
            {std::to_string(quantity) + " " + shipCode(c, shipRow) + " @", std::move(route)});
    }
    return members;
}

// One route row: the kind of rows the reader shows with a route table.
void addRouteTable(Game& g, const std::vector<Member>& members) {
    std::vector<std::vector<int>> routes;
    routes.reserve(members.size());
    for (const Member& m : members) routes.push_back(m.route);
    // The shared columns come as [n, s1, ..., sn], like a route, and a star in them may be absent
    // from some members' routes.
    const std::vector<int> columns = scr_AlignCombatRoutes(routes, int(routes.size()));
    const int cols = columns.empty() ? 0 : columns[0];

    const TextMeter meter(g);
    double labelWidth = 0, cellWidth = 0;
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> cells;
    for (const Member& m : members) {
        labels.push_back(m.label);
        labelWidth = std::max(labelWidth, meter.width(m.label));
        // Starts as blank cells, so a star the route skips leaves a gap and the later stars stay
        // in their columns.
        std::vector<std::string> line(static_cast<size_t>(cols));
        const int last = m.route[0];
        int next = 1;
        // Walks the columns and places the route's next star where the column matches. With
        // columns [4, 3, 7, 5, 9] and route [2, 3, 5], star 3 fills the first cell, star 5 the
        // third, and the second and fourth stay blank.
        for (int col = 1; col <= cols && next <= last; ++col) {
            if (columns[size_t(col)] != m.route[size_t(next)]) continue;
            std::string cell = scr_FormatStarLocation(double(m.route[size_t(next)]));
            // The arrow is added before measuring, so the cell width includes it; the route's last
            // star has none.
            if (next < last) cell += " ->";
            cellWidth = std::max(cellWidth, meter.width(cell));
            line[size_t(col - 1)] = std::move(cell);
            ++next;
        }
        cells.push_back(std::move(line));
    }
    obj_UIController& ui = g.UIController;
    // The table belongs to the row added last, so at least one scr_ReaderAdd must have come
    // before.
    const size_t at = size_t(ui.ReaderCount - 1);
    ui.ReaderRouteRowsAR[at] = int(members.size());
    ui.ReaderRouteColsAR[at] = cols;
    // The 12 added to both widths keeps neighbouring columns apart.
    ui.ReaderRouteLabelWidthAR[at] = labelWidth + 12;
    ui.ReaderRouteCellWidthAR[at] = cellWidth + 12;
    ui.ReaderRouteLabelsAR[at] = std::move(labels);
    ui.ReaderRouteCellsAR[at] = std::move(cells);
}

// A volley record's field as a whole decimal number; anything else counts as 0.
int volleyField(const std::vector<std::string_view>& fields, size_t i) {
    // A record with too few fields reads as 0 in the missing ones.
    if (i >= fields.size()) return 0;
    int value = 0;
    const std::string_view f = fields[i];
    const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
    // The whole field must be a number: "12x" gives 0, not 12, and so does a value too large for
    // int.
    return ec == std::errc() && end == f.data() + f.size() ? value : 0;
}

// Empty pieces are kept: "a;;b" gives three pieces and an empty text gives one. The pieces are
// views, so the text must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(at, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

void addVolleyHistory(Game& g, const std::string& replay) {
    if (replay.empty()) {
        scr_ReaderAdd(g, std::string(scr_Text(g,
                                              "Volley history is unavailable for this older "
                                              "combat log.")));
        return;
    }
    // Only the part before the first "~" is listed; without one, find returns npos and substr
    // keeps the whole text.
    const std::string_view summary = std::string_view(replay).substr(0, replay.find('~'));
    // Replays with these prefixes don't hold the records read below, so no volley lines are added
    // for them.
    if (summary.starts_with("HX2;") || summary.starts_with("GV1;")) return;
    for (const std::string_view record : split(summary, ';')) {
        // A closing ";" leaves an empty last piece, which must not become a row of zeros.
        if (record.empty()) continue;
        const std::vector<std::string_view> f = split(record, '|');
        // Field 7 marks a first strike, which replaces the round number from field 0. The record
        // "2|10|4|8|3|1|2|0" reads as round 2, attacker 10 shots and 4 hits, defender 8 shots and
        // 3 hits, losses 1 and 2.
        const std::string label = volleyField(f, 7) != 0
                                      ? std::string(scr_Text(g, "First strike"))
                                      : scr_TextFormat(g, "Round {0}", volleyField(f, 0));
        scr_ReaderAdd(g, label + ": " +
                             scr_TextFormat(g,
                                            "attacker {0} shots / {1} hits; defender {2} shots / "
                                            "{3} hits",
                                            volleyField(f, 1), volleyField(f, 2), volleyField(f, 3),
                                            volleyField(f, 4)) +
                             "#" +
                             scr_TextFormat(g, "Losses this volley: attacker {0}; defender {1}",
                                            volleyField(f, 5), volleyField(f, 6)));
    }
}

// The item a purchase order buys, as the report names it.
std::string purchaseItem(const Game& g, uint32_t code) {
    const obj_ClientController& c = g.ClientController;
    // Codes 2001 to 2009 stand for structure rows 0 to 8. A row beyond the name table falls
    // through and ends as the plain number unless a ship type has that id.
    if (code >= 2001 && code <= 2009) {
        const size_t row = size_t(code - 2001);
        if (row < c.StructureNameAR.size()) return c.StructureNameAR[row];
    }
    // The era is the code less 1000, so 1003 is shown as Era 3.
    if (code >= 1002 && code <= 1005) return scr_TextFormat(g, "Era {0}", int(code - 1000));
    // The limit is checked before the conversion to int, so a huge code can't turn into a negative
    // id.
    const int shipRow = code <= kOrderFieldMax ? shipRowOfId(c, int(code)) : -1;
    if (shipRow >= 0) return shipCode(c, shipRow);
    return std::to_string(code);
}

std::string orderText(const Game& g, const OrderRow& o) {
    const obj_ClientController& c = g.ClientController;
    const std::string quantity = std::to_string(o[kOrderQuantity]);
    if (orderIsMove(o)) {
        const int shipRow =
            o[kOrderShipType] <= kOrderFieldMax ? shipRowOfId(c, int(o[kOrderShipType])) : -1;
        const std::string ship =
            shipRow >= 0 ? shipCode(c, shipRow) : std::to_string(o[kOrderShipType]);
        return std::string(scr_Text(g, "Movement")) + ": " + quantity + " " + ship + " @ " +
               scr_FormatMoveRoute(g, clientRowRoute(o, c.StarCount));
    }
    // Designs are recognised before the general purchase text; the era is the code less 3000, so
    // 3004 gives Era 4.
    if (orderIsDesign(o))
        return scr_TextFormat(g, "Custom design: Era {0} (price next turn)",
                              int(o[kOrderPurchaseCode] - 3000));
    return std::string(scr_Text(g, "Purchase")) + ": " + quantity + " " +
           purchaseItem(g, o[kOrderPurchaseCode]) + " @ " +
           scr_FormatStarLocation(double(o[kOrderSource]));
}

}  // namespace

// Returns the number of members shown, or 0 when the mode, the row or the group gives nothing to
// show; in that case no row is added.
int scr_ReaderCombatGroup(Game& g, int mode, int row) {
    const obj_ClientController& c = g.ClientController;
    if (mode != 0 && mode != 1) return 0;
    if (row < 0 || row >= (mode == 0 ? queuedRows(c) : resultRows(c))) return 0;
    const std::vector<Member> members = groupMembers(c, mode, row);
    // Checked before the heading is added, so no heading appears without a table.
    if (members.empty()) return 0;
    const int count = int(members.size());
    std::string heading = count == 1 ? std::string(scr_Text(g, "Combat order"))
                                     : scr_TextFormat(g, "Combat group - {0} components", count);
    if (mode == 0) {
        // The mark is read from the given row alone, and a tap on the heading sends that same row
        // back.
        const bool marked =
            size_t(row) < c.CombatMergeSelectedAR.size() && c.CombatMergeSelectedAR[size_t(row)];
        heading = std::string(scr_Text(g, marked ? "[x] " : "[ ] ")) + heading;
        scr_ReaderAdd(g, heading, "SelectCombatGroup", row);
    } else {
        scr_ReaderAdd(g, heading);
    }
    addRouteTable(g, members);
    return count;
}

void readerCombatLogDetail(Game& g) {
    const obj_ClientController& c = g.ClientController;
    g.UIController.ReaderTitle = scr_Text(g, "Detailed combat log");
    // ReviewIndex can lie outside the current results; the page then has a title and no rows.
    const int row = c.ReviewIndex;
    if (row < 0 || row >= resultRows(c)) return;
    const size_t i = size_t(row);
    const bool combat = c.ResultKindAR[i] == kCombatResult;
    if (combat && !c.ResultDefenseReportAR[i]) scr_ReaderCombatGroup(g, 1, row);
    scr_ReaderAdd(g, c.ResultReasonAR[i]);
    // Other results, and combats without a starting attacker count, end with the reason text;
    // survivors and volleys would have no figures.
    if (!combat || c.ResultCombatAttackerStartAR[i] <= 0) return;
    scr_ReaderAdd(
        g, scr_TextFormat(g, "Attacker survivors: {0}", scr_FormatResultFleetState(g, row, 1)));
    scr_ReaderAdd(
        g, scr_TextFormat(g, "Defender survivors: {0}", scr_FormatResultFleetState(g, row, 3)));
    addVolleyHistory(g, c.ResultCombatReplayTextAR[i]);
}

void readerCurrentOrders(Game& g) {
    const obj_ClientController& c = g.ClientController;
    g.UIController.ReaderTitle = scr_Text(g, "Current orders report");
    const int rows = queuedRows(c);
    // Only combat moves form groups: a purchase's field 22 is its payment mode.
    for (int r = 0; r < rows; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        if (!orderIsCombatMove(o)) continue;
        bool listed = false;
        // A group is listed at its first row only. Group 0 never counts as listed, so each
        // ungrouped move gets its own heading: groups 3, 0, 3, 0 give headings at rows 0, 1 and 3.
        for (int e = 0; e < r && o[kOrderGroup] > 0 && !listed; ++e) {
            const OrderRow& earlier = c.PendingOrderAR[size_t(e)];
            listed = orderIsCombatMove(earlier) && earlier[kOrderGroup] == o[kOrderGroup];
        }
        if (!listed) scr_ReaderCombatGroup(g, 0, r);
    }
    // A second pass puts the other orders after all combat moves, in queue order, and each carries
    // its queue index for selection.
    for (int r = 0; r < rows; ++r) {
        const OrderRow& o = c.PendingOrderAR[size_t(r)];
        if (orderIsCombatMove(o)) continue;
        scr_ReaderAdd(g, orderText(g, o), "SelectDraftOrder", r);
    }
}

void readerCompleteOrderLog(Game& g) {
    const obj_ClientController& c = g.ClientController;
    g.UIController.ReaderTitle = scr_TextFormat(g, "Complete order log - Round {0}", c.ResultTurn);
    const int count = resultRows(c);
    // Remembered so that the closing message depends on the rows really added; hidden entries
    // alone still count as an empty round.
    const int before = g.UIController.ReaderCount;
    for (int pos = 0; pos < count; ++pos) {
        // Positions beyond the order table fall back to the row of the same number.
        const int row =
            size_t(pos) < c.ResultLogOrderAR.size() ? c.ResultLogOrderAR[size_t(pos)] : pos;
        // An entry in the order table can point outside the current results and is skipped, since
        // it indexes the arrays below.
        if (row < 0 || row >= count) continue;
        if (size_t(row) < c.ResultLogHiddenAR.size() && c.ResultLogHiddenAR[size_t(row)]) continue;
        const bool combat = c.ResultKindAR[size_t(row)] == kCombatResult;
        // Only combats carry a command; the other entries have an empty one, which the row click
        // passes over.
        scr_ReaderAdd(g, scr_FormatMasterLogEntry(g, row), combat ? "OpenCombatLog" : "",
                      combat ? row : 0);
    }
    if (g.UIController.ReaderCount == before)
        scr_ReaderAdd(g, std::string(scr_Text(g,
                                              "No completed orders or defensive combats in this "
                                              "round.")));
}

// Sets the title only; the confirm and cancel controls are handled by the input step.
void readerWithdrawControl(Game& g) {
    g.UIController.ReaderTitle = scr_Text(g, "Withdraw control");
}

void readerMenu(Game& g) {
    g.UIController.ReaderTitle = scr_Text(g, "Menu");
}
