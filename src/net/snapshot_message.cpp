/*
 * Turns a record of what one viewer may see into a flat little-endian message and back. The
 * encoder computes the full length first, then moves a cursor through small functions that each
 * write one record and return the position after it. The decoder cuts the design trailer off the
 * end, then runs one reader through the fixed part, players, stars, rows and optional sections, in
 * that order because later steps use counts and fields checked by earlier ones. A new or resized
 * field has to change the writer, the size sum and the matching decode step together.
 */
#include "net/snapshot_message.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "sim/ship_stats.h"
#include "sim/world_state.h"

std::string snapshotCreationDayStamp(uint32_t campaignHigh) {
    const CivilDateTime c = civilFromDateTime(double(campaignHigh));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d|%02d:%02d", c.month % 100, c.day % 100,
                  c.year % 100, c.hour % 100, c.minute % 100);
    return buf;
}

bool snapshotGalaxyNameValid(const std::string& name) {
    if (name.empty() || name.size() > kSnapMaxGalaxyName) return false;
    bool visible = false;
    for (unsigned char ch : name) {
        if (ch < 32 || ch > 126) return false;
        if (ch > 32) visible = true;
    }
    return visible;
}

namespace {

// Little-endian numbers from a cursor into a buffer with room for them. The writers of whole
// records are plain functions: in the encoder's coroutine frame every byte stored through the
// cursor could alias the loop's state, which would then be reloaded after each one.
uint8_t* put(uint8_t* at, uint32_t v) {
    writeU32LE(at, v);
    return at + 4;
}
// On a little-endian machine the numbers in memory already have the message's byte order, so one
// copy does for the whole array; elsewhere each number is converted by put.
uint8_t* putAll(uint8_t* at, const uint32_t* v, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        // This happens with ship counts when there are no ship types.
        if (n > 0) std::memcpy(at, v, 4 * n);
        return at + 4 * n;
    } else {
        for (size_t k = 0; k < n; ++k) at = put(at, v[k]);
        return at;
    }
}
// A text is its byte length and then its bytes, with no terminator and no padding, so whatever
// follows may start at an unaligned offset.
uint8_t* putText(uint8_t* at, std::string_view text) {
    at = put(at, uint32_t(text.size()));
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Eight numbers and the name's length make the 36 fixed bytes that snapshotPlayerRecordSize
// counts. The order must stay that of the reads in decodePlayers.
uint8_t* putPlayer(uint8_t* at, const SnapshotPlayer& p) {
    for (uint32_t v :
         {p.credits, p.scrap, p.race, p.era, p.connected, p.ready, p.opaqueHigh, p.opaqueLow})
        at = put(at, v);
    return putText(at, p.name);
}

uint8_t* putStar(uint8_t* at, const std::array<uint32_t, kSnapStarFields>& star,
                 const uint32_t* counts, size_t shipTypes, const uint8_t* structures,
                 size_t structureTypes, const std::vector<int>& links) {
    at = putAll(at, star.data(), star.size());
    at = putAll(at, counts, shipTypes);
    // Structures are held as one byte each in memory but take four bytes each in the message, so
    // they cannot go through putAll.
    for (size_t t = 0; t < structureTypes; ++t) at = put(at, structures[t]);
    // The link count is the twelfth number of the fixed dozen in snapshotStarRecordSize, after the
    // eleven star fields.
    at = put(at, uint32_t(links.size()));
    for (int n : links) at = put(at, uint32_t(n));
    return at;
}

uint8_t* putRow(uint8_t* at, const SnapshotRow& row) {
    at = putAll(at, row.fields.data(), row.fields.size());
    at = putAll(at, row.fleet.data(), row.fleet.size());
    return putText(at, row.text);
}

// Ten numbers, 40 bytes: five describing the design's state and five values. Five such records
// with the section's tag and enabled flag fill the 208 bytes of kSnapDesignSize.
uint8_t* putDesign(uint8_t* at, const SnapshotDesign& des) {
    for (uint32_t v : {uint32_t(des.defined), uint32_t(des.locked), uint32_t(des.legacy),
                       des.submittedTurn, des.cost})
        at = put(at, v);
    return putAll(at, des.values.data(), des.values.size());
}

// This sum must equal what the put functions write, byte for byte. If it is too small they write
// past the buffer; if it is too large, zeros are left at the end and the decoder no longer finds
// the design tag 208 bytes before it.
size_t encodedSize(const SnapshotData& d) {
    size_t size = kSnapshotFixedSize + 4 + d.galaxyName.size();
    for (const SnapshotPlayer& p : d.players) size += snapshotPlayerRecordSize(p.name.size());
    size_t links = 0;
    for (const std::vector<int>& l : d.links) links += l.size();
    // Stars are counted as if they had no links, and four bytes are then added for each link of
    // the whole galaxy.
    size += d.stars.size() * snapshotStarRecordSize(d.shipTypes, d.structureTypes, 0) + 4 * links;
    // The fleet is counted by its own length, matching what putRow copies. The decoder reads 4 x S
    // numbers here, so the record has to supply that many.
    for (const SnapshotRow& row : d.rows)
        size += 4 * (row.fields.size() + row.fleet.size()) + 4 + row.text.size();
    if (d.hasColours) size += snapshotColourSize(d.colours.size());
    return size + kSnapHomeSize + kSnapOptionsSize + kSnapDesignSize;
}

}  // namespace

