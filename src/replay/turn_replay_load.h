// Loading of the turn replay viewer: its copy of the map, its events read from the result
// rows' turn replay sections, and the event table's append.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct Game;
struct obj_TurnReplay;

// Longest turn replay section a row may carry, from "GV1" to its end.
inline constexpr size_t kTurnReplayMaxSectionChars = 1000000;

// Appends an event with no combat text and ten zero numbers; its index, or -1 (and
// TurnTruncated set) when the table is full.
int scr_TurnReplayAddEvent(obj_TurnReplay& r, char kind, int phase, int position,
                           std::string caption);

// What one row's section is checked against: the client's ship type table.
struct TurnReplayTables {
    int shipTypeCount = 0;
    const std::vector<int>* shipTypeIds = nullptr;
};

// Reads one row's bare section ("GV1;" ... "Z;", or empty) into events of the given phase and
// caption. `position` starts at 0 and is left at the last T read. A row that breaks any rule
// appends nothing (what it had appended is taken back) and returns false.
bool turnReplayReadSection(obj_TurnReplay& r, std::string_view section, int phase,
                           const std::string& caption, const TurnReplayTables& tables,
                           int& position);

// One whole row as loading takes it: its section's events, else one "O" event, then a "B"
// event when its combat section is valid for the client.
void turnReplayLoadRow(Game& g, std::string_view replayText, int phase, const std::string& caption);

// The viewer's copy of the client mirror's map, and the camera saved for the restore.
void scr_TurnReplayMapInit(Game& g);
// Every event of the shown result rows, playback reset; true.
bool scr_TurnReplayLoad(Game& g);
