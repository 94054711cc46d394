// The events of obj_ServerController: its creation, the per-frame step in one of its three
// modes (job, galaxy start-up, ordinary), the asynchronous networking events and game end.
#pragma once

struct Game;

// Creation: the dedicated-host switch, the network start-up, then the account and lobby
// start-ups.
void serverControllerCreate(Game& g);
// One frame's step.
void serverControllerStep(Game& g);
// Every networking event that arrived since the last frame, each traced and handled.
void serverControllerNetworkEvents(Game& g);
// The program is closing: every connection and listener is closed.
void serverControllerGameEnd(Game& g);