// A header alone is shorter than the 72 bytes of the fixed part, so snapshotDecode turns it down
// on size before reading any field.
ByteBuffer snapshotRefusedBytes(uint32_t buildId) {
    std::vector<uint8_t> bytes;
    packetHeaderWrite(bytes, buildId, kMessageSnapshot);
    return ByteBuffer(std::move(bytes));
}

// The record is held by reference while the coroutine may be suspended, so the caller must keep it
// alive and unchanged until the job ends: the buffer is sized once at the start, and a name or
// list that grew later would no longer fit.
Resumable<ByteBuffer> snapshotEncode(const SnapshotData& d, uint32_t buildId) {
    const size_t S = d.shipTypes, T = d.structureTypes, stars = d.stars.size();
    // The star loop finds its slices at i * S and i * T and indexes links by star, so arrays of
    // other lengths would be read out of bounds.
    if (d.links.size() != stars || d.shipCounts.size() != stars * S ||
        d.structures.size() != stars * T)
        co_return snapshotRefusedBytes(buildId);
    // The exact size is worked out first: every record is then written in place into the one
    // buffer of the whole message.
    std::vector<uint8_t> bytes(encodedSize(d));
    // The write position is kept as an offset. Each record is written at at() and closed with
    // done(); without done() the next record would overwrite it.
    size_t end = 0;
    auto at = [&] { return bytes.data() + end; };
    auto done = [&](const uint8_t* to) { end = size_t(to - bytes.data()); };

    done(put(put(put(at(), kPacketMagic), buildId), kMessageSnapshot));
    // Three header numbers and these fifteen make 18 x 4 = 72 bytes. Their order is the layout:
    // the viewer lands at offset 12 and the turn order count at 12 + 14 x 4 = 68, as the kSnapOff
    // constants say.
    const uint32_t fixed[] = {d.viewer,
                              d.campaignHigh,
                              d.campaignLow,
                              d.phase,
                              kSnapshotNameTag,
                              d.outcome,
                              d.turn,
                              uint32_t(d.stars.size()),
                              d.movementRange,
                              d.seed,
                              uint32_t(d.players.size()),
                              d.resultTurn,
                              uint32_t(d.rows.size()),
                              d.turnOrderPosition,
                              d.turnOrderCount};
    done(putText(putAll(at(), fixed, std::size(fixed)), d.galaxyName));

    for (const SnapshotPlayer& p : d.players) {
        co_await ServerWorkBudgetCheck{};
        done(putPlayer(at(), p));
    }
    for (size_t i = 0; i < stars; ++i) {
        co_await ServerWorkBudgetCheck{};
        done(putStar(at(), d.stars[i], d.shipCounts.data() + i * S, S, d.structures.data() + i * T,
                     T, d.links[i]));
    }
    for (const SnapshotRow& row : d.rows) {
        co_await ServerWorkBudgetCheck{};
        done(putRow(at(), row));
    }
    if (d.hasColours) {
        done(put(at(), kSnapshotColourTag));
        // No count is written for the colours. The decoder reads one triple per player, so the
        // list needs the same length as the players.
        for (const std::array<uint32_t, 3>& c : d.colours) {
            co_await ServerWorkBudgetCheck{};
            done(putAll(at(), c.data(), c.size()));
        }
    }
    // Nine numbers: 8 bytes of home section, 20 of options, and the tag and enabled flag that open
    // the design section. The designs must follow at once and end the message, because the trailer
    // is located from the end.
    const uint32_t sections[] = {
        kSnapshotHomeTag,    d.homeStarId,       kSnapshotOptionsTag,
        d.turnTimeLimitDays, d.npcsEnabled,      d.visibilityMode,
        d.galaxySize,        kSnapshotDesignTag, uint32_t(d.designsEnabled)};
    uint8_t* to = putAll(at(), sections, std::size(sections));
    for (const SnapshotDesign& des : d.designs) to = putDesign(to, des);
    done(to);
    co_return ByteBuffer(std::move(bytes));
}

