// Palette indices of a player's main, trim and highlight colours, as any holder keeps them.
#pragma once
#include <cstddef>
#include <vector>

#include "sim/world_state.h"

// A holder is any controller with PlayerPaletteAR, PlayerTrimAR and PlayerHighlightAR rows
// (the seat roster, the world, the client mirror); nullptr stands for one that does not exist.
// Out-of-range ids give index 1; a holder without the player's row gives the player's own id.
template <class Holder>
int scr_PlayerPaletteIndex(const Holder* c, int PlayerID) {
    if (PlayerID < 1 || PlayerID > kMaxHumanPlayers) return 1;
    if (c == nullptr || c->PlayerPaletteAR.size() < static_cast<size_t>(PlayerID)) return PlayerID;
    return c->PlayerPaletteAR[static_cast<size_t>(PlayerID - 1)];
}

// Accent role 1 is the trim index, any other the highlight index; 0 when there is no row.
template <class Holder>
int scr_PlayerAccentIndex(const Holder* c, int PlayerID, int role) {
    if (PlayerID < 1 || PlayerID > kMaxHumanPlayers || c == nullptr) return 0;
    const size_t row = static_cast<size_t>(PlayerID - 1);
    if (c->PlayerTrimAR.size() <= row) return 0;
    if (role == 1) return c->PlayerTrimAR[row];
    // The two accent arrays are kept the same length; a short one still never reads past.
    return row < c->PlayerHighlightAR.size() ? c->PlayerHighlightAR[row] : 0;
}
