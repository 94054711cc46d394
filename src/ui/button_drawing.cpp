/*
 * Draws a button whose look follows from its command name, value and label, and from the pointer
 * state held in the game. Colours are picked first, then hover and press adjust them, then shadow,
 * face, emblems and label are painted in that order, so later layers lie on top. The label gets
 * what width the emblems leave and shrinks to fit, never growing past full size. A separate
 * measuring function gives the scale a label needs, which a caller can pass back as the upper
 * limit. Drawing ends with font 1 and full opacity.
 */
#include "ui/button_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game.h"
#include "sim/world_state.h"
#include "ui/plates.h"
#include "ui/progress_drawing.h"
#include "ui/ui_art.h"
#include "ui/ui_fonts.h"

namespace {

// The label colour is for text and the tint goes to the skin; the edge shows only in the flat
// look.
struct ColourClass {
    Rgb edge, label, tint;
};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

bool isAny(std::string_view c, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

bool isDirectoryRow(std::string_view c) {
    return isAny(
        c, {"DirectoryJoinRow", "DirectoryResumeRow", "DirectoryPendingRow", "DirectoryOtherRow"});
}

// These commands get emblems of at most 14 pixels, set closer to the edges, so that they fit on
// narrower buttons.
bool isCompactEmblem(std::string_view c) {
    return isAny(c, {"BeginMove", "BeginCombat", "PurchaseUnit", "ToggleOrders", "ToggleTurnLog",
                     "ZoomIn", "ZoomOut", "ToggleLobbyReady", "DirectoryReady"});
}

// When valid stays false the value named no row: the button then takes the neutral colours and
// shows no emblem.
struct ResumeRow {
    bool valid = false, isNew = false, turnReady = false;
    int raceId = 0;
};

ResumeRow resumeRow(const Game& g, std::string_view command, double value) {
    ResumeRow r;
    const obj_ServerController& s = g.ServerController;
    // The row index arrives as a double, so it must be finite, whole and inside the count before
    // the cast; 2.5 or NaN gives an invalid row.
    if (command != "DirectoryResumeRow" || !std::isfinite(value) || value != std::floor(value) ||
        value < 0 || value >= double(s.DirectoryResumeCount))
        return r;
    const size_t i = static_cast<size_t>(value);
    // The count is kept apart from the three arrays, so each array's own size is checked before it
    // is indexed.
    if (i >= s.DirectoryResumeNewAR.size() || i >= s.DirectoryResumeTurnReadyAR.size() ||
        i >= s.DirectoryResumeRaceIDAR.size())
        return r;
    r.valid = true;
    r.isNew = s.DirectoryResumeNewAR[i];
    r.turnReady = s.DirectoryResumeTurnReadyAR[i];
    r.raceId = s.DirectoryResumeRaceIDAR[i];
    return r;
}

// The first match wins, so the order of the tests matters. A ready command with a value other than
// 0 or 1 falls through to the neutral colours at the end.
ColourClass colourClass(std::string_view c, double value, const ResumeRow& row) {
    if (isAny(c, {"Disabled", "StartBlocked"}))
        return {{0x37, 0x41, 0x4B}, {0x74, 0x7E, 0x88}, {0x87, 0x91, 0x98}};
    if (isAny(c, {"ToggleLobbyReady", "DirectoryReady"})) {
        if (value == 1) return {{0x43, 0x5B, 0x74}, {0x76, 0xE1, 0x8F}, {0xC7, 0xF5, 0xD2}};
        if (value == 0) return {{0x43, 0x5B, 0x74}, {0xF2, 0x70, 0x76}, {0xFA, 0xCB, 0xCF}};
    }
    if (isAny(c, {"SubmitTurn", "UndoSubmission", "StartGame", "TitlePlay", "TitleJoinNewGame",
                  "TitleCreateNewGame", "TitleCreateServerOnly"}))
        return {{0x5F, 0xDC, 0xEB}, kWhite, {0xBE, 0xF2, 0xF8}};
    if (isAny(c,
              {"CancelDraft", "RemoveOrder", "RestartGame", "CloseGame", "ConfirmWithdrawControl"}))
        return {{0xDA, 0x68, 0x76}, kWhite, {0xF8, 0xBE, 0xC6}};
    // A row that is both new and ready shows as new.
    if (row.valid && row.isNew) return {{0xF6, 0xCA, 0x68}, {0xFF, 0xE3, 0xA4}, {0xFA, 0xE5, 0xAE}};
    if (row.valid && row.turnReady)
        return {{0x76, 0xE1, 0x8F}, {0xBC, 0xF4, 0xC7}, {0xC7, 0xF5, 0xD2}};
    return {{0x43, 0x5B, 0x74}, {0xDC, 0xE6, 0xF0}, kWhite};
}

}  // namespace

// Weight 0 gives a and weight 1 gives b. Black mixed with white at 0.12 gives 255 * 0.12 = 30.6,
// rounded to 31 in each channel.
Rgb uiMix(Rgb a, Rgb b, double w) {
    auto ch = [w](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(std::clamp(x + (y - x) * w, 0.0, 255.0)));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

std::string uiButtonLabelShown(std::string_view Command, std::string_view Label) {
    return isAny(Command, {"AccountLoginUsername", "AccountLoginPassword"}) ? std::string(Label)
                                                                            : uiDisplayText(Label);
}

void scr_DrawButton(const Game& g, Drawing& dr, double Left, double Top, double Right,
                    double Bottom, std::string_view Label, std::string_view Command, double Value) {
    uiDrawButtonAtMost(g, dr, Left, Top, Right, Bottom, Label, Command, Value, 1);
}

// Finds the scale at which the label fits inside its margins, at most 1. A label 220 wide and 20
// high on a 200 by 40 button has 176 by 32 to use, so the scale is 0.8. Drawing still applies its
// own fit, so emblems can shrink the label further.
double uiButtonLabelFit(const Game& g, Drawing& d, double width, double height,
                        std::string_view Label, std::string_view Command) {
    // These are drawn in font 0 rather than the font measured below, so no scale is worked out,
    // and the current font is left as it was.
    if (isDirectoryRow(Command) || isAny(Command, {"CampaignSelectRow", "ChooseMoveShip"}))
        return 1;
    const std::string label = uiButtonLabelShown(Command, Label);
    scr_UIFont(g, d, 2);
    const double lw = std::max(1.0, d.textWidth(label));
    const double lh = std::max(1.0, d.textHeight(label));
    const double inset = width < 1.25 * height ? 2 : 12;
    const double k =
        std::min({1.0, std::max(1.0, width - 2 * inset) / lw, std::max(1.0, height - 8) / lh});
    scr_UIFont(g, d, 1);
    return k;
}

void uiDrawButtonAtMost(const Game& g, Drawing& dr, double Left, double Top, double Right,
                        double Bottom, std::string_view Label, std::string_view Command,
                        double Value, double most) {
    Drawing* d = &dr;
    const obj_InputController& in = g.InputController;

    // 1. Typed sign-in fields show their "#" as typed.
    const std::string label = uiButtonLabelShown(Command, Label);
    // 2. Hover and press.
    const bool disabled = Command == "Disabled";
    // While the tutorial is open only its confirm button reacts. The right and bottom edges are
    // excluded, so two buttons that touch are never both hovered.
    const bool hovered =
        !disabled && (!g.UIController.TutorialOpen || Command == "TutorialConfirm") &&
        in.PointerX >= Left && in.PointerX < Right && in.PointerY >= Top && in.PointerY < Bottom;
    const bool pressed = hovered && in.PointerHeld;
    // Moves face, emblems and label one pixel right and down while pressed; the shadow stays put.
    const double p = pressed ? 1 : 0;
    // 3. Font.
    const bool compactFont =
        isDirectoryRow(Command) || isAny(Command, {"CampaignSelectRow", "ChooseMoveShip"});
    // The font must be set before the emblem test below, which measures the label's width.
    scr_UIFont(g, *d, compactFont ? 0 : 2);
    // 4. Colours.
    const ResumeRow row = resumeRow(g, Command, Value);
    ColourClass cc = colourClass(Command, Value, row);
    Rgb fill = kBlack;
    if (hovered) {
        fill = uiMix(fill, kWhite, 0.12);
        cc.edge = uiMix(cc.edge, kWhite, 0.22);
        cc.tint = uiMix(cc.tint, kWhite, 0.35);
    }
    if (pressed) fill = uiMix(fill, kBlack, 0.2);
    // Applied after the hover mix, so this row stays dimmer than the others even under the
    // pointer.
    if (Command == "DirectoryOtherRow") {
        cc.tint = uiMix(cc.tint, kBlack, 0.25);
        fill = uiMix(fill, kBlack, 0.25);
        cc.edge = uiMix(cc.edge, kBlack, 0.25);
    }
    // 5. Shadow, then the skin; the flat look when neither drew.
    d->setAlpha(1);
    bool skin = scr_DrawButtonSkin(g, *d, Left + 2, Top + 3, Right + 2, Bottom + 3, kBlack, 0.35);
    // The call stands before "|| skin" so that the face is drawn even when the shadow already
    // succeeded; the other way round it would be skipped.
    skin = scr_DrawButtonSkin(g, *d, Left + p, Top + p, Right + p, Bottom + p, cc.tint, 1) || skin;
    if (!skin) {
        d->setAlpha(1);
        d->setColour(fill);
        d->fillRect(Left, Top, Right, Bottom);
        d->setColour(cc.edge);
        d->outlineRect(Left, Top, Right, Bottom);
        d->line(Left + 1, Top + 1, Right - 1, Top + 1, 1);
    }
    // 6. The resume-progress row shows the progress instead of a label.
    if (disabled && Value == -38) {
        scr_NetworkResumeDraw(g, *d, Left, Top, Right, Bottom);
        scr_UIFont(g, *d, 1);
        // This early exit has to restore opacity and font itself, as the end of the function is
        // not reached.
        d->setAlpha(1);
        return;
    }
    // 7. Emblems.
    const double H = Bottom - Top, W = Right - Left;
    const double middle = (Top + Bottom) / 2;
    int frame = -1;
    if (Command == "DirectoryResumeRow") {
        const int index = row.valid ? scr_RaceIndexFromID(g, row.raceId) : -1;
        // Each race owns two neighbouring frames, left then right: index 3 uses frames 6 and 7. An
        // index outside 0 to 20 means no emblem.
        frame = index >= 0 && index <= 20 ? 2 * index : -1;
    } else if (Command != "DirectoryJoinRow") {
        frame = g.UIController.SelectedRaceEmblemFrame;
    }
    // The emblem's size, and its centre's distance from the button's edge. A height of 40 gives 32
    // and 36, or 14 and 16 when compact.
    double s = std::max(0.0, H - 8), e = s / 2 + 20;
    const bool compactEmblem = isCompactEmblem(Command);
    if (compactEmblem) {
        s = std::min(14.0, s);
        e = s / 2 + 9;
    }
    bool emblems = W >= H * 850 / 363 + 4 && (skin || Command == "DirectoryResumeRow") &&
                   frame >= 0 && Command != "ChooseMoveShip";
    // Emblems give way when the button is too narrow for them. At height 40 an ordinary button
    // with a label 100 wide needs the larger of 200 and 100 + 2 * 60, so 220.
    if (emblems) {
        if (Command == "DirectoryResumeRow")
            emblems = W >= 120;
        else if (compactEmblem)
            emblems = W >= 2 * (e + s / 2 + 4) + 48;
        else
            emblems = W >= std::max(5 * H, d->textWidth(label) + 2 * (e + s / 2 + 8));
    }
    double inset = 12;
    if (emblems) {
        const int strip = uiArtSprite(g, "spr_RaceMenuEmblems");
        const double a = isAny(Command, {"Disabled", "StartBlocked"}) ? 0.45 : 1;
        d->drawSprite(strip, frame, Left + e + p, middle + p, s / 256, s / 256, 0, kWhite, a);
        d->drawSprite(strip, frame + 1, Right - e + p, middle + p, s / 256, s / 256, 0, kWhite, a);
        // The same margin the ordinary width test counted, so a label that passed it keeps its
        // full width beside the emblems.
        inset = e + s / 2 + (compactEmblem ? 4 : 8);
    }
    // A key about as wide as it is high (the on-screen keyboard's) gives its label the whole
    // face: the usual margins would leave "Space" too small to read.
    if (W < 1.25 * H) inset = 0;
    // 8. Label.
    d->setColour(cc.label);
    d->setAlpha(1);
    d->setAlign(HAlign::Left, VAlign::Top);
    if (isDirectoryRow(Command)) {
        // The text before the first line break is the title and the rest the detail. Without a
        // break the whole label is the title.
        const size_t br = label.find('\n');
        const std::string title = label.substr(0, br);
        const std::string detail = br == std::string::npos ? "" : label.substr(br + 1);
        const double side = std::max(16.0, inset);
        const double L = Left + side;
        const double w = std::max(1.0, Right - L - side);
        const double a = Command == "DirectoryOtherRow" ? 0.78 : 1;
        d->setAlpha(a);
        // Title and detail shrink separately, so a long detail does not make the title smaller.
        const double kt = std::min(1.0, w / std::max(1.0, d->textWidth(title)));
        d->drawText(L, Top + 7 + p, title, kt, kt);
        if (!detail.empty()) {
            d->setColour({0xB8, 0xD1, 0xDD});
            const double kd = std::min(1.0, w / std::max(1.0, d->textWidth(detail)));
            d->drawText(L, Top + 0.52 * H + p, detail, kd, kd);
        }
    } else {
        // At least 1, so an empty label cannot cause a division by zero.
        const double lw = std::max(1.0, d->textWidth(label));
        const double lh = std::max(1.0, d->textHeight(label));
        if (Command == "ChooseMoveShip") {
            // The 46 is 16 for the ship, a gap of 6 and a margin of 12 on both sides; ship and
            // text are then centred as one group.
            const double k = std::min({1.0, std::max(1.0, W - 46) / lw, std::max(1.0, H - 8) / lh});
            const double c = 16 + 6 + lw * k;
            const double x0 = Left + (W - c) / 2;
            std::string art = "spr_Ship_CS1";
            // The range is checked before the cast, because converting a double that does not fit
            // an int is undefined.
            const int shipRow =
                std::isfinite(Value) && Value >= 1 && Value <= 1e9
                    ? shipIndexFromLibrary(g.ClientController, static_cast<int>(Value))
                    : -1;
            const auto& sprites = g.ClientController.ShipSpriteAR;
            // The default ship art stays unless the row is inside the array and its sprite is
            // found.
            if (shipRow >= 0 && static_cast<size_t>(shipRow) < sprites.size() &&
                uiArtSprite(g, sprites[static_cast<size_t>(shipRow)]) >= 0)
                art = sprites[static_cast<size_t>(shipRow)];
            d->drawSprite(uiArtSprite(g, art), 0, x0 + 8, middle + p, 0.5, 0.5, 0, kWhite, 1);
            d->drawText(x0 + 22, Top + (H - lh * k) / 2 + p, label, k, k);
        } else {
            const double k =
                std::min({1.0, most, std::max(1.0, W - 2 * inset) / lw, std::max(1.0, H - 8) / lh});
            d->drawText(Left + (W - lw * k) / 2, Top + (H - lh * k) / 2 + p, label, k, k);
        }
    }
    // 9. Full opacity and the body font for whoever draws next.
    d->setAlpha(1);
    scr_UIFont(g, *d, 1);
}
