// The accounts subsystem's start-up registration with the host: its seams into networking,
// the client and the session commands, and the host operations peer verification calls.
#pragma once

struct Game;

// Run once by the application's creation, before obj_ServerController is created.
void registerAccountStartup(Game& g);