namespace {

// The range test comes first, so only an id from 1 up to the type count is converted to int and
// looked up.
bool isShipType(const RuleTables& t, uint32_t id) {
    return id >= 1 && id <= uint32_t(t.ShipTypeCount) && shipIndexFromLibrary(t, int(id)) >= 0;
}
// The upper bound keeps the conversion to int in range before the lookup.
bool isRace(const RuleTables& t, uint32_t id) {
    return id >= 1 && id <= 1000000 && scr_RaceIndexFromLibrary(t, int(id)) >= 0;
}

// Checks one result row against the star count n and the rule tables. Fields 0 and 1 are limited
// to 0..n at first; whether 0 is allowed there is settled at the end by field 3.
bool rowFieldsValid(const ResultRow& f, const RuleTables& t, uint32_t n) {
    const uint32_t code = f[kResultCode];
    const bool purchaseCode = code >= 18 && code <= 31;
    const uint32_t structureTypes = uint32_t(t.StructureTypeCount);
    if (f[0] > n || f[1] > n || f[2] > kSnapMaxShips) return false;
    if (f[3] < 1 || f[3] > kSnapMaxCredits || code > kCodeDefenseReport) return false;
    // Field 5 has two readings: for codes 18 to 31 it is a plain number up to a million, for other
    // codes it is 0 or a ship type id.
    if (purchaseCode ? f[5] > kSnapMaxCredits : (f[5] != 0 && !isShipType(t, f[5]))) return false;
    if (f[6] > kSnapMaxShips || f[8] > kSnapMaxShips || f[9] > kSnapMaxShips) return false;
    if (f[7] > kSnapMaxShips || (f[7] != 0 && !isShipType(t, f[7]))) return false;
    if (f[10] > 256 || f[11] > kSnapMaxCredits || f[31] > kSnapMaxCredits) return false;
    const uint32_t item = f[12];
    if (item > kSnapMaxCredits) return false;
    // An item that is not a ship type passes only with codes 18 to 23, as 1002 to 1005 or as a
    // structure. With 3 structure types the structure items are 2001 to 2003.
    if (item != 0 && !isShipType(t, item)) {
        const bool eraItem = item >= 1002 && item <= 1005;
        const bool structureItem = item >= 2001 && item <= 2000 + structureTypes;
        if (!(code >= 18 && code <= 23 && (eraItem || structureItem))) return false;
    }
    if (f[13] > kSnapMaxShips || f[14] > 16) return false;
    for (int k = 15; k <= 25; ++k)
        if (f[size_t(k)] > n) return false;
    if (f[28] > n || f[29] > n || f[30] > n) return false;
    // The masks have one bit per structure type: with 3 types the limit is 1 << 3 = 8, so 7 is the
    // highest value. From 32 types on every bit may be in use, and a shift by 32 would be
    // undefined, so the test is left out.
    if (structureTypes < 32) {
        const uint32_t maskLimit = 1u << structureTypes;
        if (f[26] >= maskLimit || f[27] >= maskLimit) return false;
    }
    // The row's kind, told by field 3, fixes which star fields it may use.
    const uint32_t arrival = f[3];
    if (arrival >= 3001 && arrival <= 3005) return f[0] == 0 && f[1] == 0 && code == kCodeDesign;
    if (arrival >= 1002 && arrival <= 1005) return f[0] == 0 && f[1] == 0 && purchaseCode;
    // For other values of field 3 both star fields must name a star, so 0 is refused here.
    return f[0] >= 1 && f[1] >= 1;
}

// Counts up to the largest whole root. The caller passes at most 1800 / 8 = 225, so it takes no
// more than 15 steps; it is not meant for values near the 32-bit limit, where the square would
// wrap.
uint32_t isqrt(uint32_t v) {
    uint32_t r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

}  // namespace

namespace {

// The fixed part's fields and the checks that need only them: the star count makes a square
// galaxy of whole sectors, and the counts, phase and outcome agree. The galaxy name follows.
struct SnapshotCounts {
    // Values the later decode steps need but SnapshotData does not hold: the list lengths end up
    // as vector sizes, and the marker only decides how the name is found.
    uint32_t marker = 0, players = 0, rows = 0;
};

bool decodeFixedPart(ByteReader& r, SnapshotData& d, SnapshotCounts& k) {
    // The fields are peeked at fixed offsets, which leaves the reader's position alone; the seek
    // below then sets it behind the fixed part.
    const std::pair<size_t, uint32_t*> fixedFields[] = {
        {kSnapOffViewer, &d.viewer},
        {kSnapOffCampaignHigh, &d.campaignHigh},
        {kSnapOffCampaignLow, &d.campaignLow},
        {kSnapOffPhase, &d.phase},
        {kSnapOffNameMarker, &k.marker},
        {kSnapOffOutcome, &d.outcome},
        {kSnapOffTurn, &d.turn},
        {kSnapOffStarCount, &d.starCount},
        {kSnapOffMovementRange, &d.movementRange},
        {kSnapOffSeed, &d.seed},
        {kSnapOffPlayerCount, &k.players},
        {kSnapOffResultTurn, &d.resultTurn},
        {kSnapOffRowCount, &k.rows},
        {kSnapOffTurnOrderPosition, &d.turnOrderPosition},
        {kSnapOffTurnOrderCount, &d.turnOrderCount},
    };
    for (const auto& [offset, field] : fixedFields)
        if (!r.peekU32(offset, *field)) return false;
    const uint32_t n = d.starCount;
    if (n > 0) {
        // 200 stars make 25 sectors and a side of 5. 1000 stars make 125 sectors, whose root
        // rounds down to 11, and 11 x 11 = 121 does not match, so they are refused. With no stars
        // the side stays 0.
        if (n > kSnapMaxStars || n % 8 != 0) return false;
        const uint32_t sectors = n / 8;
        d.side = isqrt(sectors);
        if (d.side < 1 || d.side > 15 || d.side * d.side != sectors) return false;
    }
    // Without its marker the galaxy is named by its creation day.
    if (!r.seek(kSnapshotFixedSize)) return false;
    // A marked name is read from byte 72 on and may not be empty. Without the marker nothing is
    // read, and the player records start at byte 72 themselves.
    if (k.marker == kSnapshotNameTag) {
        if (!r.readText(d.galaxyName, kSnapMaxGalaxyName) || d.galaxyName.empty()) return false;
    } else {
        d.galaxyName = snapshotCreationDayStamp(d.campaignHigh);
    }
    // Viewer 0 holds no seat. It may carry the winner bit, but not a peak, the peak-known bit or a
    // place in the turn order. A seated viewer's number must lie within the player count.
    const bool seated = d.viewer > 0;
    const uint32_t peak = d.outcome & kSnapOutcomePeakMask;
    if (peak > n) return false;
    if (!seated && (d.outcome & (kSnapOutcomePeakKnown | kSnapOutcomePeakMask)) != 0) return false;
    if (seated && (d.outcome & kSnapOutcomeWinner) != 0 && d.phase != 1) return false;
    if (d.viewer > kSnapMaxViewer || d.phase > 1 || k.players > kSnapMaxPlayers) return false;
    if (seated && d.viewer > k.players) return false;
    if (k.rows > kSnapMaxRows || d.turnOrderCount > k.players) return false;
    if (d.turnOrderPosition > d.turnOrderCount) return false;
    if (d.movementRange != kSnapMovementRange) return false;
    // Phase 1 needs at least one star, turn 1 or later and a turn order. Phase 0 must have an
    // empty order, though it may already have stars.
    if (d.phase == 1 && (n < 1 || d.turn < 1 || d.turnOrderCount < 1)) return false;
    if (d.phase == 0 && (d.turnOrderPosition != 0 || d.turnOrderCount != 0)) return false;
    if (!seated && d.turnOrderPosition != 0) return false;
    return true;
}

bool decodePlayers(ByteReader& r, const RuleTables& tables, uint32_t players, SnapshotData& d) {
    // The player count was limited to 225 by decodeFixedPart, so the list can be sized before its
    // bytes are known to be there.
    d.players.resize(players);
    for (SnapshotPlayer& p : d.players) {
        if (!r.readU32(p.credits) || !r.readU32(p.scrap) || !r.readU32(p.race) ||
            !r.readU32(p.era) || !r.readU32(p.connected) || !r.readU32(p.ready) ||
            !r.readU32(p.opaqueHigh) || !r.readU32(p.opaqueLow) ||
            !r.readText(p.name, kSnapMaxPlayerName))
            return false;
        if (p.credits > kSnapMaxCredits || (d.phase == 0 && p.scrap != 0)) return false;
        // Race 0 passes in phase 0 only; in phase 1 each player needs a race from the tables.
        if (!isRace(tables, p.race) && !(d.phase == 0 && p.race == 0)) return false;
        if (p.era < 1 || p.era > 5 || p.connected > 1 || p.ready > 1) return false;
    }
    return true;
}

// S and T come from the reader's own rule tables, not from the message. A message written with
// other type counts would be split at the wrong places.
bool decodeStars(ByteReader& r, const RuleTables& tables, uint32_t players, SnapshotData& d) {
    const size_t S = d.shipTypes, T = d.structureTypes;
    const uint32_t n = d.starCount;
    const uint32_t worldSize = d.side * kSnapSectorUnits;
    // Each star record takes at least 4 x (12 + S + T) bytes, so a count beyond what the body
    // can hold is refused before the arrays are sized.
    const size_t minStar = snapshotStarRecordSize(S, T, 0);
    // With 5 ship and 3 structure types a star takes at least 4 x 20 = 80 bytes, so 800 bytes left
    // allow 10 stars. Dividing rather than multiplying also rules out overflow.
    if (size_t(n) > r.remaining() / minStar) return false;
    d.stars.resize(n);
    d.shipCounts.resize(size_t(n) * S);
    d.structures.resize(size_t(n) * T);
    d.links.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        std::array<uint32_t, kSnapStarFields>& st = d.stars[i];
        for (uint32_t& v : st)
            if (!r.readU32(v)) return false;
        const uint32_t known = st[1], routes = st[2], intel = st[3];
        // Star ids run from 1 in array order, so star i has id i + 1. Routes and intel can be
        // flagged only on a known star.
        if (st[0] != i + 1 || known > 1 || routes > known || intel > known) return false;
        // A side of 5 sectors gives coordinates from 0 to 5 x 1280 = 6400, both ends included.
        if (st[4] > worldSize || st[5] > worldSize || st[6] > kSnapMaxCredits) return false;
        if (st[7] > players || st[8] > kSnapMaxShips || st[9] > players) return false;
        if (st[10] != 0 && !isShipType(tables, st[10])) return false;
        for (size_t t = 0; t < S; ++t) {
            uint32_t& c = d.shipCounts[size_t(i) * S + t];
            if (!r.readU32(c) || c > kSnapMaxShips) return false;
        }
        for (size_t t = 0; t < T; ++t) {
            uint32_t v = 0;
            if (!r.readU32(v) || v > 1) return false;
            d.structures[size_t(i) * T + t] = uint8_t(v);
        }
        uint32_t linkCount = 0;
        // Inside this loop n is at least 1, so n - 1 cannot wrap. The test against the bytes left
        // keeps a false count from sizing the list.
        if (!r.readU32(linkCount) || linkCount > n - 1 || linkCount > r.remaining() / 4)
            return false;
        std::vector<int>& links = d.links[i];
        links.resize(linkCount);
        for (int& l : links) {
            uint32_t v = 0;
            // Links are zero-based indexes into the stars, unlike the ids, which start at 1. A
            // star may not link to itself.
            if (!r.readU32(v) || v >= n || v == i) return false;
            l = int(v);
        }
    }
    return true;
}

// Result rows, sized only once the body can hold them.
bool decodeRows(ByteReader& r, const RuleTables& tables, uint32_t rows, SnapshotData& d) {
    const size_t S = d.shipTypes;
    const size_t minRow = snapshotRowRecordSize(S, 0);
    // With 5 ship types a row without text takes 4 x (32 + 20) + 4 = 212 bytes. The text's own
    // length is tested when it is read.
    if (size_t(rows) > r.remaining() / minRow) return false;
    d.rows.resize(rows);
    for (SnapshotRow& row : d.rows) {
        for (uint32_t& v : row.fields)
            if (!r.readU32(v)) return false;
        if (!rowFieldsValid(row.fields, tables, d.starCount)) return false;
        row.fleet.resize(4 * S);
        for (uint32_t& v : row.fleet)
            if (!r.readU32(v) || v > kSnapMaxShips) return false;
        if (!r.readText(row.text, kSnapMaxReplayText)) return false;
    }
    return true;
}

// The optional sections (colours, home star, options) are told apart by the bytes left, and
// nothing may follow them.
bool decodeOptionalSections(ByteReader& r, uint32_t players, SnapshotData& d) {
    const uint32_t n = d.starCount;
    const bool seated = d.viewer > 0;
    const size_t colourSize = snapshotColourSize(players);
    const size_t left = r.remaining();
    // These lengths are the colours alone, or with the home section (8), short or full options (16
    // or 20), or home and options (24 or 28). For 3 players the colours take 4 + 36 = 40 bytes, so
    // a full set leaves 68.
    if (left == colourSize || left == colourSize + 8 || left == colourSize + 16 ||
        left == colourSize + 20 || left == colourSize + 24 || left == colourSize + 28) {
        uint32_t tag = 0;
        if (!r.readU32(tag) || tag != kSnapshotColourTag) return false;
        d.hasColours = true;
        d.colours.resize(players);
        for (auto& c : d.colours) {
            if (!r.readU32(c[0]) || !r.readU32(c[1]) || !r.readU32(c[2])) return false;
            if (c[0] > kSnapMaxPalette || c[1] > kSnapMaxAccent || c[2] > kSnapMaxAccent)
                return false;
        }
    }
    // 8 bytes are the home section alone, 24 or 28 the home section with short or full options. At
    // 16 or 20 there is no home section and the id stays 0.
    if (r.remaining() == 8 || r.remaining() == 24 || r.remaining() == 28) {
        uint32_t tag = 0;
        if (!r.readU32(tag) || tag != kSnapshotHomeTag || !r.readU32(d.homeStarId)) return false;
        if (d.homeStarId > n || (!seated && d.homeStarId != 0)) return false;
    }
    if (r.remaining() == kSnapOptionsShortSize || r.remaining() == kSnapOptionsSize) {
        uint32_t tag = 0;
        if (!r.readU32(tag) || tag != kSnapshotOptionsTag || !r.readU32(d.turnTimeLimitDays) ||
            !r.readU32(d.npcsEnabled) || !r.readU32(d.visibilityMode))
            return false;
        if (d.turnTimeLimitDays < 1 || d.turnTimeLimitDays > 7 || d.npcsEnabled > 1 ||
            d.visibilityMode > 2)
            return false;
        // Four bytes left after the short form are the galaxy size; without them it keeps the
        // record's default of 5.
        if (r.remaining() == 4) {
            if (!r.readU32(d.galaxySize) || d.galaxySize < 3 || d.galaxySize > 15) return false;
        }
    }
    return r.remaining() == 0;
}

// The ship design trailer: one record per era, each either empty or a design the rules allow.
bool decodeDesignTrailer(const uint8_t* trailer, SnapshotData& d) {
    ByteReader tr(trailer, kSnapDesignSize);
    uint32_t enabled = 0;
    if (!tr.skip(4) || !tr.readU32(enabled) || enabled > 1) return false;
    d.designsEnabled = enabled == 1;
    for (int era = 1; era <= 5; ++era) {
        uint32_t v[kSnapDesignNumbers];
        for (uint32_t& x : v)
            if (!tr.readU32(x)) return false;
        const uint32_t defined = v[0], locked = v[1], legacy = v[2];
        // Each flag needs the one before it: legacy implies locked, and locked implies defined.
        // Flags 1, 1, 0 pass, while 1, 0, 1 are refused.
        if (defined > 1 || locked > defined || legacy > locked) return false;
        if (v[3] > d.turn || v[4] > kSnapMaxCredits) return false;
        SnapshotDesign& des = d.designs[size_t(era - 1)];
        des.defined = defined == 1;
        des.locked = locked == 1;
        des.legacy = legacy == 1;
        des.submittedTurn = v[3];
        des.cost = v[4];
        for (int k = 0; k < 5; ++k) des.values[size_t(k)] = v[5 + k];
        // The flag test has already forced locked and legacy to 0 here, so these seven numbers
        // complete the check that an empty record is all zeros.
        if (!des.defined) {
            if (v[3] != 0 || v[4] != 0 || v[5] || v[6] || v[7] || v[8] || v[9]) return false;
            continue;
        }
        // Legacy designs skip the rule and price checks. For the others, a design submitted in
        // turn 4 may show a cost from turn 5 on; in turn 4 it must be 0.
        if (!des.legacy) {
            ShipDesign values{};
            for (int k = 0; k < 5; ++k) {
                // The limit is tested before the conversion to int, so the rule check below gets
                // numbers from 0 to 1000.
                if (des.values[size_t(k)] > 1000) return false;
                values[size_t(k)] = int(des.values[size_t(k)]);
            }
            if (!scr_HumanCustomDesignLegal(era, values)) return false;
            // A price shows only once the round of submission has passed.
            if (des.cost > 0 && d.turn <= des.submittedTurn) return false;
        }
    }
    return true;
}

}  // namespace

