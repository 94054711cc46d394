// Byte layout of the per-viewer snapshot message (type 1): tags, offsets, limits and sizes
// shared by the host's writer and the client's reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/packet_header.h"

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
