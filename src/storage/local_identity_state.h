// The local identity's record: the identity ini's path and the names it remembers between runs.
#pragma once
#include <string>

// Fields of obj_ServerController, set by scr_LocalIdentityInit (accounts); a loaded checkpoint
// and the directory client read the remembered player name. The identity itself
// (LocalIdentityKind, LocalIdentityHigh, LocalIdentityLow) sits with the seat roster; the
// pair is opaque and is never logged.
struct LocalIdentity {
    std::string LocalIdentityPath;
    std::string SavedPlayerName = "Player";  // the last player name remembered here
    std::string SavedAccountUsername;
};
