// What the reader's frame hands to the two kinds that have rules of their own (the shipyard
// and the purchase drawer), kept apart so the frame does not depend on their rules.
#pragma once

struct Game;
struct GuiFrame;

struct ReaderKindSlots {
    // Kind 11: the frame's input, always consumed.
    bool (*shipyardInput)(Game& g) = nullptr;
    // Kind 11: the shipyard's own screen, drawn in place of the panel.
    void (*shipyardDraw)(const GuiFrame& f) = nullptr;
    // Kind 5: sets ReaderEraLabel and ReaderEraCommand on every geometry pass of the drawer.
    void (*purchaseEraButton)(Game& g) = nullptr;
    // Kind 11 left because the purchase menu closed under it: the shipyard lets go of its art.
    void (*shipyardRelease)(Game& g) = nullptr;
};

// The program's table.
const ReaderKindSlots& readerKindSlots();
