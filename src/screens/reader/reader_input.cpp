/*
 * Turns one frame of keys, taps, wheel and touch into changes of the reader's state and into
 * commands sent through inputCommand. The frame passes gate, opening and drawerEdge in that order,
 * where a step can end it as taken or declined; what is left goes to panelControls, which tries
 * the open panel's controls one after another and stops at the first that claims the frame.
 * ReaderKind selects the branches, with 0 for no panel. Hit tests use rectangles kept in the UI
 * controller, so geometry has to be refreshed before they run. ReaderBlockRelease carries over to
 * later frames and holds all input until the pointer is up.
 */
#include "screens/reader/reader_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/client_panels.h"
#include "client/star_selection.h"
#include "game.h"
#include "screens/reader/reader_geometry.h"
#include "screens/reader/reader_slots.h"
#include "screens/screen_table.h"
#include "sim/order_row.h"
#include "ui/input_step.h"
#include "ui/ui_controller.h"

namespace {

// The drag-scroll and tap tolerance the input controller's tracker uses.
constexpr double kPinchMinimum = 24;
// The ratio by which the finger distance must change to zoom one step: from 100, zooming in needs
// 125 and zooming out needs 80.
constexpr double kPinchStep = 1.25;
// One wheel notch or one arrow press scrolls by this much.
constexpr double kWheelStep = 60;

// The pointer position and the tap are read once per frame, while the references stay live, so a
// change one control makes is seen by the next.
struct Ctx {
    Game& g;
    obj_UIController& ui;
    obj_ClientController& c;
    double x = 0, y = 0;
    bool tap = false;

