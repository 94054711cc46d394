// The shipyard's record of obj_UIController; the client's purchase drafts read its choices.
#pragma once
#include <array>

struct ShipyardState {
    int ShipyardSceneSprite = -1;
    int ShipyardSceneRaceID = 0;
    int ShipyardPreviewRaceID = 0;
    int ShipyardPreviewEra = 0;
    int ShipyardPreviewTurn = 0;
    // Movement, hit points, defence, attack, cards.
    std::array<int, 5> ShipyardAssignedAR{1, 1, 1, 1, 1};
};
