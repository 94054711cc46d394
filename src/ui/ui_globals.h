// The program-wide variables of the GUI: the font handles and the packaged art.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// The packaged art by name, as the drawing back end knows it: loaded once per run, so a
// restart of the application finds it loaded.
struct UiArtGlobals {
    std::unordered_map<std::string, int> ArtSprites;
};

// Font handles of the seven roles; negative when no font could be loaded (or none yet).
struct UiFontGlobals {
    int UIFontCompact = -1;
    int UIFontBody = -1;
    int UIFontControl = -1;
    int UIFontControlLarge = -1;
    int UIFontHeading = -1;
    int UIFontPrompt = -1;
    int UIFontInformation = -1;
    int UIFontCompactBase = -1;
    int UIFontBodyBase = -1;
    int UIFontHeadingBase = -1;
    int UIFontPromptBase = -1;
    int UIFontInformationBase = -1;
    // The title menus' control fonts at text size 0 and 2 (normal and large menus), loaded
    // once with the rest and kept for the run; text size 1 uses the plain control fonts. So the
    // text size reaches the title's buttons as it reaches every other text.
    int UIFontTitleControl[2] = {-1, -1};
    int UIFontTitleControlLarge[2] = {-1, -1};
    // The text size the current text fonts were loaded for.
    int UIFontTextSize = 0;
    // False until the fonts were loaded once; the role lookup then gives no font.
    bool UIFontsSet = false;
};