    bool key(Key k) const { return inputPressed(g, k); }
    // Without a tap this frame the answer is false wherever the pointer rests.
    bool tapIn(double left, double top, double width, double height) const {
        return tap && readerHit(x, y, left, top, width, height);
    }
    // A tap on a row of the body's columns at the given top and height.
    bool tapRow(double top, double height) const {
        return tapIn(ui.ReaderBodyX, top, ui.ReaderBodyWidth, height);
    }
    // Tests x alone, so callers first establish with tapRow that the tap is on the row.
    bool leftHalf() const { return x < ui.ReaderBodyX + ui.ReaderBodyWidth / 2; }
    // The scroll offset belongs to the panel being left, so the new one starts at its top.
    void open(int kind) const {
        readerOpen(ui, kind);
        ui.ReaderScroll = 0;
    }
    // The meaning of the two numbers depends on the verb: a point for ZoomIn, a movement for Pan,
    // a row value and a step for AdjustPurchaseShip.
    void command(std::string_view verb, double value = 0, double extra = 0) const {
        inputCommand(g, verb, value, extra);
    }
    // The result stays within 0 and ReaderMaxScroll and loses its fraction: from 30, a delta of
    // -60 gives 0. A delta of 0 just applies the limits again.
    void scrollBy(double delta) const {
        ui.ReaderScroll = static_cast<int>(
            std::clamp(ui.ReaderScroll + delta, 0.0, static_cast<double>(ui.ReaderMaxScroll)));
    }
};

bool starSelectedOrInspected(const obj_ClientController& c) {
    return c.SelectedStarID > 0 || c.PlanningInspectStarID > 0;
}

// The draft quantity of a ship index, 0 outside the draft's rows.
int draftQuantity(const obj_ClientController& c, int ship) {
    return ship >= 0 && ship < static_cast<int>(c.PurchaseQuantityDraftAR.size())
               ? c.PurchaseQuantityDraftAR[size_t(ship)]
               : 0;
}

// An add needs a quantity above 0, a free order row, and a turn that is neither submitted nor
// being submitted.
bool addEnabled(const obj_ClientController& c, int ship) {
    return draftQuantity(c, ship) > 0 && c.PendingCount < kMaxOrderRows && !c.SubmittedTurn &&
           !c.SubmissionPending;
}

// Step 16: the map beside the current orders report; true when the frame ends here.
bool reportMap(Ctx& k) {
    obj_UIController& ui = k.ui;
    const InputFrame& f = inputFrame(k.g);
    // The usable map starts 8 below the instructions and ends at the reader's left edge or the
    // map's right edge, whichever comes first.
    const double top = ui.ReaderInstructionsY + ui.ReaderInstructionsHeight + 8;
    const double right = std::min(ui.MapWidth, ui.ReaderLeft);
    const double bottom = ui.MapTop + ui.MapHeight;
    auto over = [&](double px, double py) {
        return px >= 0 && px < right && py >= top && py < bottom;
    };
    const bool first = f.pointer[0].held, second = f.pointer[1].held;
    // Two fingers take the frame even when they are off the map or too close together, so neither
    // can start a drag or tap a control.
    if (first && second) {
        const double x1 = inputPointerX(k.g, 0), y1 = inputPointerY(k.g, 0);
        const double x2 = inputPointerX(k.g, 1), y2 = inputPointerY(k.g, 1);
        const double distance = std::hypot(x2 - x1, y2 - y1);
        // Losing either condition clears the reference, so the next valid pair of positions only
        // records a distance and does not zoom.
        if (over(x1, y1) && over(x2, y2) && distance >= kPinchMinimum) {
            const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
            double& reference = ui.ReaderMapPinchDistance;
            // The distance at the last zoom step, or 0 when there is none to compare with. Moving
            // it at each step makes zooming gradual: from 100, a spread to 125 zooms once, and the
            // next zoom in needs 156.25.
            if (reference > 0) {
                if (distance >= reference * kPinchStep) {
                    k.command("ZoomIn", mx, my);
                    reference = distance;
                } else if (distance <= reference / kPinchStep) {
                    k.command("ZoomOut", mx, my);
                    reference = distance;
                }
            } else {
                reference = distance;
            }
        } else {
            ui.ReaderMapPinchDistance = 0;
        }
        ui.ReaderMapPinchActive = true;
        ui.ReaderMapDragging = false;
        return true;
    }
    // When one finger lifts first, the other must not turn into a drag, so frames are taken until
    // both are up, including the one in which that is noticed.
    if (ui.ReaderMapPinchActive) {
        if (!first && !second) ui.ReaderMapPinchActive = false;
        return true;
    }
    // A drag can begin only with a press on the map; a finger that slides in from the panel does
    // not pan.
    if (f.pointer[0].pressed && over(k.x, k.y)) {
        ui.ReaderMapDragging = true;
        ui.ReaderMapLastX = k.x;
        ui.ReaderMapLastY = k.y;
    }
    if (ui.ReaderMapDragging && first) {
        // Pan gets last minus current: a pointer that moves 10 to the right sends -10. Leaving the
        // map ends the drag, and coming back needs a new press.
        if (over(k.x, k.y))
            k.command("Pan", ui.ReaderMapLastX - k.x, ui.ReaderMapLastY - k.y);
        else
            ui.ReaderMapDragging = false;
        // Updated every dragging frame, so that Pan gets one frame's movement and not the distance
        // from the start.
        ui.ReaderMapLastX = k.x;
        ui.ReaderMapLastY = k.y;
        return true;
    }
    if (!first) ui.ReaderMapDragging = false;
    if (over(k.x, k.y)) {
        if (f.wheelUp || k.key(Key::KeypadPlus)) k.command("ZoomIn", k.x, k.y);
        if (f.wheelDown || k.key(Key::KeypadMinus)) k.command("ZoomOut", k.x, k.y);
    }
    // Opposite keys cancel out, and Right with Up sends (8, -8) in each frame they are held. The
    // frame is not taken, so scrolling has to ignore the arrows itself while Shift is down.
    if (inputHeld(k.g, Key::Shift)) {
        const int dx = int(inputHeld(k.g, Key::Right)) - int(inputHeld(k.g, Key::Left));
        const int dy = int(inputHeld(k.g, Key::Down)) - int(inputHeld(k.g, Key::Up));
        if (dx != 0 || dy != 0) k.command("Pan", 8.0 * dx, 8.0 * dy);
    }
    return false;
}

// Step 25: Esc, the close button, and L in the complete order log.
void commonClose(Ctx& k) {
    obj_UIController& ui = k.ui;
    // The drawer's state is left to the CancelDraft command; the reader is not closed here.
    if (ui.ReaderKind == 5) {
        k.command("CancelDraft");
        ui.ReaderBlockRelease = true;
        return;
    }
    // The combat detail goes back to the order log it was opened from, while the log itself closes
    // completely.
    if (ui.ReaderKind == 6) {
        clientPanelClose(k.c, ClientPanel::LogDetail);
        readerOpen(ui, 9);
    } else if (ui.ReaderKind == 9) {
        clientPanelClose(k.c, ClientPanel::TurnLog);
        readerClose(ui);
    } else {
        readerClose(ui);
    }
    ui.ReaderScroll = 0;
    // The pointer may still be down on the close button. Blocking until it is up keeps that press
    // from acting on whatever appears underneath.
    ui.ReaderBlockRelease = true;
    readerFreeSurface(k.g);
}

// Step 30: the first row under the tap that carries a command.
void rowClick(Ctx& k) {
    obj_UIController& ui = k.ui;
    if (!k.tapIn(ui.ReaderBodyX, ui.ReaderBodyY, ui.ReaderBodyWidth, ui.ReaderBodyHeight)) return;
    // Row tops are measured from the start of the content, so the scroll is added: a tap 50 below
    // the body's top with a scroll of 120 looks for the row at 170.
    const double cy = k.y - ui.ReaderBodyY + ui.ReaderScroll;
    const double cx = k.x - ui.ReaderBodyX;
    const int kind = ui.ReaderKind;
    for (int i = 0; i < ui.ReaderCount; ++i) {
        const double top = ui.ReaderRowTopAR[size_t(i)];
        if (cy < top || cy >= top + ui.ReaderRowHeightAR[size_t(i)]) continue;
        // A copy, so the text stays valid even if the command refills the row arrays.
        const std::string command = ui.ReaderCommandAR[size_t(i)];
        if (command.empty()) continue;
        const int value = ui.ReaderValueAR[size_t(i)];
        const int ship = ui.ReaderPurchaseShipAR[size_t(i)];
        // A purchase row has two zones: the item area sends the row's own command, and the control
        // strip holds the quantity buttons and the add button.
        if (kind == 5 && ship >= 0) {
            const double strip = ui.ReaderPurchaseControlYAR[size_t(i)];
            const bool inStrip = cy >= strip && cy < strip + ui.ReaderPurchaseControlHeight;
            if (cx >= 4 && cx < ui.ReaderBodyWidth - 16 && cy >= top + 2 &&
                cy < top + ui.ReaderPurchaseItemHeight) {
                k.command(command, value);
            } else if (inStrip && cx >= ui.ReaderPurchaseAddX &&
                       cx < ui.ReaderPurchaseAddX + ui.ReaderPurchaseAddWidth) {
                // A tap on a disabled add button does nothing, but it still counts as this row's
                // tap and ends the search.
                if (addEnabled(k.c, ship)) k.command("CommitPurchaseShip", value);
            } else if (inStrip) {
                // Steps in the order of the button positions: a tap on the third button adds 1. A
                // tap between buttons changes nothing.
                static constexpr int kSteps[] = {-10, -1, 1, 10};
                const std::vector<double>& xs = ui.ReaderPurchaseControlXAR[size_t(i)];
                for (size_t b = 0; b < xs.size() && b < 4; ++b)
                    if (cx >= xs[b] && cx < xs[b] + ui.ReaderPurchaseControlWidth) {
                        k.command("AdjustPurchaseShip", value, kSteps[b]);
                        break;
                    }
            }
        } else {
            k.command(command, value);
            // The detail opens only if the command really left LogDetailOpen set; otherwise the
            // log stays.
            if (kind == 9 && k.c.LogDetailOpen) k.open(6);
        }
        return;
    }
}

// Step 29: the wheel, the arrows, the page keys and the page buttons.
void scrolling(Ctx& k) {
    obj_UIController& ui = k.ui;
    const InputFrame& f = inputFrame(k.g);
    // The orders report shares the screen with the map, so the wheel scrolls it only over its own
    // body and the arrows give way to Shift panning.
    const bool report = ui.ReaderKind == 7;
    const bool wheel =
        !report || (k.x >= ui.ReaderLeft && k.x < ui.ReaderLeft + ui.ReaderWidth &&
                    k.y >= ui.ReaderBodyY && k.y < ui.ReaderBodyY + ui.ReaderBodyHeight);
    const bool arrows = !report || !inputHeld(k.g, Key::Shift);
    // A page is 20 shorter than the body, so some content stays visible: a body of 400 moves by
    // 380.
    const double page = ui.ReaderBodyHeight - 20;
    if ((wheel && f.wheelUp) || (arrows && k.key(Key::Up))) k.scrollBy(-kWheelStep);
    if ((wheel && f.wheelDown) || (arrows && k.key(Key::Down))) k.scrollBy(kWheelStep);
    if (k.key(Key::PageUp)) k.scrollBy(-page);
    if (k.key(Key::PageDown)) k.scrollBy(page);
    if (k.key(Key::Home)) ui.ReaderScroll = 0;
    if (k.key(Key::End)) ui.ReaderScroll = ui.ReaderMaxScroll;
    if (k.tapIn(ui.ReaderBodyX, ui.ReaderPageY, ui.ReaderPageWidth, ui.ReaderPageHeight))
        k.scrollBy(-page);
    else if (k.tapIn(ui.ReaderBodyX + ui.ReaderPageWidth + 10, ui.ReaderPageY, ui.ReaderPageWidth,
                     ui.ReaderPageHeight))
        k.scrollBy(page);
    // Applies the limits even without input, since ReaderMaxScroll may have shrunk below the
    // current offset.
    k.scrollBy(0);
}

// What a piece of the reader's input decided: the frame is taken, left to the layers below,
// or the next piece goes on.
enum class Step { Took, Declined, GoOn };

Step answer(bool took) {
    return took ? Step::Took : Step::Declined;
}

// Before any panel control: a release still blocked, the prompt, a panel that no longer fits
// its state, and the shipyard's own input.
Step gate(Game& g) {
    obj_UIController& ui = g.UIController;
    // The frame that finds the pointer up is still taken, so the release itself reaches nothing
    // else.
    if (ui.ReaderBlockRelease) {
        if (!inputFrame(g).pointer[0].held) ui.ReaderBlockRelease = false;
        return Step::Took;
    }
    // While text is being entered the reader must not act on letters such as I, W or L.
    if (g.ClientController.TextEntryOpen) return Step::Declined;
    if (readerReconcile(g, true)) return Step::Took;
    if (ui.ReaderKind == 11) {
        // With no handler registered the frame is still taken, so nothing underneath reacts while
        // this panel is open.
        const auto shipyard = readerKindSlots().shipyardInput;
        return answer(shipyard == nullptr || shipyard(g));
    }
    return Step::GoOn;
}

// F1 (help), the quick Menu button and I or the quick Inventory button; `opened` tells whether
// one of them opened a panel this frame.
Step opening(Ctx& k, bool& opened) {
    obj_UIController& ui = k.ui;
    // F1 works over other open panels, but kinds 12 and 13 wait for an answer and must not be
    // replaced.
    if (k.key(Key::F1) && ui.ReaderKind != 12 && ui.ReaderKind != 13) {
        k.open(2);
        opened = true;
    }
    // The quick buttons count only while no panel is open; after F1 the kind is already 2, so this
    // and the inventory test are skipped.
    if (ui.ReaderKind == 0 &&
        k.tapIn(ui.QuickMenuX, ui.QuickMenuY, ui.QuickMenuWidth, ui.QuickMenuHeight)) {
        k.open(8);
        opened = true;
    }
    if (ui.ReaderKind == 0 && starSelectedOrInspected(k.c) &&
        (k.key(Key::I) ||
         k.tapIn(ui.QuickInventoryX, ui.QuickInventoryY, ui.QuickMenuWidth, ui.QuickMenuHeight))) {
        const obj_ClientController& c = k.c;
        // The star the footer shows, so the inventory is of the star the player is looking at.
        const int star = clientDisplayedStar(c);
        readerOpen(ui, 1);
        ui.ReaderStar = star;
        // An id outside 1 to StarCount undoes the opening, and the input goes to the layers below.
        if (star < 1 || star > c.StarCount) {
            readerClose(ui);
            return Step::Declined;
        }
        ui.ReaderScroll = 0;
        opened = true;
    }
    return ui.ReaderKind == 0 ? Step::Declined : Step::GoOn;
}

// The purchase drawer while it slides, and the map beside it, which keeps its own input.
Step drawerEdge(Ctx& k) {
    obj_UIController& ui = k.ui;
    if (ui.ReaderKind != 5) return Step::GoOn;
    // ReaderLeft is compared with the pointer below, so the geometry comes first.
    scr_ReaderGeometry(k.g);
    // A sliding drawer takes the frame without acting, because its controls are not yet in their
    // final place.
    if (ui.PurchaseDrawerProgress < 1) return Step::Took;
    // With the pointer on the map the keys are passed down as well, except E and Y, which the
    // drawer handles wherever the pointer is.
    if (k.x >= 0 && k.x < ui.ReaderLeft && k.y >= ui.MapTop && k.y < ui.GUIHeight &&
        !k.key(Key::E) && !k.key(Key::Y))
        return Step::Declined;
    return Step::GoOn;
}

// The purchase drawer's era, payment and Enter controls.
bool drawerControls(Ctx& k) {
    obj_UIController& ui = k.ui;
    // The key and the button share one condition: if ReaderEraCommand holds something else,
    // neither acts and the input goes on to the later controls.
    if ((k.key(Key::E) ||
         k.tapIn(ui.ReaderEraX, ui.ReaderEraY, ui.ReaderEraWidth, ui.ReaderEraHeight)) &&
        ui.ReaderEraCommand == "PurchaseEra") {
        k.command("PurchaseEra");
        return true;
    }
    // A width of 0 means there is no payment button to hit.
    if (ui.ReaderPaymentWidth > 0 &&
        k.tapIn(ui.ReaderPaymentX, ui.ReaderPaymentY, ui.ReaderPaymentWidth, ui.ReaderEraHeight)) {
        k.command("TogglePurchasePayment");
        return true;
    }
    // Enter commits in category 0 only; in the other category the key falls through.
    if (k.c.PurchaseCategory == 0 && k.key(Key::Enter)) {
        k.command("CommitPurchaseShip", 0);
        return true;
    }
    return false;
}

// The current orders report's keys and its tab rows.
bool reportControls(Ctx& k) {
    obj_UIController& ui = k.ui;
    if (k.key(Key::O)) {
        readerClose(ui);
        ui.ReaderBlockRelease = true;
        return true;
    }
    if (k.key(Key::Delete)) {
        k.command("ReportRemoveOrder");
        return true;
    }
    if (k.tapRow(ui.ReaderTabsY, ui.ReaderTabsHeight)) {
        k.command("MergeCombatOrders");
        return true;
    }
    if (k.tapRow(ui.ReaderGroupY, ui.ReaderTabsHeight)) {
        // The left half merges with value 1, where the row above sends 0; the right half clears
        // every merge mark.
        if (k.leftHalf())
            k.command("MergeCombatOrders", 1);
        else
            std::fill(k.c.CombatMergeSelectedAR.begin(), k.c.CombatMergeSelectedAR.end(), false);
        return true;
    }
    if (k.tapRow(ui.ReaderMergeY, ui.ReaderTabsHeight)) {
        k.command(k.leftHalf() ? "ReportRemoveOrder" : "ReportCycleRoute");
        return true;
    }
    return false;
}

// The quick menu's five rows.
void quickMenuRows(Ctx& k) {
    obj_UIController& ui = k.ui;
    for (int row = 0; row < 5; ++row) {
        // Rows lie ReaderMenuStep apart but are only ReaderMenuHeight high, so a tap in a gap
        // matches no row.
        if (!k.tapRow(ui.ReaderMenuY + row * ui.ReaderMenuStep, ui.ReaderMenuHeight)) continue;
        if (row == 0) k.command("PrivatePairOpen");
        if (row == 1) k.open(2);
        if (row == 2) k.command("RestartGame");
        if (row == 3) k.command("CloseGame");
        // Without a local player the row does nothing.
        if (row == 4 && k.c.LocalPlayerID > 0) k.command("WithdrawControl");
        break;
    }
}

// The turn log's previous and next round, by tab or arrow; true when a tab was tapped.
bool turnLogPaging(Ctx& k) {
    obj_UIController& ui = k.ui;
    if (k.tapRow(ui.ReaderTabsY, ui.ReaderTabsHeight)) {
        k.command(k.leftHalf() ? "PreviousTurnLog" : "NextTurnLog");
        ui.ReaderScroll = 0;
        return true;
    }
    // Unlike a tab tap, an arrow does not end the frame, so scrolling and row clicks still run.
    // With both arrows pressed, Left wins.
    if (k.key(Key::Left) || k.key(Key::Right)) {
        k.command(k.key(Key::Left) ? "PreviousTurnLog" : "NextTurnLog");
        ui.ReaderScroll = 0;
    }
    return false;
}

// The four tabs of the star panels and of the drawer; true when one was tapped.
bool panelTabs(Ctx& k, int kind) {
    obj_UIController& ui = k.ui;
    if (!((kind >= 1 && kind <= 5) || kind == 10) || !k.tapRow(ui.ReaderTabsY, ui.ReaderTabsHeight))
        return false;
    // The quarter of the body under the tap: with a width of 400, an x of 250 gives 2. The clamp
    // keeps rounding at the right edge from giving 4.
    const int q = std::clamp(
        static_cast<int>(std::floor((k.x - ui.ReaderBodyX) / (ui.ReaderBodyWidth / 4))), 0, 3);
    if (kind == 5) {
        // The drawer's first two tabs only switch its category; the other two leave the drawer.
        if (q <= 1) k.c.PurchaseCategory = q;
        if (q == 2) readerOpen(ui, 2);
        if (q == 3) {
            readerOpen(ui, 11);
            // Kind 11 has its own input, which would otherwise see the press that is still held
            // from this tap.
            ui.ReaderBlockRelease = true;
        }
    } else {
        // Kind 1 has no tab of its own, so each tab leads away from the star's inventory.
        static constexpr int kTabKinds[] = {2, 3, 4, 10};
        readerOpen(ui, kTabKinds[q]);
    }
    ui.ReaderScroll = 0;
    return true;
}

// The drawer's category arrows and its digit keys for the numbered rows.
void drawerKeys(Ctx& k) {
    obj_UIController& ui = k.ui;
    // With only two categories, both arrows do the same thing: they switch to the other one.
    if (k.key(Key::Left) || k.key(Key::Right)) {
        k.c.PurchaseCategory = k.c.PurchaseCategory == 0 ? 1 : 0;
        ui.ReaderScroll = 0;
    }
    for (int digit = 1; digit <= 9; ++digit) {
        if (!k.key(keyDigit(digit))) continue;
        // A digit without a numbered row gives a negative index and is ignored; otherwise the
        // row's own command is sent, as a tap on the item would do.
        if (const int row = readerCommandRow(ui, digit); row >= 0) {
            const std::string command = ui.ReaderCommandAR[size_t(row)];
            k.command(command, ui.ReaderValueAR[size_t(row)]);
        }
    }
}

// The open panel's own controls, once it has the frame.
void panelControls(Ctx& k) {
    Game& g = k.g;
    obj_UIController& ui = k.ui;
    const obj_InputController& in = g.InputController;
    scr_ReaderGeometry(g);
    const int kind = ui.ReaderKind;
    // The starting point decides, so a drag that began in the body goes on scrolling after the
    // finger leaves it.
    if (inputFrame(g).pointer[0].held && in.UITouchMoved &&
        readerHit(in.UITouchStartX, in.UITouchStartY, ui.ReaderBodyX, ui.ReaderBodyY,
                  ui.ReaderBodyWidth, ui.ReaderBodyHeight))
        k.scrollBy(in.UITouchDeltaY);
    if (kind == 7 && reportMap(k)) return;
    if (kind == 5 && drawerControls(k)) return;
    if (kind == 9 && (k.key(Key::W) || k.tapIn(ui.ReaderWatchX, ui.ReaderMergeY,
                                               ui.ReaderWatchWidth, ui.ReaderTabsHeight))) {
        k.command("WatchRound");
        return;
    }
    if (kind == 6 && (k.key(Key::W) || k.tapRow(ui.ReaderTabsY, ui.ReaderTabsHeight))) {
        k.command("WatchCombat");
        return;
    }
    const bool onClose =
        k.tapIn(ui.ReaderCloseX, ui.ReaderCloseY, ui.ReaderCloseWidth, ui.ReaderCloseHeight);
    // This panel returns whatever happens, so the common close and the scrolling below can't
    // bypass the choice between cancel and confirm.
    if (kind == 12) {
        if (k.key(Key::Esc) || onClose)
            k.command("CancelWithdrawControl");
        else if (k.key(Key::Enter) || k.tapIn(ui.ReaderConfirmX, ui.ReaderConfirmY,
                                              ui.ReaderConfirmWidth, ui.ReaderConfirmHeight))
            k.command("ConfirmWithdrawControl");
        return;
    }
    if (kind == 13) {
        if (k.key(Key::Enter) || k.key(Key::Esc) || onClose) k.command("AcknowledgeGalaxyWelcome");
        return;
    }
    if (kind == 7 && reportControls(k)) return;
    if (k.key(Key::Esc) || (kind == 9 && k.key(Key::L)) || onClose) {
        commonClose(k);
        return;
    }
    if (kind == 8) {
        quickMenuRows(k);
        return;
    }
    if (kind == 9 && turnLogPaging(k)) return;
    if (panelTabs(k, kind)) return;
    // Scrolling runs before rowClick, which reads ReaderScroll to find the row under the tap.
    scrolling(k);
    if (kind == 5 || kind == 7 || kind == 9) rowClick(k);
    if (kind == 5) drawerKeys(k);
}

}  // namespace

