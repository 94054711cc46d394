// The screen table: one row per screen, from which the layout pass picks the screen that builds
// its buttons, the GUI frame picks the one main panel it draws, and the input chain learns which
// screen's layer takes the frame. Adding a screen is its own files and one row here.
#pragma once
#include <span>
#include <string_view>

struct Game;
struct GuiFrame;

struct ScreenRow {
    std::string_view name;
    // The one condition the layout, the drawing and the input layer all ask; the first row that
    // shows is the screen (the last row always shows).
    bool (*shows)(const Game& g);
    // Builds the screen's buttons; null for a screen that has none.
    void (*layout)(Game& g);
    // Draws its main panel; null for a screen the reader panel draws later in the frame.
    void (*draw)(const GuiFrame& f);
    // The input layer that takes the frame while the screen shows; "" when its buttons and keys
    // reach it through the map and keyboard half of the step.
    std::string_view inputLayer;
    // The reader panel kinds that belong to this screen (opened from it, closed with it).
    std::span<const int> readerKinds;
};

std::span<const ScreenRow> screenTable();
// The screen that shows: the first row whose condition holds.
const ScreenRow& screenPick(const Game& g);
// Whether the named row shows; false for a name that is no row.
bool screenShows(const Game& g, std::string_view name);
// Draws the picked screen's main panel and returns its name.
std::string_view screenDraw(const GuiFrame& f);

// The text prompt is open: the one place every screen asks.
bool textPromptShows(const Game& g);
