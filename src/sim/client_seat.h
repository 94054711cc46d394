// The seat a client plays and the flags its hand-over clears, low enough for the campaign end.
#pragma once

// Fields of obj_ClientController: the campaign end lets the host's own seat go and clears these
// with it.
struct ClientSeat {
    // The seat this client plays (0 none) and the flags the post-human hand-over clears.
    int LocalPlayerID = 0;
    bool EliminationReturnPending = false;
    bool SubmissionPending = false;
};
