// The reader panel's geometry: the quick buttons, the panel metrics of each kind, the rows'
// layout and scroll bounds, the reconciliation with the client's panel flags, and the wrapped
// row texts both the layout and the drawing measure.
#pragma once

#include <string>
#include <string_view>

struct Game;
struct obj_UIController;
class Drawing;

// The quick buttons' rectangles, from the GUI size, the menu size and the side panel.
struct ReaderQuickRects {
    double menuX = 0, menuY = 0, width = 0, height = 0, inventoryX = 0, inventoryY = 0;
};
ReaderQuickRects readerQuickRectsFor(const obj_UIController& ui);
// The lower edge of the quick buttons, which the action plate keeps 8 below.
double readerQuickBottom(const Game& g);
// Writes the quick buttons' rectangles.
void scr_ReaderQuickGeometry(Game& g);

// The panel metrics of the current kind, the drawer's era button, the content and the rows'
// layout; the scroll ends inside 0 .. ReaderMaxScroll.
void scr_ReaderGeometry(Game& g);
// Its two halves around the content: the panel metrics, and the layout of the rows as they
// stand (which also sets the scroll bounds).
void readerPanelMetrics(Game& g);
void readerRowLayout(Game& g);
// The index of the n-th row (from 1) that carries a command, -1 when there are fewer.
int readerCommandRow(const obj_UIController& ui, int n);

// The reconciliation of the kind with the client's purchase menu and turn log. For input,
// true means the frame is consumed and the input stops there; drawing never stops on it.
bool readerReconcile(Game& g, bool forInput);

// Frees the scroll surface, if one is kept.
void readerFreeSurface(Game& g);

// A row text as the reader shows it: "#" breaks lines, each line wrapped to the width in the
// font of the role. Kept by font, width and text.
struct ReaderWrap {
    const std::string* wrapped = nullptr;
    int lines = 1;
};
ReaderWrap readerWrap(const Game& g, Drawing* d, int role, std::string_view text, double width);
// The height of "Mg" in the font of the role (17 without drawing).
double readerLineHeight(const Game& g, Drawing* d, int role);
// max(17, line height + 2) in the role's font.
double readerRowSpacing(const Game& g, Drawing* d, int role);

// True when the point lies in the half-open rectangle.
inline bool readerHit(double x, double y, double left, double top, double width, double height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}
