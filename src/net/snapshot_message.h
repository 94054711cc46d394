// The per-viewer snapshot message (type 1): its byte layout, the record of what one viewer may
// see, and the encoder and decoder between the two.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/resumable.h"
#include "net/packet_header.h"
#include "platform/byte_buffer.h"
#include "sim/result_row.h"

struct RuleTables;

inline constexpr uint32_t kSnapshotNameTag = fourCharCode("GNIN");
inline constexpr uint32_t kSnapshotColourTag = fourCharCode("HXOR");
inline constexpr uint32_t kSnapshotHomeTag = fourCharCode("HXXM");
inline constexpr uint32_t kSnapshotOptionsTag = fourCharCode("HXOS");
inline constexpr uint32_t kSnapshotDesignTag = fourCharCode("HXOX");

// Offsets of the fixed part.
inline constexpr size_t kSnapshotFixedSize = 72;
inline constexpr size_t kSnapOffViewer = 12;
inline constexpr size_t kSnapOffCampaignHigh = 16;
inline constexpr size_t kSnapOffCampaignLow = 20;
inline constexpr size_t kSnapOffPhase = 24;
inline constexpr size_t kSnapOffNameMarker = 28;
inline constexpr size_t kSnapOffOutcome = 32;
inline constexpr size_t kSnapOffTurn = 36;
inline constexpr size_t kSnapOffStarCount = 40;
inline constexpr size_t kSnapOffMovementRange = 44;
inline constexpr size_t kSnapOffSeed = 48;
inline constexpr size_t kSnapOffPlayerCount = 52;
inline constexpr size_t kSnapOffResultTurn = 56;
inline constexpr size_t kSnapOffRowCount = 60;
inline constexpr size_t kSnapOffTurnOrderPosition = 64;
inline constexpr size_t kSnapOffTurnOrderCount = 68;

// Outcome word bits.
inline constexpr uint32_t kSnapOutcomeWinner = 1u << 31;
inline constexpr uint32_t kSnapOutcomePeakKnown = 1u << 30;
inline constexpr uint32_t kSnapOutcomePeakMask = (1u << 30) - 1;

// Field limits every reader enforces.
inline constexpr uint32_t kSnapMaxViewer = 225;
inline constexpr uint32_t kSnapMaxStars = 1800;  // 15 x 15 sectors
inline constexpr uint32_t kSnapMaxPlayers = 225;
inline constexpr uint32_t kSnapMaxRows = 512;  // 256 own results and 256 defence reports
inline constexpr uint32_t kSnapMaxGalaxyName = 24;
inline constexpr uint32_t kSnapMaxPlayerName = 64;
inline constexpr uint32_t kSnapMaxReplayText = 131072;
inline constexpr uint32_t kSnapMaxCredits = 1000000;
inline constexpr uint32_t kSnapMaxShips = 10000;
inline constexpr uint32_t kSnapMaxPalette = 225;
inline constexpr uint32_t kSnapMaxAccent = 8;
inline constexpr uint32_t kSnapMovementRange = 4;
inline constexpr uint32_t kSnapSectorUnits = 1280;

// Section sizes.
inline constexpr size_t kSnapHomeSize = 8;
inline constexpr size_t kSnapOptionsSize = 20;
inline constexpr size_t kSnapOptionsShortSize = 16;  // without the galaxy size
inline constexpr size_t kSnapDesignSize = 208;       // tag, enabled, 5 eras x 10 numbers
inline constexpr int kSnapDesignNumbers = 10;

// Record sizes, for S ship types and T structure types.
inline constexpr size_t snapshotPlayerRecordSize(size_t nameLength) {
    return 36 + nameLength;
}
inline constexpr size_t snapshotStarRecordSize(size_t shipTypes, size_t structureTypes,
                                               size_t links) {
    return 4 * (12 + shipTypes + structureTypes + links);
}
inline constexpr size_t snapshotRowRecordSize(size_t shipTypes, size_t textLength) {
    return 4 * (32 + 4 * shipTypes) + 4 + textLength;
}
inline constexpr size_t snapshotColourSize(size_t players) {
    return 4 + 12 * players;
}

// The creation-day stamp that names a galaxy without a valid name: the campaign id high read
// as a day number, formatted "MM-DD-YY|00:00".
std::string snapshotCreationDayStamp(uint32_t campaignHigh);

// The galaxy name rule for a name that is no identity: 1 to 24 characters of codes 32 to 126,
// at least one of them not a blank.
bool snapshotGalaxyNameValid(const std::string& name);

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

// The numbers of a star record in their order, as indexes into SnapshotData::stars.
enum SnapshotStarField : int {
    kSnapStarId,
    kSnapStarKnown,
    kSnapStarRoutesKnown,
    kSnapStarIntel,
    kSnapStarX,
    kSnapStarY,
    kSnapStarIncome,
    kSnapStarOwner,
    kSnapStarUnits,
    kSnapStarUnitOwner,
    kSnapStarShipType,
    kSnapStarFields
};

// One snapshot: what one viewer may see, as plain values. The host fills it and encodes it;
// the decoder gives it back checked whole.
struct SnapshotData {
    uint32_t viewer = 0, campaignHigh = 0, campaignLow = 0, phase = 0, outcome = 0, turn = 0;
    uint32_t starCount = 0, movementRange = 0, seed = 0, resultTurn = 0;
    uint32_t turnOrderPosition = 0, turnOrderCount = 0;
    uint32_t side = 0;  // sectors per side, 0 with no stars; the decoder's, the encoder ignores it
    // S and T: the numbers per star in shipCounts and structures, and 4 x S in a row's fleet.
    uint32_t shipTypes = 0, structureTypes = 0;
    std::string galaxyName;
    std::vector<SnapshotPlayer> players;
    // Star records; per-type values are star-major (star x S, star x T).
    std::vector<std::array<uint32_t, kSnapStarFields>> stars;
    std::vector<uint32_t> shipCounts;
    std::vector<uint8_t> structures;
    std::vector<std::vector<int>> links;
    std::vector<SnapshotRow> rows;  // the viewer's own results, then its defence reports
    bool hasColours = false;
    std::vector<std::array<uint32_t, 3>> colours;
    uint32_t homeStarId = 0;
    uint32_t turnTimeLimitDays = 1, npcsEnabled = 1, visibilityMode = 0, galaxySize = 5;
    bool designsEnabled = false;
    std::array<SnapshotDesign, 5> designs{};
};

// The whole message for the record, header included: the galaxy name after its marker, the
// colours when the record has them, then the home, options (with the galaxy size) and design
// sections. The counts written are the arrays' sizes (starCount and side are the decoder's);
// a record whose per-star arrays do not match its stars, S and T gets the refused bytes. Run
// as a job, it tests the budget before each record.
Resumable<ByteBuffer> snapshotEncode(const SnapshotData& d, uint32_t buildId);
// The bare header that every reader refuses: what a viewer out of range gets.
ByteBuffer snapshotRefusedBytes(uint32_t buildId);

// Decodes and checks the first `size` bytes of a snapshot against the client's rule tables.
// False, and `out` of no meaning, for any message that breaks the layout or a field's range.
// Never reads outside [data, data + size).
bool snapshotDecode(const uint8_t* data, size_t size, const RuleTables& tables, SnapshotData& out);
