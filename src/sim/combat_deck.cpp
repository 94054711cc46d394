/*
 * Deals cards from one shared deck and turns them into hits: a Jack doubles the shot and draws
 * again, a King is worth two, a Queen one, and a lower rank one when it does not exceed the combat
 * value. The deck refills itself when drawn out, even in the middle of a shot. A volley normally
 * starts with a fresh shuffle, draws for each shot of each unit, and passes the outcome to the
 * replay recorder and the shooter side's round list. Those lists grow from volley to volley until
 * they are cleared.
 */
#include "sim/combat_deck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "game.h"
#include "sim/combat_replay_recorder.h"

namespace {

// Ranks run 1 to 13 four times over, so index 0 and index 13 are both 1.
void refill(std::array<int, kCombatDeckSize>& deck) {
    for (int i = 0; i < kCombatDeckSize; ++i) deck[static_cast<size_t>(i)] = i % 13 + 1;
}

bool isFullDeck(const std::array<int, kCombatDeckSize>& deck) {
    int seen[14] = {};
    for (int r : deck) {
        // The range check also protects the counter array below from a bad index.
        if (r < 1 || r > 13) return false;
        ++seen[r];
    }
    for (int r = 1; r <= 13; ++r)
        if (seen[r] != 4) return false;
    return true;
}

void shuffleDeck(Game& g) {
    CombatDeck& d = g.SimulationController;
    refill(d.CombatDeckAR);
    bool stacked = false;
    if (d.CombatShuffleHook) {
        // The hook works on a copy, so a rejected order leaves the refilled deck untouched for the
        // normal shuffle.
        std::array<int, kCombatDeckSize> deck = d.CombatDeckAR;
        d.CombatShuffleHook(deck);
        if (isFullDeck(deck)) {
            d.CombatDeckAR = deck;
            stacked = true;
        }
    }
    if (!stacked) {
        // Swaps each place from the last down to 1 with one at or below it, taking 51 random
        // numbers. A stacked deck takes none, so it leaves the generator's sequence alone.
        for (int i = kCombatDeckSize - 1; i >= 1; --i) {
            const int64_t j = g.platform.random.irandom(i);
            std::swap(d.CombatDeckAR[static_cast<size_t>(i)],
                      d.CombatDeckAR[static_cast<size_t>(j)]);
        }
    }
    d.CombatDeckPosition = 0;
}

inline int drawCard(Game& g) {
    CombatDeck& d = g.SimulationController;
    if (d.CombatDeckPosition >= kCombatDeckSize || d.CombatDeckPosition < 0) shuffleDeck(g);
    return d.CombatDeckAR[static_cast<size_t>(d.CombatDeckPosition++)];
}

// With combat value 8 a 5 is worth 1, a 9 nothing, a Queen 1 and a King 2. Jacks are handled by
// the callers and must not get here.
inline int cardWorth(int rank, int value) {
    if (rank == kCardKing) return 2;
    if (rank == kCardQueen) return 1;
    return rank <= value ? 1 : 0;
}

template <class T>
void storeAt(std::vector<T>& v, int index, T value) {
    if (static_cast<size_t>(index) >= v.size()) v.resize(static_cast<size_t>(index) + 1);
    v[static_cast<size_t>(index)] = value;
}

// The result may point into the caller's buffer, so it has to be used before the next call with
// the same buffer. An Ace is written as 1.
const char* cardLabel(int rank, char (&buf)[4]) {
    switch (rank) {
        case kCardJack:
            return "J";
        case kCardQueen:
            return "Q";
        case kCardKing:
            return "K";
        default:
            break;
    }
    std::snprintf(buf, sizeof buf, "%d", rank);
    return buf;
}

}  // namespace

Resumable<bool> scr_CombatShuffle(Game& g) {
    shuffleDeck(g);
    co_return true;
}

int scr_CombatDraw(Game& g) {
    return drawCard(g);
}

// Scores a given sequence without touching the deck. Jack, Jack, King gives 2 x 2 x 2 = 8 hits;
// Jacks at the end with no card after them score nothing.
int scr_CombatScoreSequence(std::span<const int> ranks, int count, int value) {
    const size_t n = count < 0 ? 0 : std::min(ranks.size(), static_cast<size_t>(count));
    int64_t multiplier = 1;
    int64_t hits = 0;
    for (size_t i = 0; i < n; ++i) {
        const int r = ranks[i];
        if (r == kCardJack) {
            // A stacked run of Jacks longer than any deck allows must not overflow.
            if (multiplier < (int64_t(1) << 40)) multiplier *= 2;
            continue;
        }
        hits += cardWorth(r, value) * multiplier;
        multiplier = 1;
    }
    return hits > INT32_MAX ? INT32_MAX : static_cast<int>(hits);
}

