// A directory host's own message handlers (lobby list, create, join, rejoin, lobby control,
// memberships, heartbeats) and the registration of the directory's operations with the
// networking core, the session commands and the server-work kind table.
#pragma once

struct Game;

// Registers everything the directory serves on a new Game; before its controllers are made.
void registerDirectoryHost(Game& g);
