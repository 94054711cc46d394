/*
 * Draws the footer for the displayed star, and a narrow plate at the right edge of the window.
 * Without a valid star the footer shows hints. Otherwise it prints a heading, an owner and income
 * line, and then either an inventory grid or a notice, which the side panel follows with routes.
 * Entries are counted first, because the grid's columns depend on the count, and then placed one
 * by one. The row limits used for counting also bound the table reads made while placing.
 */
#include "screens/ingame/footer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/purchase_draft.h"
#include "game.h"
#include "screens/gui_frame.h"
#include "sim/world_state.h"
#include "text/text.h"
#include "ui/faction_paint.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNoInventory{0x96, 0xA0, 0xAF};
constexpr Rgb kHeading{0x4D, 0xC6, 0xDC};
constexpr Rgb kHint{0xD7, 0xE2, 0xED};
constexpr int kRailSlot = 11;
constexpr double kRailWidth = 64;

// Reads an element, or gives the fallback when the index is out of range, so callers may pass an
// id less 1 even when the id is 0. It returns a copy, which also suits std::vector<bool>, whose
// elements cannot be bound as plain references.
template <typename T>
T at(const std::vector<T>& v, int i, T fallback) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : fallback;
}

std::string ownerText(const Game& g, int s) {
    const obj_ClientController& c = g.ClientController;
    const int owner = at(c.StarOwnerAR, s, 0);
    // A recorded owner is named even without current intel. Only when there is no owner does intel
    // decide between neutral and unknown.
    if (owner > 0) return at(c.PlayerNameAR, owner - 1, std::string());
    if (!at(c.StarIntelAR, s, false)) return std::string(scr_Text(g, "No current intel"));
    return std::string(scr_Text(g, "Neutral"));
}

const char* heading(const obj_ClientController& c) {
    // The open ship menu takes precedence over target picking when both flags are set.
    if (c.MoveShipMenuOpen) return "INSPECTING STAR - choose a ship to use this origin";
    if (c.ChoosingTarget || c.RouteEditSelecting)
        return "INSPECTING STAR - click again to confirm target";
    return "SELECTED STAR";
}

// The ship types that the count, the star table's columns and the code list all cover; shipEntry
// indexes the code list unchecked and relies on this.
int shipRows(const obj_ClientController& c) {
    return std::min({c.ShipTypeCount, c.StarShipCountAR.cols(), int(c.ShipCodeAR.size())});
}

// Every table that structureEntry reads without a check has to take part in this minimum, so a new
// column shown there must be added here too.
int structureRows(const obj_ClientController& c) {
    return std::min({c.StructureTypeCount, c.StarStructureAR.cols(), int(c.StructureCodeAR.size()),
                     int(c.StructureHPBaseAR.size()), int(c.StructureHPEraAR.size()),
                     int(c.StructureDefenseAR.size()), int(c.StructureCARDAR.size())});
}

std::string shipEntry(const GuiFrame& f, int s, int t, int count, double cell) {
    const obj_ClientController& c = f.g.ClientController;
    // Stats are looked up for the owner of the units, which is kept apart from the owner of the
    // star.
    const int owner = at(c.StarUnitOwnerAR, s, 0);
    int stat[5];
    for (int k = 0; k < 5; ++k) stat[k] = scr_ClientShipStat(f.g, owner, t, k);
    const std::string& code = c.ShipCodeAR[size_t(t)];
    std::string text = scr_TextFormat(f.g, "{0} {1}  M{2} H{3} D{4} A{5} C{6}", count, code,
                                      stat[0], stat[1], stat[2], stat[3], stat[4]);
    // Four pixels stay free before the next column; an entry too wide for that drops its stats and
    // keeps count and code.
    if (f.d.textWidth(text) > cell - 4) text = scr_TextFormat(f.g, "{0} {1}", count, code);
    return text;
}

