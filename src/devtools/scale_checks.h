// The developer's scale check run by key (F5): galaxy topology, the last of the seat arrays and
// a snapshot round trip, ending on a fresh galaxy in a campaign of its own.
#pragma once

struct Game;

// 7 checks; true when none fails, false when galaxy generation fails or the running campaign
// could not be kept. The running campaign is saved and a new one begun before the world is
// replaced, so no later checkpoint puts the new galaxy under the old campaign's id.
bool scr_ScalabilityTests(Game& g);
