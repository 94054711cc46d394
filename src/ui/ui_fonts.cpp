/*
 * Loads the interface fonts and picks one for each numbered text role. Initialisation loads the
 * size 0 set and keeps base copies of the handles; changing the text size swaps the current
 * handles for larger fonts or back to the bases. Initialisation has to come first, since it
 * overwrites the current handles and sets the size back to 0. Lookup starts from the current
 * handles, checks that the font still exists, and then applies the large-menu and title-menu
 * choices for role 2.
 */
#include "ui/ui_fonts.h"

#include <algorithm>
#include <cmath>

#include "game.h"

namespace {

// The text roles' sizes: normal, then for text sizes 1 and 2.
constexpr int kCompactSizes[3] = {14, 16, 18};
constexpr int kBodySizes[3] = {16, 18, 20};
constexpr int kControlSize = 17;
constexpr int kHeadingSizes[3] = {20, 23, 26};
constexpr int kPromptSizes[3] = {24, 27, 30};
constexpr int kInformationSizes[3] = {14, 16, 18};

// Tests the handle against the back end, so both a failed load (-1) and a font that no longer
// exists count as unusable.
bool fontLive(const Drawing* d, int f) {
    return d != nullptr && f >= 0 && d->fontExists(f);
}

int load(Drawing* d, const char* file, int size) {
    return d != nullptr ? d->loadFont(file, size) : -1;
}

}  // namespace

void scr_UIFontInit(Game& g) {
    Drawing* d = g.platform.drawing();
    Globals& v = g.global;
    v.UIFontCompact = load(d, kFontCompactFile, kCompactSizes[0]);
    v.UIFontBody = load(d, kFontBodyFile, kBodySizes[0]);
    v.UIFontControl = load(d, kFontControlFile, kControlSize);
    v.UIFontControlLarge = load(d, kFontControlFile, 2 * kControlSize);
    v.UIFontHeading = load(d, kFontControlFile, kHeadingSizes[0]);
    v.UIFontPrompt = load(d, kFontControlFile, kPromptSizes[0]);
    v.UIFontInformation = load(d, kFontBodyFile, kInformationSizes[0]);

    int fallback = v.UIFontCompact;
    if (v.UIFontBody >= 0)
        fallback = v.UIFontBody;
    else if (v.UIFontControl >= 0)
        fallback = v.UIFontControl;
    for (int* f : {&v.UIFontCompact, &v.UIFontBody, &v.UIFontControl, &v.UIFontHeading,
                   &v.UIFontPrompt, &v.UIFontInformation})
        if (*f < 0) *f = fallback;

    v.UIFontCompactBase = v.UIFontCompact;
    v.UIFontBodyBase = v.UIFontBody;
    v.UIFontHeadingBase = v.UIFontHeading;
    v.UIFontPromptBase = v.UIFontPrompt;
    v.UIFontInformationBase = v.UIFontInformation;
    for (int i : {0, 1}) {
        v.UIFontTitleControl[i] = load(d, kFontControlFile, i == 0 ? 15 : 20);
        v.UIFontTitleControlLarge[i] = load(d, kFontControlFile, i == 0 ? 30 : 40);
    }
    v.UIFontTextSize = 0;
    v.UIFontsSet = true;
}

