// NPC threat evaluation: the power crawl and the reachability crawl over a seat's NPC view.
#pragma once
#include "core/resumable.h"

struct Game;

// The most route hops an enemy fleet is followed from its star, whatever its movement.
inline constexpr int kNPCMaxThreatReach = 15;

// Attack and defence power of every seen star, the seat's friendly defence and its frontier
// stars; clears the reachability figures. False, changing nothing, unless the view is ready.
Resumable<bool> scr_NPCCrawlPower(Game& g);

// Enemy attack that can reach each of the seat's stars (through seen stars, and through any
// known stars), the defence each requires and the gap to its friendly defence, counting
// projected captures and the trial capture star as the seat's for the paths. Friendly defence
// is left as found. False, changing nothing, unless the view is ready.
Resumable<bool> scr_NPCCrawlReachability(Game& g);

// Between these two calls the view's fleets, owners, links and knowledge stay as perceived
// (only projected captures and the trial star change), so a crawl may reuse the searches a
// change cannot have touched. Every plan opens one such stretch and closes it; Begin is true
// when it opened one (false inside a stretch already open, which the opener closes).
bool npcReachMemoBegin(Game& g);
void npcReachMemoEnd(Game& g);

// Opens a stretch for the lifetime of a coroutine's block, unless one is open already; closed
// however the block ends, a cancelled job's frame included.
struct NPCReachMemoScope {
    Game& g;
    bool opened;
    explicit NPCReachMemoScope(Game& game) : g(game), opened(npcReachMemoBegin(game)) {}
    ~NPCReachMemoScope() {
        if (opened) npcReachMemoEnd(g);
    }
    NPCReachMemoScope(const NPCReachMemoScope&) = delete;
    NPCReachMemoScope& operator=(const NPCReachMemoScope&) = delete;
};

// Required defence less friendly defence of a star, at least 0.
double npcDefenseGap(double required, double friendly);
