// The client's model of one seat: its world mirror, drafts and status line.
#pragma once
#include <string>

#include "sim/world_state.h"

// Its own copy of the rule tables, built at its creation (scr_InitShipLibrary and
// scr_InitStructureLibrary on itself), so holder operations run on it unchanged.
struct obj_ClientController : RuleTables {
    // The status line every subsystem writes its messages to (texts already looked up).
    std::string OrderStatus;

    // The seat this client plays (0 none) and the flags the post-human hand-over clears.
    int LocalPlayerID = 0;
    bool EliminationReturnPending = false;
    bool SubmissionPending = false;
};
