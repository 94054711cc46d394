#include "ui/ui_art.h"

#include "game.h"
#include "platform/files.h"

namespace {

std::vector<SpriteSpec> buildCatalogue() {
    std::vector<SpriteSpec> c;
    auto add = [&](std::string name, int w, int h, int frames, double ox, double oy) {
        std::string file = name.substr(name.find('_') + 1) + ".png";
        c.push_back({std::move(name), std::move(file), w, h, frames, ox, oy});
    };
    // Skin pieces are placed by their top-left corner.
    add("spr_UIButtonLeft", 425, 363, 1, 0, 0);
    add("spr_UIButtonMiddle", 512, 363, 1, 0, 0);
    add("spr_UIButtonRight", 425, 363, 1, 0, 0);
    // Plates: a 1440 x 784 region at (48, 108) with 160-unit borders.
    add("spr_UIInventoryPlateCorner", 1536, 1000, 1, 0, 0);
    add("spr_UIInventoryPlate", 1536, 1000, 1, 0, 0);
    // The title backdrop, fitted to the GUI with its aspect kept.
    add("back_TitleScreen", 1672, 941, 1, 0, 0);
    // The granite backdrop behind menus and the lobby, stretched to what it covers.
    add("back_UIGranite", 1280, 720, 1, 0, 0);
    // Two emblems per playable race, drawn centred.
    add("spr_RaceMenuEmblems", 256, 256, 42, 128, 128);
    // One frame per playable race in the art order (the last three races differ from the
    // table's), placed by the top-left corner and fitted to their boxes by the screens.
    add("spr_RaceRepresentatives", 400, 300, 21, 0, 0);
    add("spr_RaceCivilizations", 400, 300, 21, 0, 0);
    add("spr_RaceLobbyPreview", 400, 220, 21, 0, 0);
    for (const char* code :
         {"BAT", "CS1", "CS2", "CS3", "CS4", "CS5", "DR1", "DR2", "DR3", "DR4", "FD1",
          "FD2", "FD3", "FR1", "FR2", "FR3", "FR4", "SC1", "SC2", "SC3", "SC4", "SC5"}) {
        add(std::string("spr_Ship_") + code, 32, 32, 1, 16, 16);
        add(std::string("spr_Paint_Ship_") + code, 32, 32, 3, 16, 16);
    }
    for (const char* code : {"AB", "BS", "BTS", "DP", "LP", "SB", "SS", "SY", "WP"}) {
        for (const char* family : {"Structure_", "StructureScaffold_"}) {
            add(std::string("spr_") + family + code, 64, 64, 1, 32, 32);
            add(std::string("spr_Paint_") + family + code, 64, 64, 3, 32, 32);
        }
    }
    return c;
}

}  // namespace

const std::vector<SpriteSpec>& uiArtCatalogue() {
    static const std::vector<SpriteSpec> catalogue = buildCatalogue();
    return catalogue;
}

std::string uiArtFolder(Game& g) {
    const std::string dir = g.platform.env().get("QUORVANE_ART_DIR");
    return dir.empty() ? pathJoin(g.platform.env().programDir(), "art") : dir;
}

void uiArtLoad(Game& g) {
    Drawing* d = g.platform.drawing();
    if (d == nullptr || !g.global.ArtSprites.empty()) return;
    const std::string folder = uiArtFolder(g);
    for (const SpriteSpec& spec : uiArtCatalogue()) {
        SpriteSpec s = spec;
        s.file = pathJoin(folder, spec.file);
        g.global.ArtSprites[spec.name] = d->addSprite(s);
    }
}

int uiArtSprite(const Game& g, std::string_view name) {
    auto it = g.global.ArtSprites.find(std::string(name));
    return it == g.global.ArtSprites.end() ? -1 : it->second;
}
