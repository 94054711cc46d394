// The shipyard's scene per race: the race's dock with its custom ship under construction.
#pragma once
#include <functional>
#include <string>

#include "canvas.h"

// Writes "shipyard-race-NN-v1.png" for race ids 1 to 21.
void drawShipyardScenes(const std::function<void(const std::string&, const Canvas&)>& save);