Resumable<VolleyResult> scr_CombatVolley(Game& g, int units, int value, int card, bool freshDeck) {
    obj_SimulationController& sc = g.SimulationController;
    const int64_t perUnit = card > 0 ? card : 0;
    const int64_t n = units > 0 ? units : 0;
    const int64_t shots = n * perUnit;
    // Happens even when there are no shots to fire, so an empty volley still uses up random
    // numbers.
    if (freshDeck) shuffleDeck(g);

    const int side = sc.CombatReplayShooterSide;
    const bool listed = side == 0 || side == 1;
    const bool tracing = sc.CombatTraceEnabled && sc.CombatTraceFile >= 0;
    std::vector<int> traceCards;
    int64_t cardsDrawn = 0;
    int64_t total = 0;

    // With no shots per unit the loop is skipped outright instead of awaiting the work budget once
    // for each unit.
    for (int64_t u = 0; perUnit > 0 && u < n; ++u) {
        co_await scr_ServerWorkBudget(g);
        for (int64_t c = 0; c < perUnit; ++c) {
            // A Jack leaves the shot open; the next card (from a fresh deck too) continues it.
            int64_t multiplier = 1;
            int shotCards = 0;
            int hits = 0;
            // Ends because a full deck holds only four Jacks. At worst four close one deck and
            // four open the next, a multiplier of 256, so a King makes 512 hits and the int cannot
            // overflow.
            for (;;) {
                const int r = drawCard(g);
                ++shotCards;
                if (tracing) traceCards.push_back(r);
                if (r == kCardJack) {
                    multiplier *= 2;
                    continue;
                }
                hits = static_cast<int>(cardWorth(r, value) * multiplier);
                break;
            }
            cardsDrawn += shotCards;
            // A shot is critical when at least one Jack came before a card that scored.
            const bool critical = shotCards > 1 && hits > 0;
            const int replayIndex =
                scr_CombatReplayRecordShot(g, hits, static_cast<int>(u), critical);
            if (listed) {
                // The count, not the list's length, gives the next place: the lists start with one
                // placeholder entry and a count of 0, so the first shot overwrites it. All three
                // lists share this index and must be filled together.
                const int i = sc.CombatRoundShotCountAR[side];
                storeAt(sc.CombatRoundShotHitsAR[side], i, hits);
                storeAt(sc.CombatRoundShotCriticalAR[side], i, critical);
                storeAt(sc.CombatRoundShotReplayIndexAR[side], i, replayIndex);
                sc.CombatRoundShotCountAR[side] = i + 1;
            }
            total += hits;
        }
    }
    VolleyResult result;
    // Totals are kept in 64 bits and capped only here; the trace below still prints the uncapped
    // numbers.
    result.shots = shots > INT32_MAX ? INT32_MAX : static_cast<int>(shots);
    result.hits = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
    sc.CombatLastShotCount = result.shots;

    if (tracing) {
        combatTraceLine(
            g, "  " + sc.CombatTraceSide + " " + sc.CombatTraceShipCode + ": " + std::to_string(n) +
                   " ships x " + std::to_string(perUnit) + " CARD = " + std::to_string(shots) +
                   " shots (" + std::to_string(cardsDrawn) +
                   " cards including Jack redraws); combat value " + std::to_string(value));
        std::string line = "    Cards: ";
        char buf[4];
        for (size_t i = 0; i < traceCards.size(); ++i) {
            if (i) line += ", ";
            line += cardLabel(traceCards[i], buf);
        }
        combatTraceLine(g, line);
        combatTraceLine(g, "    Hits: " + std::to_string(total));
    }
    co_return result;
}

// The counts must be reset along with the lists, or the next shot would be stored at the old index
// behind default entries.
void combatClearRoundShots(Game& g) {
    CombatDeck& d = g.SimulationController;
    for (int s = 0; s < 2; ++s) {
        d.CombatRoundShotCountAR[s] = 0;
        d.CombatRoundShotHitsAR[s].clear();
        d.CombatRoundShotCriticalAR[s].clear();
        d.CombatRoundShotReplayIndexAR[s].clear();
    }
}

void combatTraceLine(Game& g, const std::string& line) {
    const CombatDeck& d = g.SimulationController;
    if (!d.CombatTraceEnabled || d.CombatTraceFile < 0) return;
    g.platform.files().textWrite(d.CombatTraceFile, line + "\n");
}
