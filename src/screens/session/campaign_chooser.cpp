/*
 * Builds, places and draws the screen on which a campaign is picked, with a star map preview in
 * the map area. The layout step adds the buttons and a hit row per campaign in view, the placement
 * step sizes the top controls, and drawing paints heading, preview and rows. Layout and drawing
 * take their rows from the same range, so they list the same campaigns. The data comes from the
 * server controller's parallel arrays, cut to lengths that hold. The preview is kept as an
 * offscreen surface between frames, and a separate step frees it once the chooser is off screen.
 */
#include "screens/session/campaign_chooser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "text/text.h"
#include "ui/faction_paint.h"
#include "ui/plates.h"
#include "ui/ui_art.h"
#include "ui/ui_controller.h"
#include "ui/ui_fonts.h"

namespace {

// Offsets down from the panel's top edge. The row step is 4 more than the row height, which is the
// gap between two rows.
constexpr double kControlsY = 96;
constexpr double kRowsY = 186;
constexpr double kRowStep = 82;
constexpr double kRowHeight = 78;
constexpr double kEmblemScale = 0.1875;
// The emblem art is 256 units square.
constexpr double kEmblemSize = 256 * kEmblemScale;
constexpr double kDotRadius = 2;
constexpr double kRouteWidth = 1;

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kOutline{0x91, 0x99, 0x9D};
constexpr Rgb kRoute{0x3D, 0x53, 0x63};
constexpr Rgb kChosen{0xB4, 0xEE, 0xF2};
constexpr Rgb kHover{0xDE, 0xEE, 0xF0};
constexpr Rgb kRowText{0xCD, 0xDB, 0xE2};

// The rows that exist: the count kept within every row array, so a stale count never reads
// past them.
int campaignCount(const obj_ServerController& s) {
    // An index below the shortest length is valid in all seven arrays, which is why the row code
    // indexes them without checks. An array newly read per row must join this list. A count of 12
    // with a shortest array of 10 gives 10, and a negative count gives 0.
    const size_t rows =
        std::min({s.CampaignChoiceNameAR.size(), s.CampaignChoiceTurnAR.size(),
                  s.CampaignChoiceSubmittedAR.size(), s.CampaignChoicePlayerCountAR.size(),
                  s.CampaignChoiceRaceAR.size(), s.CampaignChoiceEmblemFrameAR.size(),
                  s.CampaignChoiceHomeAR.size()});
    return std::clamp(s.CampaignChoiceCount, 0, static_cast<int>(rows));
}

// The shown list indices: from the scroll on, at most a page, none past the last campaign.
std::pair<int, int> shownRange(const obj_ServerController& s) {
    const int first = std::max(0, s.CampaignChoiceScroll);
    const int last = std::min(campaignCount(s), first + std::max(0, s.CampaignRowsPerPage));
    // Keeps the range empty instead of reversed when the scroll lies past the end. With 7
    // campaigns and 4 to a page, scroll 5 gives {5, 7} and scroll 9 gives {9, 9}.
    return {first, std::max(first, last)};
}

void heading(const GuiFrame& f) {
    const PanelText t{f};
    const int purpose = f.g.ServerController.CampaignSelectPurpose;
    std::string_view head = "SELECT CAMPAIGN";
    std::string_view line = "Choose a campaign and its latest complete turn.";
    if (purpose == 1) {
        head = "SELECT OFFLINE CAMPAIGN";
        line = "Open a locally cached player-filtered state.";
    } else if (purpose == 2 || purpose == 4) {
        head = "SELECT CAMPAIGN TO JOIN";
        line = "Choose the local campaign file used to verify your saved seat.";
    }
    t.heading(scr_Text(f.g, head));
    t.line(kPanelFirstLineY, scr_Text(f.g, line), 0);
}

// Guards every star index before a place is read, since link ends come from data and may be
// negative or too large. The owner array is not covered, so its reader checks that length itself.
bool known(const obj_ServerController& s, int star) {
    const size_t i = static_cast<size_t>(star);
    return star >= 0 && star < s.CampaignPreviewStarCount && i < s.CampaignPreviewKnownAR.size() &&
           i < s.CampaignPreviewXAR.size() && i < s.CampaignPreviewYAR.size() &&
           s.CampaignPreviewKnownAR[i];
}

// A route as a quad one unit wide; a route of no length, or off any finite place, adds
// nothing.
void previewRoute(std::vector<Vertex>& out, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::hypot(dx, dy);
    // Written as a negated test so that a NaN length is turned away too; `len <= 0` would let it
    // through to the division.
    if (!(len > 0) || !std::isfinite(len)) return;
    // The route's normal, scaled to half its width. From (0, 0) to (10, 0) this gives ny = 0.5, so
    // the quad reaches from y = -0.5 to y = 0.5.
    const double nx = -dy / len * kRouteWidth / 2, ny = dx / len * kRouteWidth / 2;
    const Vertex q[4] = {{x1 + nx, y1 + ny, kRoute, 1},
                         {x2 + nx, y2 + ny, kRoute, 1},
                         {x2 - nx, y2 - ny, kRoute, 1},
                         {x1 - nx, y1 - ny, kRoute, 1}};
    // Two triangles sharing the diagonal q0 to q2: six vertices, the amount TriangleBatch::room
    // makes space for.
    out.insert(out.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

// A star as a filled diamond of the dot radius.
void previewDot(std::vector<Vertex>& out, double x, double y, Rgb c) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const double r = kDotRadius;
    const Vertex q[4] = {{x - r, y, c, 1}, {x, y - r, c, 1}, {x + r, y, c, 1}, {x, y + r, c, 1}};
    out.insert(out.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

// Triangles handed to the drawing a batch at a time: one call for any galaxy the chooser
// usually shows, and a bounded list (never a call per route) for the largest.
class TriangleBatch {
  public:
    explicit TriangleBatch(Drawing& d) : d_(d) {}
    // Sends the remainder when the batch leaves scope, so the drawing's target must not change
    // before then.
    ~TriangleBatch() { flush(); }
    // Hands out the list with space for one more shape. A caller may add at most six vertices per
    // call, or the list can outgrow its bound.
    std::vector<Vertex>& room() {
        if (v_.size() + 6 > kBatchVertices) flush();
        return v_;
    }
    void flush() {
        if (!v_.empty()) d_.drawVertices(v_, BlendMode::Normal);
        v_.clear();
    }

  private:
    // A multiple of six, so a full batch ends on a whole shape: 20000 routes or dots.
    static constexpr size_t kBatchVertices = 6 * 20000;
    Drawing& d_;
    std::vector<Vertex> v_;
};

// The routes, then the known stars over them, in the box, every place moved by (dx, dy).
void previewShapes(const GuiFrame& f, double left, double top, double right, double bottom,
                   double dx, double dy) {
    const obj_ServerController& s = f.g.ServerController;
    // A span of at least 1 keeps the scale finite when there is one star, or when all stars lie on
    // a line.
    const double spanX = std::max(1.0, s.CampaignPreviewMaxX - s.CampaignPreviewMinX);
    const double spanY = std::max(1.0, s.CampaignPreviewMaxY - s.CampaignPreviewMinY);
    // One scale for both axes keeps the galaxy's proportions, and the 20 leaves a margin of 10 on
    // each side. A 1000 by 400 galaxy in a 420 by 220 box gets min(0.4, 0.5) = 0.4.
    const double scale = std::min((right - left - 20) / spanX, (bottom - top - 20) / spanY);
    // Centres the scaled galaxy in the box. In the 420 by 220 example with its corner at (0, 0),
    // the map is 400 by 160 and starts at (10, 30).
    const double offX = (left + right - spanX * scale) / 2 + dx;
    const double offY = (top + bottom - spanY * scale) / 2 + dy;
    auto px = [&](int i) {
        return offX + (s.CampaignPreviewXAR[size_t(i)] - s.CampaignPreviewMinX) * scale;
    };
    auto py = [&](int i) {
        return offY + (s.CampaignPreviewYAR[size_t(i)] - s.CampaignPreviewMinY) * scale;
    };
    const size_t links =
        std::min({static_cast<size_t>(std::max(0, s.CampaignPreviewLinkCount)),
                  s.CampaignPreviewLinkAAR.size(), s.CampaignPreviewLinkBAR.size()});
    const int stars = std::max(0, s.CampaignPreviewStarCount);
    f.d.setAlpha(1);
    TriangleBatch batch(f.d);
    for (size_t k = 0; k < links; ++k) {
        const int a = s.CampaignPreviewLinkAAR[k], b = s.CampaignPreviewLinkBAR[k];
        // A route shows only when both its ends are known stars.
        if (!known(s, a) || !known(s, b)) continue;
        previewRoute(batch.room(), px(a), py(a), px(b), py(b));
    }
    for (int i = 0; i < stars; ++i) {
        if (!known(s, i)) continue;
        const int owner =
            size_t(i) < s.CampaignPreviewOwnerAR.size() ? s.CampaignPreviewOwnerAR[size_t(i)] : 0;
        previewDot(batch.room(), px(i), py(i), scr_PlayerColor(f.g, static_cast<double>(owner)));
    }
}

// What a kept drawing of the preview depends on besides the preview's own revision.
std::string previewKey(const GuiFrame& f, double width, double height) {
    // Star places, owners and links are not in the key, so whatever changes them must also change
    // the revision, or the old picture stays. The box's position is left out because the surface
    // is drawn relative to its corner and can be reused after a move.
    const obj_ServerController& s = f.g.ServerController;
    // Room for the longest key: 20 digits, two ints of 11 characters, seven doubles of 24 and nine
    // spaces make 219. The 17 digits tell any two different doubles apart.
    char key[256];
    std::snprintf(key, sizeof key, "%llu %d %d %.17g %.17g %.17g %.17g %.17g %.17g %.17g",
                  static_cast<unsigned long long>(s.CampaignPreviewRevision),
                  s.CampaignPreviewStarCount, s.CampaignPreviewLinkCount, s.CampaignPreviewMinX,
                  s.CampaignPreviewMinY, s.CampaignPreviewMaxX, s.CampaignPreviewMaxY, width,
                  height, f.d.guiScale());
    return key;
}

// Shows the preview from a surface kept while nothing it shows changes, drawing it (black box
// and all, so the copy is opaque) into a new one first when needed: the software renderer pays
// for every pixel a long thin triangle's box covers, and copies an opaque surface fastest.
// False when no surface can be had; the caller then draws the preview straight away.
bool keptPreview(const GuiFrame& f, double left, double top, double right, double bottom) {
    Drawing& d = f.d;
    PlateSlots& kept = f.plates;
    const std::string key = previewKey(f, right - left, bottom - top);
    if (kept.PreviewSurface < 0 || kept.PreviewSurfaceKey != key) {
        // Releasing first means one surface at most is held, and leaves the slot empty if a step
        // below fails, so the next frame tries again.
        campaignChooserPreviewRelease(d, kept);
        // Rounded up so that a fractional box keeps its last column and row: a width of 300.4
        // needs 301.
        const int w = static_cast<int>(std::ceil(right - left));
        const int h = static_cast<int>(std::ceil(bottom - top));
        const int surface = d.createSurface(w, h);
        if (surface < 0) return false;
        if (!d.setTarget(surface)) {
            // The slot does not own the surface yet, so it has to be freed here or it would leak.
            d.freeSurface(surface);
            return false;
        }
        d.setAlpha(1);
        d.setColour(kBlack);
        d.fillRect(0, 0, w, h);
        // The shift by (-left, -top) brings the box's corner to the surface's (0, 0). The batch
        // inside has flushed by the time this returns, so the target can be switched back next.
        previewShapes(f, left, top, right, bottom, -left, -top);
        d.setTarget(-1);
        kept.PreviewSurface = surface;
        kept.PreviewSurfaceKey = key;
    }
    d.drawSurface(kept.PreviewSurface, left, top, 1);
    return true;
}

void preview(const GuiFrame& f) {
    const obj_ServerController& s = f.g.ServerController;
    if (!s.CampaignPreviewAllowed) return;
    const double left = 8, top = f.v.MapTop + 8;
    const double right = f.v.MapWidth - 8, bottom = f.v.MapTop + f.v.MapHeight - 8;
    // A map area of 16 units or less either way leaves no box inside the margins.
    if (right <= left || bottom <= top) return;
    Drawing& d = f.d;
    d.setAlpha(1);
    auto outline = [&] {
        d.setColour(kOutline);
        d.outlineRect(left, top, right, bottom);
    };
    // The outline is drawn after the copy because the opaque surface would cover it.
    if (s.CampaignPreviewReady && keptPreview(f, left, top, right, bottom)) {
        outline();
        return;
    }
    d.setColour(kBlack);
    d.fillRect(left, top, right, bottom);
    outline();
    if (!s.CampaignPreviewReady) {
        scr_UIFont(f.g, d, 0);
        d.setColour(kWhite);
        d.setAlign(HAlign::Left, VAlign::Top);
        scr_DrawTextFitLine(d, left + 8, top + 8,
                            scr_Text(f.g, "Map preview unavailable for this checkpoint."),
                            right - left - 16);
        return;
    }
    // Reached when the preview is ready but no surface could be had: the same shapes go straight
    // to the screen, unshifted.
    previewShapes(f, left, top, right, bottom, 0, 0);
}

// Left and top edges count as inside, right and bottom as outside.
bool pointerOver(const GuiFrame& f, const CampaignRowBox& b) {
    const double x = f.g.InputController.PointerX, y = f.g.InputController.PointerY;
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// Paints one row: `r` is its place on the panel, `i` its index in the campaign list, which must be
// below campaignCount.
void row(const GuiFrame& f, int r, int i) {
    const obj_ServerController& s = f.g.ServerController;
    Drawing& d = f.d;
    const CampaignRowBox b = campaignChooserRowBox(f.v.PanelX, f.v.PanelY, f.v.PanelWidth, r);
    const bool chosen = i == s.CampaignChoiceIndex;
    // The chosen tint wins over the hover tint.
    const Rgb tint = chosen ? kChosen : pointerOver(f, b) ? kHover : kWhite;
    // A faint black copy, 2 right and 3 down, serves as the shadow and so has to come before the
    // row itself.
    scr_DrawButtonSkin(f.g, d, b.left + 2, b.top + 3, b.right + 2, b.bottom + 3, kBlack, 0.35);
    const bool skin = scr_DrawButtonSkin(f.g, d, b.left, b.top, b.right, b.bottom, tint, 1);
    // Without a skin the row still gets a plain box, so its text stays readable.
    if (!skin) {
        d.setAlpha(1);
        d.setColour(kBlack);
        d.fillRect(b.left, b.top, b.right, b.bottom);
        d.setColour(kOutline);
        d.outlineRect(b.left, b.top, b.right, b.bottom);
    }
    double inset = 12;
    const int frame = s.CampaignChoiceEmblemFrameAR[size_t(i)];
    // A negative frame means no emblem. Otherwise the frame goes at the left and the one after it
    // at the right, 32 in from each edge (8 plus half of 48), and the text inset grows from 12 to
    // 64.
    if (frame >= 0) {
        const int strip = uiArtSprite(f.g, "spr_RaceMenuEmblems");
        const double middle = (b.top + b.bottom) / 2;
        const double e = 8 + kEmblemSize / 2;
        d.drawSprite(strip, frame, b.left + e, middle, kEmblemScale, kEmblemScale, 0, kWhite, 1);
        d.drawSprite(strip, frame + 1, b.right - e, middle, kEmblemScale, kEmblemScale, 0, kWhite,
                     1);
        inset = 16 + kEmblemSize;
    }
    scr_UIFont(f.g, d, 0);
    d.setAlpha(1);
    d.setAlign(HAlign::Left, VAlign::Top);
    d.setColour(chosen ? kWhite : kRowText);
    const double w = std::max(1.0, b.right - b.left - 2 * inset);
    scr_DrawTextFitLine(d, b.left + inset, b.top + 12, campaignChooserRowTitle(f.g, i), w);
    scr_DrawTextFitLine(d, b.left + inset, b.top + 42, campaignChooserRowDetail(f.g, i), w);
}

}  // namespace

// With the panel's top at 0, row 2 runs from 186 + 2 * 82 = 350 to 428.
CampaignRowBox campaignChooserRowBox(double panelX, double panelY, double panelWidth, int r) {
    const double top = panelY + kRowsY + r * kRowStep;
    return {panelX + 10, top, panelX + panelWidth - 10, top + kRowHeight};
}

// `i` is not checked here and must come from the shown range. The submitted mark appears only when
// the purpose is above 0.
std::string campaignChooserRowTitle(const Game& g, int i) {
    const obj_ServerController& s = g.ServerController;
    const size_t k = static_cast<size_t>(i);
    const std::string submitted = s.CampaignSelectPurpose > 0 && s.CampaignChoiceSubmittedAR[k]
                                      ? std::string(scr_Text(g, " / SUBMITTED"))
                                      : std::string();
    return scr_TextFormat(g, "{0} / Turn {1}{2}", s.CampaignChoiceNameAR[k],
                          s.CampaignChoiceTurnAR[k], submitted);
}

std::string campaignChooserRowDetail(const Game& g, int i) {
    const obj_ServerController& s = g.ServerController;
    const size_t k = static_cast<size_t>(i);
    return scr_TextFormat(g, "Players {0} / Race: {1} / Home: {2}",
                          s.CampaignChoicePlayerCountAR[k], s.CampaignChoiceRaceAR[k],
                          s.CampaignChoiceHomeAR[k]);
}

void campaignChooserLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    const char* commands[] = {"CampaignPrevious", "CampaignNext", "CampaignLoad", "CampaignCancel"};
    const char* labels[] = {"Previous [Up]", "Next [Down]", "Load [Enter]", "Cancel [Esc]"};
    // The boxes are zero at this point; campaignChooserPlacement finds Previous and Next by
    // command and sets theirs.
    for (int k = 0; k < 4; ++k)
        uiButtonAdd(ui, commands[k], std::string(scr_Text(g, labels[k])), 0, 0, 0, 0);
    const auto [first, last] = shownRange(g.ServerController);
    // The button carries the list index, not the place on the panel, so a click names its campaign
    // whatever the scroll. The label is empty because row() draws the text.
    for (int i = first; i < last; ++i) uiButtonAdd(ui, "CampaignSelectRow", "", i, 0, 0, 0);
}

// Resetting the handle keeps a second call from freeing the surface twice, and clearing the key
// forces a redraw.
void campaignChooserPreviewRelease(Drawing& d, PlateSlots& kept) {
    if (kept.PreviewSurface >= 0) d.freeSurface(kept.PreviewSurface);
    kept.PreviewSurface = -1;
    kept.PreviewSurfaceKey.clear();
}

void campaignChooserPreviewStep(Game& g) {
    obj_UIController& ui = g.UIController;
    if (ui.LayoutScreen != "CampaignChooser" || !g.ServerController.CampaignPreviewAllowed) {
        // With no drawing at hand the handle is kept, so a later pass can still free the surface.
        if (Drawing* d = g.platform.drawing(); d != nullptr) campaignChooserPreviewRelease(*d, ui);
    }
}

void campaignChooserPlacement(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.ButtonHeight = kRowHeight;
    // Load and Cancel take the confirm and back corners, so Previous and Next share the row:
    // a quarter of a side panel shrank their labels to 8 pixels.
    const double width = (ui.PanelWidth - 30) / 2;
    int k = 0;
    // Matches by command, since other buttons share these arrays. In a panel 330 wide each control
    // is 150 wide, at 10 and 170 from the panel's left edge.
    for (size_t i = 0; i < ui.ButtonCommandAR.size() && k < 2; ++i) {
        const std::string& command = ui.ButtonCommandAR[i];
        if (command != "CampaignPrevious" && command != "CampaignNext") continue;
        ui.ButtonXAR[i] = ui.PanelX + 10 + k * (width + 10);
        ui.ButtonYAR[i] = ui.PanelY + kControlsY;
        ui.ButtonWidthAR[i] = width;
        ++k;
    }
}

void campaignChooserDraw(const GuiFrame& f) {
    heading(f);
    preview(f);
    const auto [first, last] = shownRange(f.g.ServerController);
    // The list index less the first shown one gives the place: at scroll 5, campaign 5 is drawn in
    // place 0.
    for (int i = first; i < last; ++i) row(f, i - first, i);
}
