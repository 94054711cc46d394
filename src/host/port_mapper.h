// The port mapper (automatic router setup): this build has no native mapper, so it is
// initialised as unavailable and every operation refuses without any native call.
#pragma once

struct Game;

// Sets every mapper field to its unavailable value; false.
bool scr_PortMapperInit(Game& g);
bool scr_PortMapperDiscover(Game& g);
bool scr_PortMapperRequestMapping(Game& g);
bool scr_PortMapperRequestRemoval(Game& g);
// Nothing to poll without a mapper.
void scr_PortMapperStep(Game& g);
