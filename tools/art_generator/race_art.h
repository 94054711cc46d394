// The races' emblems and art strips, handed to `save` one finished canvas at a time.
#pragma once
#include <functional>
#include <string>

#include "canvas.h"

void drawRaceArt(const std::function<void(const std::string&, const Canvas&)>& save);
