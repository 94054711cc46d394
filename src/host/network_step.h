// The per-frame network step of obj_ServerController: the transport pump, the unattended
// start, the directory host's duties, and the heartbeat period's sweeps and client messages.
#pragma once

struct Game;

void scr_NetworkStep(Game& g);
