/*
 * Draws two progress views, a whole-screen one for a galaxy start-up and a small one inside a
 * caller's rectangle. Each call takes a fresh progress snapshot, draws its texts, then lays a fill
 * over a track. Without a measure both show a block a quarter of the track wide, whose place comes
 * from the shared clock-driven slide, so no animation state is kept between frames.
 */
#include "ui/progress_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game.h"
#include "host/galaxy_startup.h"
#include "net/network_transport.h"
#include "text/text.h"
#include "ui/plates.h"
#include "ui/ui_fonts.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kTrack{0x1E, 0x31, 0x41};
constexpr Rgb kFill{0x44, 0xBE, 0xDE};

// The sliding block's position when there is no measure: 0..1 and back every ~2.5 s.
double slide(const Game& g) {
    return 0.5 + 0.5 * std::sin(static_cast<double>(g.platform.clock().runMs()) / 400);
}

// Words moved to new lines so that no line is wider than the span (a single long word stays).
}  // namespace

bool scr_GalaxyStartupDraw(const Game& g, Drawing& dr) {
    const GalaxyStartupProgress pr = galaxyStartupProgress(g);
    if (!pr.visible) return false;
    Drawing* d = &dr;
    const double w = g.UIController.GUIWidth, h = g.UIController.GUIHeight;
    // At most 620 units wide with at least 24 free on each side: a GUI 1280 wide gives left 330,
    // one 600 wide gives a span of 552 and left 24.
    const double span = std::min(620.0, w - 48);
    const double left = (w - span) / 2, top = 0.44 * h;
    d->setAlpha(1);
    d->setColour({0x05, 0x0B, 0x14});
    d->fillRect(0, 0, w, h);

    d->setColour(kWhite);
    d->setAlign(HAlign::Center, VAlign::Middle);
    scr_UIFont(g, *d, 3);
    d->drawText(w / 2, top - 72, scr_Text(g, "Starting galaxy"));
    scr_UIFont(g, *d, 1);
    d->drawText(w / 2, top - 24, pr.label);
    if (pr.total > 0)
        d->drawText(w / 2, top + 18,
                    scr_TextFormat(g, "{0} of {1}", std::min(pr.done, pr.total), pr.total));

    d->setColour(kTrack);
    d->fillRect(left, top + 52, left + span, top + 64);
    d->setColour(kFill);
    if (pr.total > 0) {
        d->fillRect(left, top + 52, left + span * std::clamp(pr.fraction, 0.0, 1.0), top + 64);
    } else {
        // The block's left edge travels over three quarters of the track, so its right edge ends
        // exactly at the track's end: s = 0 covers 0 to 0.25 of the span, s = 1 covers 0.75 to 1.
        const double s = slide(g);
        d->fillRect(left + s * 0.75 * span, top + 52, left + (0.75 * s + 0.25) * span, top + 64);
    }

    d->setColour(kWhite);
    scr_UIFont(g, *d, 0);
    d->drawText(w / 2, top + 104, scr_TextFormat(g, "Elapsed: {0} seconds", pr.elapsedSeconds));
    d->drawText(w / 2, top + 134,
                uiWrapText(*d, scr_Text(g, "Please wait while your galaxy is prepared."), span));
    // Alignment is state of the drawing object, so it goes back to left and top for whatever draws
    // next.
    d->setAlign(HAlign::Left, VAlign::Top);
    return true;
}

void scr_NetworkResumeDraw(const Game& g, Drawing& dr, double left, double top, double right,
                           double bottom) {
    Drawing* d = &dr;
    const NetworkResumeProgress pr = scr_NetworkResumeProgress(g);
    // A tenth of the width in narrow rectangles, 12 at most: 80 wide gives 8, 200 wide gives 12.
    const double inset = std::min(12.0, (right - left) * 0.1);
    const double barLeft = left + inset;
    const double span = std::max(0.0, right - inset - barLeft);
    const double barTop = bottom - 8, barBottom = bottom - 4;

    scr_UIFont(g, *d, 0);
    d->setColour(kWhite);
    // The floor of 1 on both sizes keeps the divisions for the scale defined when the label is
    // empty.
    const double lw = std::max(1.0, d->textWidth(pr.label));
    const double lh = std::max(1.0, d->textHeight(pr.label));
    // The label starts 2 below the top and may end no lower than 3 above the bar.
    const double r = std::max(1.0, barTop - top - 5);
    // The tighter of width and height decides, and 1 caps it so short labels are not enlarged: a
    // label 300 wide in a span of 176 is drawn at about 0.59.
    const double k = std::min({1.0, span / lw, r / lh});
    d->setAlign(HAlign::Left, VAlign::Top);
    d->drawText((left + right) / 2 - lw * k / 2, top + 2, pr.label, k, k);

    d->setColour(kTrack);
    d->fillRect(barLeft, barTop, barLeft + span, barBottom);
    d->setColour(kFill);
    // A negative fraction means there is no measure; zero is a real value and draws an empty bar.
    if (pr.fraction >= 0) {
        d->fillRect(barLeft, barTop, barLeft + span * std::min(1.0, pr.fraction), barBottom);
    } else {
        const double bl = barLeft + slide(g) * span * 0.75;
        d->fillRect(bl, barTop, bl + span * 0.25, barBottom);
    }
    d->setColour(kWhite);
    scr_UIFont(g, *d, 1);
}
