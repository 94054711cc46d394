// Combat groups of the queue (merge marks, merging and ungrouping), what a star can fight
// with as the client sees it, and the host's echo of a submission (message 36).
#pragma once
#include <cstddef>
#include <cstdint>

struct Game;

// "SelectCombatGroup": selects the queued row and toggles the marks of its whole group.
void clientSelectCombatGroup(Game& g, int row);
// Gives the marked combat rows one new group (or none when ungrouping); true when changed.
bool scr_MergeCombatOrders(Game& g, bool ungroup);
// One more than the largest group or payment value of any queued row, at least 1.
uint32_t clientNextCombatGroup(Game& g);
// Units plus standing structures with hit points at the star (star index).
int scr_ClientStarCombatEntityCount(const Game& g, int starIndex);

// Makes the queue the host's stored copy of the submission; false, nothing changed, for an
// echo of another campaign or round, a malformed message, or without a running seat.
bool scr_ClientApplySubmittedOrders(Game& g, const uint8_t* data, size_t size);
// Message 36 as the network dispatcher hands it over: taken only from the client's own host
// connection while a connected client; anything else is dropped.
void clientOnSubmittedOrdersReview(Game& g, int socket, const uint8_t* data, size_t size);
