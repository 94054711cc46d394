// The orders report (the queue in the reader panel: select, remove, re-route) and the turn
// log's review verbs, with the per-category list selection they share.
#pragma once
#include <string_view>

struct Game;

// The reader kind of the current orders report.
inline constexpr int kReaderOrdersReport = 7;

// Mode 0 the queue lists, 1 the log lists. Action 0 next category, -1/+1 one row, 100 + k the
// k-th visible row, anything else (99) re-validates. Returns the current list's length.
int scr_CategorizedOrderSelection(Game& g, int mode, int action);

// The verbs of the report and the log; true when the verb is one of them.
bool clientOrdersReportVerb(Game& g, std::string_view verb, double value);

// "RemoveOrder" and "CycleRoute" on the row under review.
void clientRemoveOrder(Game& g);
void clientCycleRoute(Game& g);
