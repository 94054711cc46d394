// The reader's report pages (combat log detail, current orders report, complete order log,
// withdrawal) and the combat group row with its route table that two of them share.
#pragma once

struct Game;

// Appends one combat group row for the selected row: mode 0 reads the order queue, mode 1 the
// shown round's result rows. Returns the members it listed; 0 when it appended nothing.
int scr_ReaderCombatGroup(Game& g, int mode, int row);

// The route table's widths without a drawing: this many GUI units per character.
inline constexpr double kReaderFallbackCharWidth = 8;

// Content builders of the reader's kinds 6, 7, 8, 9 and 12.
void readerCombatLogDetail(Game& g);
void readerCurrentOrders(Game& g);
void readerCompleteOrderLog(Game& g);
void readerWithdrawControl(Game& g);
// The menu's entries are the frame's fixed controls; only its title is content.
void readerMenu(Game& g);
