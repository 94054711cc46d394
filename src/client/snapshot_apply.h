// The client's reader of the per-viewer snapshot: the whole message checked first, then
// applied to the world mirror, the seat's view and the result rows.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/resumable.h"
#include "platform/byte_buffer.h"
#include "sim/result_row.h"

struct Game;
struct RuleTables;

struct SnapshotPlayer {
    uint32_t credits = 0, scrap = 0, race = 0, era = 1, connected = 0, ready = 0;
    uint32_t opaqueHigh = 0, opaqueLow = 0;
    std::string name;
};

struct SnapshotRow {
    ResultRow fields{};
    std::vector<uint32_t> fleet;  // per ship type: attacker start, left, defender start, left
    std::string text;
};

struct SnapshotDesign {
    bool defined = false, locked = false, legacy = false;
    uint32_t submittedTurn = 0, cost = 0;
    std::array<uint32_t, 5> values{};
};

// One snapshot, decoded and checked whole.
struct SnapshotData {
    uint32_t viewer = 0, campaignHigh = 0, campaignLow = 0, phase = 0, outcome = 0, turn = 0;
    uint32_t starCount = 0, movementRange = 0, seed = 0, resultTurn = 0;
    uint32_t turnOrderPosition = 0, turnOrderCount = 0;
    uint32_t side = 0;  // sectors per side, 0 with no stars
    std::string galaxyName;
    std::vector<SnapshotPlayer> players;
    // Star records; per-type values are star-major (star x S, star x T).
    std::vector<std::array<uint32_t, 11>> stars;  // star id ... ship type
    std::vector<uint32_t> shipCounts;
    std::vector<uint8_t> structures;
    std::vector<std::vector<int>> links;
    std::vector<SnapshotRow> rows;
    bool hasColours = false;
    std::vector<std::array<uint32_t, 3>> colours;
    uint32_t homeStarId = 0;
    uint32_t turnTimeLimitDays = 1, npcsEnabled = 1, visibilityMode = 0, galaxySize = 5;
    bool designsEnabled = false;
    std::array<SnapshotDesign, 5> designs{};
};

// Decodes and checks the first `size` bytes of a snapshot against the client's rule tables.
// False, and `out` of no meaning, for any message that breaks the layout or a field's range.
// Never reads outside [data, data + size).
bool snapshotDecode(const uint8_t* data, size_t size, const RuleTables& tables, SnapshotData& out);

// Applies a snapshot to g.ClientController (and the session options on g.ServerController).
// True when applied, or accepted unchanged while a past turn's report is open; false when
// refused, with nothing changed.
bool scr_NetworkApplySnapshot(Game& g, const uint8_t* data, size_t size);
// The same, with the turn report and the campaign cache written on a worker thread inside a
// job, and the mirror and each file a stretch of its own (the host applying its own view).
Resumable<bool> clientApplySnapshotInPieces(Game& g, std::shared_ptr<const ByteBuffer> bytes);
// Ends the view of an older turn report and applies the snapshot kept meanwhile, if any;
// true when one was applied.
bool clientEndHistoricalView(Game& g);
