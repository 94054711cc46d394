// The host's one 52-card combat deck, the scoring of a card sequence and the volley; the
// per-round shot lists the volley fills and the combat trace switches it writes to.
#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/resumable.h"

struct Game;

inline constexpr int kCombatDeckSize = 52;
inline constexpr int kCardJack = 11;
inline constexpr int kCardQueen = 12;
inline constexpr int kCardKing = 13;

// Deck and shot-list fields of obj_SimulationController.
struct CombatDeck {
    std::array<int, kCombatDeckSize> CombatDeckAR{};  // ranks 1 (Ace) to 13 (King)
    int CombatDeckPosition = kCombatDeckSize;         // drawn out: the first draw shuffles

    // A test stacks the deck here: when set, every shuffle hands it the refilled deck to put in
    // order instead of drawing from the generator. A result that is not a full deck (each
    // rank four times) is ignored and the shuffle draws as usual, so no shot can run forever.
    std::function<void(std::array<int, kCombatDeckSize>&)> CombatShuffleHook;

    // Round shot lists per side (0 attacker, 1 defender); the battle clears them every round.
    std::array<int, 2> CombatRoundShotCountAR{0, 0};
    std::array<std::vector<int>, 2> CombatRoundShotHitsAR{std::vector<int>{0}, std::vector<int>{0}};
    std::array<std::vector<bool>, 2> CombatRoundShotCriticalAR{std::vector<bool>{false},
                                                               std::vector<bool>{false}};
    std::array<std::vector<int>, 2> CombatRoundShotReplayIndexAR{std::vector<int>{-1},
                                                                 std::vector<int>{-1}};
    int CombatLastShotCount = 0;

    // The developer combat trace: while on, battles and volleys write their lines to the
    // open text file handle.
    bool CombatTraceEnabled = false;
    int CombatTraceFile = -1;
    std::string CombatTraceSide;
    std::string CombatTraceShipCode;
};

// Refills the deck, shuffles it and sets the position to 0; true.
Resumable<bool> scr_CombatShuffle(Game& g);
// The rank of the next card; reshuffles first when the deck is drawn out.
int scr_CombatDraw(Game& g);
// Hits of the first `count` ranks of the sequence against combat value `value`.
int scr_CombatScoreSequence(std::span<const int> ranks, int count, int value);
// What one volley did; `shots` also lands in CombatLastShotCount.
struct VolleyResult {
    int hits = 0;
    int shots = 0;

    // A job whose root is the volley reports the hits.
    WorkValue workValue() const { return double(hits); }
};

// Fires units x card shots at the combat value. Records every shot in the shooter side's
// round list and, while a battle captures, in the replay recorder.
Resumable<VolleyResult> scr_CombatVolley(Game& g, int units, int value, int card,
                                         bool freshDeck = true);

// Empties both sides' round shot lists.
void combatClearRoundShots(Game& g);
// Writes one line to the combat trace when it is on.
void combatTraceLine(Game& g, const std::string& line);
