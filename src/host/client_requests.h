// The client's requests to its host: the profile (or the pairing request), the lobby race and
// ready mark, the lobby colours, and the submission of the seat's orders and its withdrawal.
// The host's own seat applies each of them in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Game;

// Sends the profile (or, while a pairing code waits, the pairing request); true when sent.
bool scr_NetworkSubmitProfile(Game& g, const std::string& name);
// The lobby race and ready mark; true when applied (host) or sent (client).
bool scr_NetworkLobbyUpdate(Game& g, double raceId, double ready);
// The lobby colours; true when applied (host) or sent (client).
bool scr_NetworkColorUpdate(Game& g, double palette, double trim, double highlight);

// Submits the draft for the current round, or tells on the status line why not.
void scr_NetworkSubmit(Game& g);
// Asks to withdraw this round's submission.
void scr_NetworkUndoSubmission(Game& g);
