// The host work the client controller reaches through its seams, registered at start-up.
#pragma once

struct Game;

// Sets the client's seams to the host's operations and the finish of the host's own seat's
// release job.
void registerClientSeams(Game& g);
