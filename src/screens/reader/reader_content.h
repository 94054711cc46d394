// The reader panel's rows: appended by each kind's content builder at every geometry pass.
#pragma once

#include <string>

struct Game;

// Appends one row: the text, font role 5, no route table, no purchase ship, the command
// ("" for a row that is not clickable) and its value.
void scr_ReaderAdd(Game& g, const std::string& text, const std::string& command = "",
                   int value = 0);

// Empties the rows (ReaderCount 0); the title stays.
void readerClearRows(Game& g);

// Empties the rows, then fills the title and rows of the current kind. Kinds without a
// builder (0, 11 and any unknown value) add nothing and leave the title as it was.
void scr_ReaderContent(Game& g);

// A kind's content builder, or null while that kind is not built.
using ReaderContentBuilder = void (*)(Game&);
struct ReaderContentRow {
    int kind;
    const char* name;
    ReaderContentBuilder build;
};
// One row per kind 0 .. 13, in kind order.
const ReaderContentRow* readerContentRows(int& count);