std::string structureEntry(const GuiFrame& f, int s, int k, double cell) {
    const obj_ClientController& c = f.g.ClientController;
    const size_t r = size_t(k);
    const std::string& code = c.StructureCodeAR[r];
    // Hit points appear only on the local player's own stars, since the formula needs an era and
    // the one used is the local player's.
    const bool own = c.LocalPlayerID > 0 && at(c.StarOwnerAR, s, 0) == c.LocalPlayerID;
    std::string text;
    if (own) {
        const int era = at(c.PlayerEraAR, c.LocalPlayerID - 1, 1);
        // Hit points grow with the era: a base of 10 with 5 per era gives 25 in era 3.
        text = scr_TextFormat(f.g, "1 {0}  H{1} D{2} C{3}", code,
                              c.StructureHPBaseAR[r] + c.StructureHPEraAR[r] * era,
                              c.StructureDefenseAR[r], c.StructureCARDAR[r]);
    } else {
        text = scr_TextFormat(f.g, "1 {0}  D{1} C{2}", code, c.StructureDefenseAR[r],
                              c.StructureCARDAR[r]);
    }
    if (f.d.textWidth(text) > cell - 4) text = scr_TextFormat(f.g, "1 {0}", code);
    return text;
}

// The count must equal the number of entries placed below, because the grid is sized from it. Both
// sides use the same row limits and the same tests.
void drawInventory(const GuiFrame& f, int s, int count, Rgb ownerColour) {
    const GuiFrameValues& v = f.v;
    const obj_ClientController& c = f.g.ClientController;
    const double x = v.PanelX + 20, span = v.PanelWidth - 40;
    f.d.setColour(ownerColour);
    scr_DrawTextFitLine(f.d, x, v.FooterY + 40, scr_TextFormat(f.g, "INVENTORY   {0}", count),
                        span);
    const double lineHeight = std::max(12.0, f.d.textHeight("Ag") + 1);
    const bool large = v.MenuSize == 2 && v.MainMapActions;
    const double top = v.FooterY + 58;
    // Large menus with the main map actions keep 88 pixels free at the bottom instead of 18.
    const double bottom = v.GUIHeight - (large ? 88 : 18);
    const FooterInventoryGrid grid =
        footerInventoryGrid(count, top, bottom, lineHeight, v.PanelWidth, large);
    f.d.setColour(kWhite);
    if (grid.hintOnly) {
        scr_DrawTextFitLine(f.d, x, top, scr_Text(f.g, "Inventory [I]"), span);
        return;
    }
    int n = 0;
    auto place = [&](const std::string& text) {
        // Entries run down a column before starting the next: with 3 rows per column, entry 4
        // lands in column 1, row 1, counting from 0.
        const int column = n / grid.rowsPerColumn, row = n % grid.rowsPerColumn;
        f.d.drawText(x + column * grid.cellWidth, top + row * lineHeight, text);
        ++n;
    };
    for (int t = 0; t < shipRows(c); ++t)
        if (c.StarShipCountAR.get(s, t, 0) > 0)
            place(shipEntry(f, s, t, c.StarShipCountAR.get(s, t, 0), grid.cellWidth));
    for (int k = 0; k < structureRows(c); ++k)
        if (c.StarStructureAR.get(s, k, false)) place(structureEntry(f, s, k, grid.cellWidth));
}

void drawRoutes(const GuiFrame& f, int s) {
    const obj_ClientController& c = f.g.ClientController;
    std::string text(scr_Text(f.g, "Routes:"));
    const int routes = at(c.ConnectionCountAR, s, 0);
    if (s >= 0 && size_t(s) < c.ConnectionAR.size()) {
        const std::vector<int>& list = c.ConnectionAR[size_t(s)];
        // The loop stops at the recorded count or the end of the list, whichever comes first, and
        // a star index without an id entry is formatted as 0.
        for (int k = 0; k < routes && size_t(k) < list.size(); ++k)
            text += " " + scr_FormatStarLocation(double(at(c.StarIDAR, list[size_t(k)], 0)));
    }
    const std::string wrapped = uiWrapText(f.d, text, f.v.PanelWidth - 40);
    double y = f.v.FooterY + 62;
    // Draws one piece per line break. When no break is left, the end is clamped to the text's
    // size, and the next start passes it and ends the loop.
    for (size_t from = 0; from <= wrapped.size();) {
        const size_t to = std::min(wrapped.find('\n', from), wrapped.size());
        f.d.drawText(f.v.PanelX + 20, y, std::string_view(wrapped).substr(from, to - from));
        y += 16;
        from = to + 1;
    }
}

}  // namespace