bool snapshotDecode(const uint8_t* data, size_t size, const RuleTables& tables, SnapshotData& out) {
    if (data == nullptr) return false;
    // The design trailer is recognised by its tag at its fixed place from the end.
    const ByteReader whole(data, size);
    uint32_t trailerTag = 0;
    // The size test must come first, or the subtraction would wrap on a short message. In a
    // message of 1000 bytes the tag is looked for at offset 792.
    const bool trailer = size >= kSnapDesignSize &&
                         whole.peekU32(size - kSnapDesignSize, trailerTag) &&
                         trailerTag == kSnapshotDesignTag;
    const size_t bodyEnd = trailer ? size - kSnapDesignSize : size;
    // Testing bodyEnd as well stops a trailer from overlapping the fixed part.
    if (size < kSnapshotFixedSize || bodyEnd < kSnapshotFixedSize) return false;

    // Decoding fills a local record that is moved to the caller only after the last check, so a
    // refused message leaves no half-filled result.
    SnapshotData d;
    // A negative table count is taken as 0; converted directly it would become a huge unsigned
    // number and wreck the record sizes.
    d.shipTypes = uint32_t(std::max(0, tables.ShipTypeCount));
    d.structureTypes = uint32_t(std::max(0, tables.StructureTypeCount));
    SnapshotCounts k;
    // The reader ends where the trailer begins. The optional sections are told apart by the bytes
    // left, so the trailer must not be counted among them.
    ByteReader r(data, bodyEnd);
    if (!decodeFixedPart(r, d, k) || !decodePlayers(r, tables, k.players, d) ||
        !decodeStars(r, tables, k.players, d) || !decodeRows(r, tables, k.rows, d) ||
        !decodeOptionalSections(r, k.players, d))
        return false;
    // Without a trailer the record keeps its defaults: designs disabled and all five undefined.
    if (trailer && !decodeDesignTrailer(data + bodyEnd, d)) return false;
    out = std::move(d);
    return true;
}
