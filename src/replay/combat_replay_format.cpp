/*
 * Finds a marked section in a larger text and checks that a combat replay in it is well formed
 * before it is used. Sections are separated by '~', records end in ';' and fields are split by
 * '|'. The validator makes one pass: unit groups are declared first, then events may refer only to
 * those groups, and a final Z record closes the replay. The last text checked and its verdict are
 * kept on the UI controller, so asking again about the same text skips the parse.
 */
#include "replay/combat_replay_format.h"

#include <array>
#include <cstdint>
#include <vector>

#include "game.h"

// Returns a view into `text`, marker included and without the separating '~', so the caller must
// keep the text alive. With marker HX2, "AB;x;~HX2;Z;" gives "HX2;Z;". The result is empty when
// the marker is empty or not found.
std::string_view replaySectionView(std::string_view text, std::string_view marker) {
    if (marker.empty()) return {};
    size_t start = std::string_view::npos;
    // The ';' after the marker is required, so a section whose name merely starts with the marker
    // does not match. The size test comes first to keep that index in range.
    if (text.size() > marker.size() && text.substr(0, marker.size()) == marker &&
        text[marker.size()] == ';') {
        start = 0;
    } else {
        std::string needle;
        needle.reserve(marker.size() + 2);
        needle += '~';
        needle += marker;
        needle += ';';
        const size_t at = text.find(needle);
        if (at == std::string_view::npos) return {};
        start = at + 1;
    }
    const size_t end = text.find('~', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string scr_ReplaySection(std::string_view text, std::string_view marker) {
    return std::string(replaySectionView(text, marker));
}

namespace {

// Fields beyond the largest counted record's n + 1 are never looked at.
constexpr size_t kMaxReadFields = 11;

struct Record {
    std::array<std::string_view, kMaxReadFields> field{};
    size_t count = 0;  // fields present, the letter included (capped at kMaxReadFields)

    // A missing field reads as empty, so callers can probe optional fields without checking the
    // count.
    std::string_view at(size_t i) const { return i < count ? field[i] : std::string_view(); }
};

Record splitRecord(std::string_view rec) {
    Record r;
    size_t pos = 0;
    while (r.count < kMaxReadFields) {
        const size_t bar = rec.find('|', pos);
        // The text after the last bar is a field too, so an empty record still yields one empty
        // field, which the validator refuses as a letter.
        r.field[r.count++] = rec.substr(pos, bar == std::string_view::npos ? bar : bar - pos);
        if (bar == std::string_view::npos) break;
        pos = bar + 1;
    }
    return r;
}

// A counted field: 1 to 8 digits. Eight digits always fit, so the value is exact.
bool readField(std::string_view f, int64_t& value) {
    // The length is checked before any arithmetic, so the value cannot exceed 99999999. Leading
    // zeros are accepted, and `value` is left untouched on failure.
    if (f.empty() || f.size() > 8) return false;
    int64_t v = 0;
    for (char c : f) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Declared unit groups, by side and class.
enum UnitClass { kAttackerShip, kDefenderShip, kStructure, kInertStructure, kClassCount };

// Holds the group size for each class and type. Zero is a real declaration, distinct from -1: it
// blocks a second declaration, yet has no unit an event could name.
struct Declared {
    std::array<std::vector<int64_t>, kClassCount> count;  // -1: not declared
};

}  // namespace

// Checks the HX2 section record by record and stops at the first broken rule. Each record goes
// through two switches: the first fixes how many numbers it carries, the second checks what they
// mean against the declarations so far.
bool combatReplayValidate(std::string_view text, int shipTypeCount, int structureTypeCount) {
    const std::string_view section = replaySectionView(text, "HX2");
    if (section.size() < 4 || section.substr(0, 4) != "HX2;") return false;
    if (section.size() > kCombatReplayMaxChars) return false;
    std::string_view rest = section.substr(4);

    // Negative type counts become 0, so each type number is then refused and the vectors below get
    // a valid size.
    const int ships = shipTypeCount > 0 ? shipTypeCount : 0;
    const int structures = structureTypeCount > 0 ? structureTypeCount : 0;
    Declared declared;
    // Structure classes are sized by the ship count as well, because a structure's type must pass
    // the ship limit too.
    for (auto& c : declared.count) c.assign(static_cast<size_t>(ships), -1);

    int64_t units = 0;
    int64_t events = 0;
    char previous = 0;
    bool ended = false;

    while (!rest.empty()) {
        if (ended) return false;
        const size_t semi = rest.find(';');
        if (semi == std::string_view::npos) return false;
        const Record r = splitRecord(rest.substr(0, semi));
        rest.remove_prefix(semi + 1);

        const std::string_view letterField = r.at(0);
        if (letterField.size() != 1) return false;
        const char letter = letterField[0];
        size_t n = 0;
        switch (letter) {
            case 'A':
            case 'D':
                // The fourth number is optional. "A|3|2|1" carries three: type 3, two ships, flag
                // 1.
                n = r.at(4).empty() ? 3 : 4;
                break;
            case 'B':
            case 'I':
            case 'R':
            case 'E':
                n = 2;
                break;
            case 'X':
                n = 1;
                break;
            case 'N':
                n = 4;
                break;
            case 'M':
                n = 9;
                break;
            case 'H':
                n = 5;
                break;
            case 'S':
                // The sixth and seventh numbers are optional, but the seventh needs the sixth:
                // "S|0|0|3|1|20||1" is read as seven numbers and fails on the empty one.
                n = !r.at(7).empty() ? 7 : (!r.at(6).empty() ? 6 : 5);
                break;
            case 'Z':
                n = 0;
                break;
            default:
                return false;
        }
        // The field just past the expected ones must be absent or empty, so a trailing bar is
        // tolerated but an extra number is not.
        if (!r.at(n + 1).empty()) return false;
        // Indexed like the fields, with slot 0 unused, so ten entries hold the nine numbers of an
        // M record.
        std::array<int64_t, 10> v{};
        for (size_t i = 1; i <= n; ++i)
            if (!readField(r.at(i), v[i])) return false;

        switch (letter) {
            case 'A':
            case 'D':
            case 'B':
            case 'I': {
                // Declarations must all precede the first event, so the group sizes are final when
                // events are checked against them. M records do not count as events and may stand
                // between declarations.
                if (events > 0) return false;
                const bool structure = letter == 'B' || letter == 'I';
                const int64_t type = v[1];
                if (type >= ships || (structure && type >= structures)) return false;
                const int64_t revealed = structure ? v[2] : v[3];
                if (revealed > 1) return false;
                const UnitClass cls = letter == 'A'   ? kAttackerShip
                                      : letter == 'D' ? kDefenderShip
                                      : letter == 'B' ? kStructure
                                                      : kInertStructure;
                int64_t& slot = declared.count[cls][static_cast<size_t>(type)];
                // A type may be declared once per class, so the same type can still appear under
                // both A and D.
                if (slot >= 0) return false;
                slot = structure ? 1 : v[2];
                units += slot;
                break;
            }
            case 'S':
            case 'H':
            case 'N': {
                const int64_t side = v[1], kind = v[2], type = v[3], ordinal = v[4];
                if (kind > 1 || side > 1) return false;
                // Attacker structures do not exist: side 0 of kind 1 is never declared.
                if (side == 0 && kind == 1) return false;
                const UnitClass cls = side == 0   ? kAttackerShip
                                      : kind == 0 ? kDefenderShip
                                                  : kStructure;
                if (type >= ships) return false;
                const int64_t have = declared.count[cls][static_cast<size_t>(type)];
                // Ordinals start at 0: a group of 2 allows 0 and 1. Inert structures are never
                // looked up here, so no event can name one.
                if (have < 0 || ordinal >= have) return false;
                if (letter == 'H') {
                    // An H must directly follow an S, H or N, and an N must directly follow an H.
                    // M records also update `previous`, so one placed in between breaks the chain.
                    if (previous != 'S' && previous != 'H' && previous != 'N') return false;
                    if (v[5] > 1) return false;
                } else if (letter == 'N') {
                    if (previous != 'H') return false;
                } else {
                    if (n >= 6 && v[6] > 1) return false;
                    if (n >= 7 && v[7] > 1) return false;
                }
                ++events;
                break;
            }
            case 'Z':
                // Z counts as an event itself, so one declared unit followed by Z is the smallest
                // valid replay. Whatever follows Z is refused at the top of the loop.
                ended = true;
                ++events;
                break;
            case 'M':
                break;
            default:
                ++events;
                break;  // R, E, X
        }
        previous = letter;
        // Checked after each record, so a section with huge counts is refused early and the totals
        // stay far from overflow.
        if (units > kCombatReplayMaxUnits || events > kCombatReplayMaxEvents) return false;
    }
    return ended && units >= 1 && events >= 1;
}

bool scr_CombatReplayValidate(const Game& g, std::string_view text) {
    return combatReplayValidate(text, g.ClientController.ShipTypeCount,
                                g.ClientController.StructureTypeCount);
}

bool scr_CombatReplayAvailable(Game& g, std::string_view text) {
    obj_UIController& ui = g.UIController;
    // Only the latest text is remembered; a different one replaces it and is validated anew.
    if (text != ui.ReplayValidationText) {
        ui.ReplayValidationText = std::string(text);
        ui.ReplayValidationResult = scr_CombatReplayValidate(g, text);
    }
    return ui.ReplayValidationResult;
}