// Divides with rounding up, first for columns and then for rows, so the columns fill evenly. Ten
// entries in 72 pixels at a line height of 16 have 4 rows available, which takes 3 columns of up
// to 4 rows; a panel 340 wide makes each cell 100 wide.
FooterInventoryGrid footerInventoryGrid(int count, double top, double bottom, double lineHeight,
                                        double panelWidth, bool largeMainMapActions) {
    FooterInventoryGrid grid;
    // At least one row remains even when the bottom lies above the top, which also keeps the next
    // division from dividing by zero.
    grid.rowsAvailable = std::max(1, int(std::floor((bottom - top) / lineHeight)));
    grid.columns = std::max(1, (count + grid.rowsAvailable - 1) / grid.rowsAvailable);
    grid.rowsPerColumn = std::max(1, (count + grid.columns - 1) / grid.columns);
    grid.cellWidth = (panelWidth - 40) / grid.columns;
    grid.hintOnly = largeMainMapActions && grid.columns > 3;
    return grid;
}

bool starFooterDraw(const GuiFrame& f) {
    const GuiFrameValues& v = f.v;
    const obj_ClientController& c = f.g.ClientController;
    const double x = v.PanelX + 20, span = v.PanelWidth - 40;
    scr_UIFont(f.g, f.d, 0);
    f.d.setAlign(HAlign::Left, VAlign::Top);
    const int s = v.DisplayedStarIndex;
    // The index is tested as well as the flag, because the star count is read from the client here
    // while the index comes from the frame values.
    if (!v.FooterStarValid || s < 0 || s >= c.StarCount) {
        f.d.setColour(kHeading);
        scr_DrawTextFitLine(f.d, x, v.FooterY, scr_Text(f.g, "SELECTED STAR"), span);
        f.d.setColour(kHint);
        const char* hints[] = {"Click a star to inspect",
                               "Each player has a distinct territory color", "R: reset view"};
        for (int k = 0; k < 3; ++k)
            scr_DrawTextFitLine(f.d, x, v.FooterY + 20 * (k + 1), scr_Text(f.g, hints[k]), span);
        f.d.setColour(kWhite);
        return true;
    }
    const Rgb ownerColour = scr_PlayerColor(f.g, double(at(c.StarOwnerAR, s, 0)));
    f.d.setColour(ownerColour);
    scr_DrawTextFitLine(f.d, x, v.FooterY, scr_Text(f.g, heading(c)), span);
    const std::string star = "Star " + scr_FormatStarLocation(double(v.DisplayedStarID));
    scr_DrawTextFitLine(f.d, x, v.FooterY + 18,
                        scr_TextFormat(f.g, "{0} / {1} / Income {2}", star, ownerText(f.g, s),
                                       at(c.StarIncomeAR, s, 0)),
                        span);
    // Counts entries, not ships: three ships of one type add 1.
    int count = 0;
    for (int t = 0; t < shipRows(c); ++t) count += c.StarShipCountAR.get(s, t, 0) > 0 ? 1 : 0;
    for (int k = 0; k < structureRows(c); ++k) count += c.StarStructureAR.get(s, k, false) ? 1 : 0;
    // Inventory needs current intel, so a star with table entries but no intel still shows the
    // notice.
    if (at(c.StarIntelAR, s, false) && count > 0) {
        drawInventory(f, s, count, ownerColour);
    } else {
        f.d.setColour(kNoInventory);
        scr_DrawTextFitLine(f.d, x, v.FooterY + 40,
                            scr_Text(f.g, "INVENTORY   No visible inventory"), span);
        // Routes start at almost the same height as the inventory grid, so they are drawn only
        // when that grid is not.
        if (v.SidePanel) drawRoutes(f, s);
    }
    f.d.setColour(kWhite);
    return true;
}

bool purchaseRailDraw(const GuiFrame& f) {
    const bool shown = f.v.ReaderKind == 5 && f.v.PurchaseDrawerProgress > 0;
    // The plate slot is reported even when hidden, so this call has to stay ahead of the early
    // return.
    const int variant = scr_UIPlateVariant(f.g, f.plates, kRailSlot, shown);
    if (!shown) return false;
    f.d.setColour(kWhite);
    scr_DrawMenuPlate(f.g, f.d, f.v.GUIWidth - kRailWidth, f.v.MapTop, f.v.GUIWidth, f.v.GUIHeight,
                      variant, false, kPlateTint);
    return true;
}