void scr_UIFontSetTextSize(Game& g, double n) {
    // Fractions round down and the range is 0 to 2, so 1.7 gives 1 and 9 gives 2. NaN and
    // infinities give 0, as converting them to int would be undefined.
    const int size = std::isfinite(n) ? static_cast<int>(std::clamp(std::floor(n), 0.0, 2.0)) : 0;
    Globals& v = g.global;
    if (size == v.UIFontTextSize) return;
    Drawing* d = g.platform.drawing();
    // Ties a role's current handle, through a pointer into the globals, to its base and its sizes
    // for text sizes 1 and 2. The control font has no entry and so keeps its size.
    struct Slot {
        int* current;
        int base;
        const char* file;
        int sizes[2];
    };
    Slot slots[] = {
        {&v.UIFontCompact,
         v.UIFontCompactBase,
         kFontCompactFile,
         {kCompactSizes[1], kCompactSizes[2]}},
        {&v.UIFontBody, v.UIFontBodyBase, kFontBodyFile, {kBodySizes[1], kBodySizes[2]}},
        {&v.UIFontHeading,
         v.UIFontHeadingBase,
         kFontControlFile,
         {kHeadingSizes[1], kHeadingSizes[2]}},
        {&v.UIFontPrompt, v.UIFontPromptBase, kFontControlFile, {kPromptSizes[1], kPromptSizes[2]}},
        {&v.UIFontInformation,
         v.UIFontInformationBase,
         kFontBodyFile,
         {kInformationSizes[1], kInformationSizes[2]}}};
    for (Slot& s : slots) {
        // Base copies may be shared by several roles (a fallback); they are never freed.
        if (*s.current != s.base && fontLive(d, *s.current)) d->freeFont(*s.current);
        *s.current = s.base;
        if (size >= 1) {
            // Size 0 is the base itself, so the array starts at size 1: size 2 reads sizes[1],
            // which is 20 for body text.
            const int f = load(d, s.file, s.sizes[size - 1]);
            if (f >= 0) *s.current = f;
        }
    }
    v.UIFontTextSize = size;
}

// Answers from the size tables alone, so it gives a role's nominal size even where another font
// stands in for it. Role 6 stays at the smallest compact size whatever the text size, and unlisted
// roles, 1 among them, count as body text.
int uiFontSize(const Game& g, int Role) {
    const int t = std::clamp(g.global.UIFontTextSize, 0, 2);
    switch (Role) {
        case 0:
            return kCompactSizes[t];
        case 2:
            return g.UIController.Created && g.UIController.MenuSize == 2 ? 2 * kControlSize
                                                                          : kControlSize;
        case 3:
            return kHeadingSizes[t];
        case 4:
            return kPromptSizes[t];
        case 5:
            return kInformationSizes[t];
        case 6:
            return kCompactSizes[0];
        default:
            return kBodySizes[t];
    }
}

int uiFontForRole(const Game& g, const Drawing& drawing, int Role) {
    const Drawing* d = &drawing;
    const Globals& v = g.global;
    int f = -1;
    if (v.UIFontsSet) {
        switch (Role) {
            case 0:
                f = v.UIFontCompact;
                break;
            case 1:
                f = v.UIFontBody;
                break;
            case 2:
                f = v.UIFontControl;
                break;
            case 3:
                f = v.UIFontHeading;
                break;
            case 4:
                f = v.UIFontPrompt;
                break;
            case 5:
                f = v.UIFontInformation;
                break;
            case 6:
                f = v.UIFontCompactBase;
                break;
            default:
                f = -1;
                break;
        }
    }
    // This second fallback works at lookup time and also covers unknown roles, fonts that were
    // never initialised and handles that have since died.
    if (!fontLive(d, f)) {
        f = -1;
        for (int c : {v.UIFontBody, v.UIFontControl, v.UIFontCompact})
            if (fontLive(d, c)) {
                f = c;
                break;
            }
    }
    if (Role == 2 && g.UIController.Created && g.UIController.MenuSize == 2 &&
        fontLive(d, v.UIFontControlLarge))
        f = v.UIFontControlLarge;
    // Title fonts exist for text sizes 0 and 2 only; at size 1 the control font chosen above
    // stays. Size 0 takes 15, or 30 with the large menu, and size 2 takes 20 or 40.
    if (Role == 2 && v.StartupPresentationPhase == 1 && v.StartupTitleMenuOpen &&
        v.UIFontTextSize != 1) {
        const size_t i = v.UIFontTextSize == 0 ? 0 : 1;
        const int title = g.UIController.Created && g.UIController.MenuSize == 2
                              ? v.UIFontTitleControlLarge[i]
                              : v.UIFontTitleControl[i];
        if (fontLive(d, title)) f = title;
    }
    return f;
}

void scr_UIFont(const Game& g, Drawing& d, int Role) {
    d.setFont(uiFontForRole(g, d, Role));
}