bool scr_ReaderInput(Game& g) {
    // The quick button rectangles have to be current before opening tests them.
    scr_ReaderQuickGeometry(g);
    if (const Step s = gate(g); s != Step::GoOn) return s == Step::Took;
    obj_UIController& ui = g.UIController;
    obj_InputController& in = g.InputController;
    Ctx k{g, ui, g.ClientController, inputPointerX(g, 0), inputPointerY(g, 0), in.UITapActivated};
    bool opened = false;
    if (const Step s = opening(k, opened); s != Step::GoOn) return s == Step::Took;
    if (const Step s = drawerEdge(k); s != Step::GoOn) return s == Step::Took;
    // Reached only when the reader keeps the frame; the frames declined above leave the map's
    // capture as it was.
    in.MapCaptured = false;
    // The key or tap that opened the panel is used up; otherwise the tap on the Menu button could
    // also hit a row of the new menu.
    if (opened) return true;
    if (ui.ReaderKind == 5 && k.key(Key::Y)) {
        k.open(11);
        ui.ReaderBlockRelease = true;
        return true;
    }
    panelControls(k);
    return true;
}

namespace {

// No condition here: scr_ReaderInput decides in each frame whether to take it.
bool offered(const Game&) {
    return true;
}
bool readerTakes(Game& g) {
    const bool took = scr_ReaderInput(g);
    // Stored for a declined frame too, so the flag doesn't keep the value of an earlier one.
    g.InputController.ReaderConsumed = took;
    return took;
}

}  // namespace

constinit const ScreenInput readerPanelInput{
    "reader panel", InputPlace::ReaderPanel, offered, nullptr, false, true, readerTakes};
