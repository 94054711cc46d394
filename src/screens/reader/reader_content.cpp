/*
 * Rebuilds the reader's rows for whichever kind is open. A table maps each kind to a builder, and
 * the builders append rows to parallel arrays in the UI controller, where one index describes one
 * row across all of them. Clearing comes first, so a rebuild replaces the old rows instead of
 * adding to them.
 */
#include "screens/reader/reader_content.h"

#include "game.h"
#include "screens/ingame/purchase_drawer.h"
#include "screens/reader/galaxy_welcome.h"
#include "screens/reader/reader_help.h"
#include "screens/reader/reader_reports.h"

namespace {

// Every kind's content, in kind order. The drawer's rows live beside its rules, the others
// beside their own kind's texts.
const ReaderContentRow kRows[] = {
    {0, "Closed", nullptr},
    {1, "StarInventory", readerStarInventory},
    {2, "HelpStatsAndRules", readerHelpStatsAndRules},
    {3, "HelpCombatDeck", readerHelpCombatDeck},
    {4, "HelpFullReference", readerHelpFullReference},
    {5, "PurchaseDrawer", scr_PurchaseDrawerContent},
    {6, "CombatLogDetail", readerCombatLogDetail},
    {7, "CurrentOrdersReport", readerCurrentOrders},
    {8, "Menu", readerMenu},
    {9, "CompleteOrderLog", readerCompleteOrderLog},
    {10, "HelpRaces", readerHelpRaces},
    {11, "Shipyard", nullptr},
    {12, "WithdrawControl", readerWithdrawControl},
    {13, "GalaxyWelcome", readerGalaxyWelcome},
};

}  // namespace

// The pointer refers to a static table, so the caller must not free it; count receives the number
// of rows, including those without a builder.
const ReaderContentRow* readerContentRows(int& count) {
    count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// Appends one entry to every row array, so they stay the same length. A new per-row field needs a
// push here and a clear in readerClearRows, or its indices drift from the text's.
void scr_ReaderAdd(Game& g, const std::string& text, const std::string& command, int value) {
    auto& ui = g.UIController;
    ui.ReaderTextAR.push_back(text);
    ui.ReaderTextRoleAR.push_back(5);
    ui.ReaderCommandAR.push_back(command);
    ui.ReaderValueAR.push_back(value);
    // From here on the entries are neutral defaults: -1 for the ship, since 0 could be a valid
    // index, and zeros or empty lists for the route and the row's position.
    ui.ReaderPurchaseShipAR.push_back(-1);
    ui.ReaderRouteRowsAR.push_back(0);
    ui.ReaderRouteColsAR.push_back(0);
    ui.ReaderRouteLabelWidthAR.push_back(0);
    ui.ReaderRouteCellWidthAR.push_back(0);
    ui.ReaderRouteLabelsAR.emplace_back();
    ui.ReaderRouteCellsAR.emplace_back();
    ui.ReaderRowTopAR.push_back(0);
    ui.ReaderRowHeightAR.push_back(0);
    // Taken from the array's size rather than incremented, so the count cannot drift from the
    // rows.
    ui.ReaderCount = static_cast<int>(ui.ReaderTextAR.size());
}

void readerClearRows(Game& g) {
    auto& ui = g.UIController;
    ui.ReaderCount = 0;
    ui.ReaderTextAR.clear();
    ui.ReaderTextRoleAR.clear();
    ui.ReaderCommandAR.clear();
    ui.ReaderValueAR.clear();
    ui.ReaderPurchaseShipAR.clear();
    ui.ReaderRouteRowsAR.clear();
    ui.ReaderRouteColsAR.clear();
    ui.ReaderRouteLabelWidthAR.clear();
    ui.ReaderRouteCellWidthAR.clear();
    ui.ReaderRouteLabelsAR.clear();
    ui.ReaderRouteCellsAR.clear();
    ui.ReaderRowTopAR.clear();
    ui.ReaderRowHeightAR.clear();
}

// A kind with no builder, such as 0 or 11, or one absent from the table, ends with an empty list.
// Rows are matched by their kind field, not by their position.
void scr_ReaderContent(Game& g) {
    readerClearRows(g);
    for (const ReaderContentRow& row : kRows)
        if (row.kind == g.UIController.ReaderKind && row.build != nullptr) row.build(g);
}
