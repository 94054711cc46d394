// A directory host's own message handlers (lobby list, create, join, rejoin, lobby control,
// memberships, heartbeats) and its share of the server-work kind table.
#pragma once
#include <vector>

#include "net/message_catalogue.h"

struct Game;

// The directory's handlers of both directory roles.
std::vector<NetworkHandlerRow> directoryHostHandlers();
// The directory's job kinds and the finish of its deferred requests.
void registerDirectoryWork(Game& g);
