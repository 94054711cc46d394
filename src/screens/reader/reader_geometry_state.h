// The reader panel's geometry record of obj_UIController and its text measurement cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/kept_layer.h"

class Drawing;

// Wrapped texts by font, width and text. The reader lays out and draws every row every frame,
// and most rows do not change between frames, so their wrapping is kept.
struct ReaderTextCache {
    struct Entry {
        std::string wrapped;  // "\n" between lines
        int lines = 1;
    };
    const Drawing* drawing = nullptr;
    int textSize = -1;
    std::unordered_map<std::string, Entry> entries;
    std::unordered_map<int, double> lineHeights;
};

// What the scroll surface was last drawn with, so that rows unchanged since are not drawn again.
struct ReaderSurfaceKept {
    bool valid = false;
    int surface = -1;
    const Drawing* drawing = nullptr;
    double scale = 0;
    uint64_t losses = 0;  // the drawing's count of discarded surfaces then
    KeptCalls calls;
};

struct ReaderGeometry {
    // The quick Menu and Inventory buttons (both QuickMenuWidth by QuickMenuHeight).
    double QuickMenuX = 0, QuickMenuY = 0, QuickMenuWidth = 120, QuickMenuHeight = 26;
    double QuickInventoryX = 0, QuickInventoryY = 0;

    // The panel and its scrolled body.
    double ReaderLeft = 0, ReaderTop = 0, ReaderWidth = 0, ReaderHeight = 0;
    double ReaderBodyX = 0, ReaderBodyY = 0, ReaderBodyWidth = 0, ReaderBodyHeight = 0;
    double ReaderCloseX = 0, ReaderCloseY = 0, ReaderCloseWidth = 0, ReaderCloseHeight = 0;
    double ReaderTabsY = 0, ReaderTabsHeight = 0;
    double ReaderMergeY = 0, ReaderGroupY = 0;
    // The complete order log's "Watch round [W]" at ReaderMergeY, as high as the tab strip.
    double ReaderWatchX = 0, ReaderWatchWidth = 0;
    double ReaderPageY = 0, ReaderPageWidth = 0, ReaderPageHeight = 0;
    double ReaderMenuY = 0, ReaderMenuStep = 0, ReaderMenuHeight = 0;
    double ReaderConfirmX = 0, ReaderConfirmY = 0, ReaderConfirmWidth = 0, ReaderConfirmHeight = 0;
    // The purchase drawer's controls; the quantity and add buttons relative to the body.
    double ReaderEraX = 0, ReaderEraY = 0, ReaderEraWidth = 0, ReaderEraHeight = 0;
    double ReaderPaymentX = 0, ReaderPaymentY = 0, ReaderPaymentWidth = 0;
    double ReaderPurchaseControlWidth = 0, ReaderPurchaseControlHeight = 0;
    double ReaderPurchaseAddX = 0, ReaderPurchaseAddWidth = 0;
    double ReaderPurchaseItemHeight = 0;
    // The current orders report's instruction strip.
    std::string ReaderInstructionsText;
    double ReaderInstructionsX = 0, ReaderInstructionsY = 0, ReaderInstructionsWidth = 0;
    double ReaderInstructionsHeight = 0, ReaderInstructionsLineSpacing = 0;
    // Per row: the wrapped text's height (the room a route table starts under), and for a
    // purchase ship row its four quantity buttons' left edges and its control strip's top.
    std::vector<double> ReaderRowTextHeightAR;
    std::vector<std::vector<double>> ReaderPurchaseControlXAR;
    std::vector<double> ReaderPurchaseControlYAR;

    // What the reader's layout found for the drawing, which cannot ask it itself: the scroll
    // surface's size, whether the reviewed combat has a replay (-1: no combat row under
    // review) and whether device pairing can be issued.
    int ReaderSurfaceWidth = 0, ReaderSurfaceHeight = 0;
    int ReaderWatchCombat = -1;
    bool ReaderPairCanIssue = false;

    // Drawing measures the same texts as the geometry pass, through the same cache.
    mutable ReaderTextCache ReaderTexts;
    mutable ReaderSurfaceKept ReaderSurfaceDrawn;
};
