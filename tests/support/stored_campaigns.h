// Stored directory campaigns for tests and tools: 5 x 5 galaxies of service-account and NPC
// seats with their first round published and the humans' orders waiting in the inbox.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/order_row.h"

struct Game;

// What one generated campaign holds. Every campaign has work for a directory: either every
// human has submitted, or its deadline has passed with some human still missing.
struct StoredCampaignPlan {
    uint32_t high = 0, low = 0;
    int humans = 0;     // service-account seats, as a directory lobby start makes them
    int seats = 0;      // humans and NPC factions together
    int submitted = 0;  // the first humans whose orders are in the inbox
    bool deadlinePassed = false;
    int seed = 0;
};

// A campaign a directory lobby start would make: `kinds` are the identity kinds of the human
// seats (identities identityBase + seat), NPC factions fill up to `capacity` when enabled.
struct DirectoryCampaignSetup {
    int sectors = 5;  // per side
    uint32_t high = 0, low = 0;
    int seed = 0;
    std::vector<int> kinds;
    int capacity = 0;
    bool npcs = false;
    uint32_t identityBase = 0;
};

// Sets up, begins and publishes the first round of the campaign on a directory Game (without
// broadcast), leaving it loaded; the humans' opaque ids go to `opaqueHigh` and `opaqueLow`.
// Empty on success, else what failed.
std::string storeDirectoryCampaign(Game& g, const DirectoryCampaignSetup& setup,
                                   std::vector<uint32_t>& opaqueHigh,
                                   std::vector<uint32_t>& opaqueLow);

// The index'th campaign of a generated set (index from 0).
StoredCampaignPlan storedCampaignPlan(int index);

// The scripted policy of a seat on the host's world: one ship from every held star with ships
// to spare to its first neighbour (an attack where that is not ours), and one ship of the
// seat's era bought at home.
std::vector<OrderRow> scriptedPolicyOrders(const Game& g, int seat);

// Writes `count` campaigns into the save root under `dataRoot` as a directory stores them.
// `now` is the calendar date-time (days) the directory will run at: a campaign past its
// deadline was published three days before it, the others at `now`. Empty on success, else
// what failed.
std::string storedCampaignsGenerate(const std::string& dataRoot, int count, double now);

// The folder of a campaign under the save root of `dataRoot`.
std::string storedCampaignFolder(const std::string& dataRoot, const StoredCampaignPlan& plan);
