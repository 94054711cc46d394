// The packaged art of the GUI: names, sizes, frames and origins, and where the files are.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing.h"

struct Game;

// Every piece the GUI draws; `file` is the bare PNG name the art generator writes.
const std::vector<SpriteSpec>& uiArtCatalogue();
// Hands the catalogue to the drawing back end, files from the art folder, once per run; no-op
// without a back end.
void uiArtLoad(Game& g);
// The back end's id of the named art, -1 when it is not loaded.
int uiArtSprite(const Game& g, std::string_view name);
// The folder the generated art is read from: $QUORVANE_ART_DIR, else art/ beside the program.
std::string uiArtFolder(Game& g);
