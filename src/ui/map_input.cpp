// The input step's second half, for frames no modal layer took: swipes on the scrolling lists,
// the pinch, the map press, tap, drag and click, the list screens' keys, the wheel and the
// keyboard table.
#include <algorithm>
#include <cmath>

#include "client/order_queue.h"
#include "client/purchase_draft.h"
#include "client/star_selection.h"
#include "devtools/developer_commands.h"
#include "game.h"
#include "ui/input_step.h"
#include "ui/layout_grid.h"

namespace {

// A vertical swipe needs this much travel.
constexpr double kSwipeTravel = 30;
// Fingers closer than this set no pinch reference; each factor of the distance is one zoom step.
constexpr double kPinchMinDistance = 24;
constexpr double kPinchStep = 1.25;

bool pressed(Game& g, Key k) {
    return inputPressed(g, k);
}
bool held(Game& g, Key k) {
    return inputHeld(g, k);
}

// Tests x alone, since the panel may sit beside or below the map; callers add the y limit of the
// list they mean.
bool inPanelX(const obj_UIController& ui, double x) {
    return x >= ui.PanelX && x < ui.PanelX + ui.PanelWidth;
}

// The right and bottom edges are excluded, so a map of zero height contains no point and a side
// panel starting at MapWidth does not overlap it.
bool inMap(const obj_UIController& ui, double x, double y) {
    return x >= 0 && x < ui.MapWidth && y >= ui.MapTop && y < ui.MapTop + ui.MapHeight;
}

bool onRaceList(const obj_UIController& ui, double x, double y) {
    return x >= ui.LobbyRaceX && x < ui.LobbyRaceTextRight && y >= ui.LobbyRaceY &&
           y < ui.LobbyRaceListBottom;
}

bool onAlternateArt(const obj_UIController& ui, double x, double y) {
    return x >= ui.LobbyAlternateX && x < ui.LobbyAlternateX + ui.LobbyAlternateWidth &&
           y >= ui.LobbyAlternateY && y < ui.LobbyAlternateY + ui.LobbyAlternateHeight;
}

bool onButton(Game& g, double x, double y) {
    // A hit is an index into the button lists, so 0 is a real button and a negative value means
    // none.
    return uiButtonHit(g.UIController, x, y) >= 0;
}

// Sends the verb as separate commands, one per row; a count of 0 sends nothing.
void repeat(Game& g, int times, const char* verb, double value = 0) {
    for (int i = 0; i < times; ++i) inputCommand(g, verb, value);
}

// 1. A swipe pages the list it began on; true when one did.
bool swipe(Game& g) {
    const obj_InputController& in = g.InputController;
    const double travel = std::abs(in.UITouchTravelY);
    if (!in.UITouchReleased || travel < kSwipeTravel) return false;
    // An upward swipe has negative travel and moves forward in the list, as if the content were
    // pushed up.
    const int d = in.UITouchTravelY < 0 ? 1 : -1;
    const obj_UIController& ui = g.UIController;
    const obj_ServerController& s = g.ServerController;
    // The list is chosen by where the finger went down, so a swipe that ends outside it still
    // pages it.
    const double x = in.UITouchStartX, y = in.UITouchStartY;
    if (s.DirectoryClientActive && !s.DirectoryClientInLobby && s.DirectoryClientPurpose == 2 &&
        inPanelX(ui, x) && y >= ui.PanelY + 86) {
        // The directory moves one page however long the swipe is; the lists below move by rows.
        inputCommand(g, "DirectoryPage", d);
        return true;
    }
    if (s.CampaignSelectOpen && inPanelX(ui, x) && y >= ui.PanelY + 186) {
        // One step for each 82 units of travel, which is the chooser's row step: 200 units give 2.
        // The lower limit makes a swipe of 30 to 81 units still move one row.
        const int n = std::clamp(int(std::floor(travel / 82)), 1, 6);
        repeat(g, n, d > 0 ? "CampaignNext" : "CampaignPrevious");
        return true;
    }
    if (ui.LobbyLayoutActive && onRaceList(ui, x, y)) {
        // Keeps the divisor at 1 or more, so a row height that is still 0 cannot cause a division
        // by zero.
        const double row = std::max(1.0, ui.LobbyRaceRowHeight);
        repeat(g, std::clamp(int(std::floor(travel / row)), 1, 8), "LobbyCycleRace", d);
        return true;
    }
    if (g.ClientController.TurnLogOpen && inPanelX(ui, x) && y >= ui.PanelY + 190) {
        repeat(g, std::clamp(int(std::floor(travel / 78)), 1, 4), "MoveListSelection", d);
        return true;
    }
    return false;
}

// 3. Two fingers zoom about their midpoint, one step per 25 % change of their distance; true
// while the pinch holds the step.
bool pinch(Game& g) {
    obj_InputController& in = g.InputController;
    const InputFrame& f = inputFrame(g);
    if (f.pointer[0].held && f.pointer[1].held) {
        const obj_UIController& ui = g.UIController;
        const double x0 = in.PointerX, y0 = in.PointerY;
        const double x1 = inputPointerX(g, 1), y1 = inputPointerY(g, 1);
        // Both fingers must be on the map and off its buttons. OverMap covers the first finger,
        // which is why the caller sets it before calling this.
        const bool mayZoom = in.OverMap && g.ClientController.SessionPhase == 1 &&
                             inMap(ui, x1, y1) && !onButton(g, x0, y0) && !onButton(g, x1, y1);
        const double dist = std::hypot(x1 - x0, y1 - y0);
        if (mayZoom && dist >= kPinchMinDistance) {
            // The first usable distance only becomes the reference. From a reference of 100,
            // spreading to 125 zooms in and makes 125 the new reference; closing back to 100 then
            // zooms out. A frame makes at most one step, even for a larger jump.
            if (in.PinchActive && in.PinchDistance > 0) {
                const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
                if (dist >= kPinchStep * in.PinchDistance) {
                    inputCommand(g, "ZoomIn", mx, my);
                    in.PinchDistance = dist;
                } else if (dist <= in.PinchDistance / kPinchStep) {
                    inputCommand(g, "ZoomOut", mx, my);
                    in.PinchDistance = dist;
                }
            } else {
                in.PinchDistance = dist;
            }
        } else {
            // Dropping the reference makes the next usable frame start afresh, so a finger that
            // strays over a button does not cause a sudden zoom on its return.
            in.PinchDistance = 0;
        }
        // Set even when zooming is not allowed, so two held fingers claim the input wherever they
        // are. Marking the gesture as dragged also keeps a later release from selecting a star.
        in.PinchActive = true;
        in.MapCaptured = false;
        in.Dragged = true;
        return true;
    }
    // Until every finger is up, the rest of a pinch neither pans nor selects.
    if (in.PinchActive) {
        in.MapCaptured = false;
        // Returning true ends the caller's work for this frame, so the wheel and keyboard are
        // skipped as well.
        return true;
    }
    return false;
}

// 4. A press on the map may become a pan or a click.
void press(Game& g) {
    obj_InputController& in = g.InputController;
    if (!inputFrame(g).pointer[0].pressed) return;
    const obj_UIController& ui = g.UIController;
    const double x = in.PointerX, y = in.PointerY;
    // Start and previous begin at the same point, so the first pan after the press has no jump
    // from an older position.
    in.StartX = in.PreviousX = x;
    in.StartY = in.PreviousY = y;
    in.Dragged = false;
    // Capture only marks a candidate: the tap can still cancel it in the same frame, and drag or
    // release settles what it was. Buttons, the lobby's lists and the open turn log's column keep
    // their own presses.
    in.MapCaptured =
        in.OverMap && !onButton(g, x, y) &&
        !(ui.LobbyLayoutActive && (onRaceList(ui, x, y) || onAlternateArt(ui, x, y))) &&
        !(g.ClientController.TurnLogOpen && inPanelX(ui, x));
}

// 5. A tap: the lobby's art and race list, the turn log's rows, then the screen's buttons.
void tap(Game& g) {
    obj_InputController& in = g.InputController;
    if (!in.UITapActivated) return;
    const obj_UIController& ui = g.UIController;
    const double x = in.PointerX, y = in.PointerY;
    bool consumed = false;
    // The targets are tried in this order and the first to take the tap stops the rest, so the
    // lobby's art and race list win over a button beneath them.
    if (ui.LobbyLayoutActive && ui.LobbyRepresentativeVisible && onAlternateArt(ui, x, y)) {
        inputCommand(g, "LobbySwapArt");
        consumed = true;
    }
    if (!consumed && ui.LobbyLayoutActive && onRaceList(ui, x, y)) {
        const int row = uiLobbyRaceRowAt(ui, x, y);
        const int at = ui.LobbyRaceFirstRow + row;
        // A tap on the list that matches no row, or one past its end, chooses nothing but still
        // counts as consumed, so it cannot fall through to a button.
        if (row >= 0 && at >= 0 && at < int(ui.LobbyRaceIndexAR.size()))
            inputCommand(g, "LobbyChooseRace", ui.LobbyRaceIndexAR[size_t(at)]);
        consumed = true;
    }
    if (!consumed && !onButton(g, x, y) && g.ClientController.TurnLogOpen && inPanelX(ui, x) &&
        y >= ui.PanelY + 190 && y < ui.PanelY + 352) {
        // Turns the offset below the list's top into a row of height 78: a tap 100 units down is
        // row 1. The test for buttons above lets one drawn over the log win.
        inputCommand(g, "SelectListRow", std::floor((y - (ui.PanelY + 190)) / 78));
        consumed = true;
    }
    if (!consumed) {
        const int hit = uiButtonHit(ui, x, y);
        if (hit >= 0) {
            consumed = true;
            // Command and value are copied out before the call, because a command can lead to a
            // layout pass that clears and refills these lists.
            const std::string command = ui.ButtonCommandAR[size_t(hit)];
            double value = ui.ButtonValueAR[size_t(hit)];
            // Passed along with each button command; with the x set below it forms the map's
            // centre for the zoom buttons.
            const double extra = ui.MapTop + ui.MapHeight / 2;
            // The zoom buttons zoom about the viewport's centre.
            if (command == "ZoomIn" || command == "ZoomOut") value = ui.MapWidth / 2;
            // A disabled button sends nothing but has already consumed the tap, so the map behind
            // it does not react.
            if (command != "Disabled") inputCommand(g, command, value, extra);
        }
    }
    // Without this, the release in the same frame could also select the star under the button.
    if (consumed) in.MapCaptured = false;
}

// 6. A captured press pans once it has passed the tolerance.
void drag(Game& g) {
    obj_InputController& in = g.InputController;
    if (!in.MapCaptured || !inputFrame(g).pointer[0].held) return;
    const double x = in.PointerX, y = in.PointerY;
    // Once set, Dragged lasts for the rest of the press, so returning to the start point does not
    // turn a pan back into a click.
    if (std::hypot(x - in.StartX, y - in.StartY) > in.MapTapTolerance) in.Dragged = true;
    // Previous minus current makes the map follow the pointer: moving from x 300 to 290 pans by
    // 10. Each frame sends its own movement, not the total since the press.
    if (in.OverMap && in.Dragged) inputCommand(g, "Pan", in.PreviousX - x, in.PreviousY - y);
    // Leaving the map ends the pan for good; coming back with the button still held does not
    // resume it.
    if (!in.OverMap) in.MapCaptured = false;
    in.PreviousX = x;
    in.PreviousY = y;
}

// 7. A captured press released without dragging is a click on the map.
void release(Game& g) {
    obj_InputController& in = g.InputController;
    if (!inputFrame(g).pointer[0].released) return;
    if (in.MapCaptured && in.OverMap && !in.Dragged) {
        obj_ClientController& c = g.ClientController;
        const double x = in.PointerX, y = in.PointerY;
        // While a route is being edited, a click also goes through star selection, but the chosen
        // star is then handed to the route. RouteEditSelecting is up only around that command, so
        // it must be lowered again before anything else runs.
        if (c.RouteEditActive) {
            c.RouteEditSelecting = true;
            inputCommand(g, "SelectStar", x, y);
            c.RouteEditSelecting = false;
            if (const int star = c.PlanningInspectStarID; star > 0) {
                // The revision moves only when the route accepted the star, which makes a new
                // layout pass due. The call is reported either way.
                if (scr_ManualRouteStar(g, star)) c.ScreenRevision.bump();
                inputCalled(g, "scr_ManualRouteStar", "", star);
            }
        } else {
            inputCommand(g, "SelectStar", x, y);
        }
    }
    // Cleared on any release, clicked or not, so the next press starts without an old capture.
    in.MapCaptured = false;
}

// 8 and 9. The campaign chooser and the host and join screens own the keys while open; true
// when one was open.
bool listScreenKeys(Game& g) {
    const obj_ServerController& s = g.ServerController;
    const obj_InputController& in = g.InputController;
    // The wheel and the arrow keys share the same two commands, and both act if both arrive in one
    // frame. Returning true even when no key was pressed keeps the map's zoom and the keyboard
    // table out of reach while the chooser is open.
    if (s.CampaignSelectOpen) {
        if (in.WheelUp) inputCommand(g, "CampaignPrevious");
        if (in.WheelDown) inputCommand(g, "CampaignNext");
        if (pressed(g, Key::Up)) inputCommand(g, "CampaignPrevious");
        if (pressed(g, Key::Down)) inputCommand(g, "CampaignNext");
        if (pressed(g, Key::Enter)) inputCommand(g, "CampaignLoad");
        if (pressed(g, Key::Esc)) inputCommand(g, "CampaignCancel");
        return true;
    }
    if (s.HostConnectionSetupOpen || s.HostActionSelectOpen || s.JoinModeSelectOpen) {
        // Esc cancels the connection setup first, then the action choice, then the join mode,
        // should more than one flag be set. U and Enter belong to the connection setup alone.
        const bool setup = s.HostConnectionSetupOpen, action = s.HostActionSelectOpen;
        if (setup && pressed(g, Key::U)) inputCommand(g, "ToggleHostUPnP");
        if (setup && pressed(g, Key::Enter)) inputCommand(g, "HostConnectionContinue");
        if (pressed(g, Key::Esc))
            inputCommand(g, setup    ? "HostConnectionCancel"
                            : action ? "HostActionCancel"
                                     : "JoinModeCancel");
        return true;
    }
    // The development screens, open only while their switch is on.
    if (g.global.TestToolsAvailable && (s.NetworkDiagnosticsOpen || s.TestToolsOpen)) {
        if (pressed(g, Key::Esc))
            inputCommand(g,
                         s.NetworkDiagnosticsOpen ? "NetworkDiagnosticsBack" : "TestToolsCancel");
        return true;
    }
    return false;
}

// 11. The wheel: the turn log's list, the lobby's race list, else the map's zoom.
void wheel(Game& g) {
    const obj_InputController& in = g.InputController;
    const obj_UIController& ui = g.UIController;
    const obj_ClientController& c = g.ClientController;
    const double x = in.PointerX, y = in.PointerY;
    // Step -1 is the wheel turned up and 1 is down, the same signs the list commands take. Up
    // therefore moves to earlier rows or zooms in.
    for (const int step : {-1, 1}) {
        if (!(step < 0 ? in.WheelUp : in.WheelDown)) continue;
        // With a log entry's detail open this case does not match, and the wheel goes on to the
        // race list or map tests.
        if (c.TurnLogOpen && !c.LogDetailOpen && inPanelX(ui, x) && y >= ui.PanelY &&
            y < ui.GUIHeight) {
            inputCommand(g, "MoveListSelection", step);
        } else if (ui.LobbyLayoutActive && onRaceList(ui, x, y)) {
            inputCommand(g, "LobbyCycleRace", step);
        } else if (in.OverMap) {
            // About the pointer, so the point under it stays in place.
            inputCommand(g, step < 0 ? "ZoomIn" : "ZoomOut", x, y);
        }
    }
}

// A direct drafting shortcut; the screens follow when it chose something.
void shortcut(Game& g, bool (*op)(Game&, int), const char* name, int digit) {
    // The call is reported whether or not it chose something; only a choice makes a new layout
    // due.
    if (op(g, digit)) g.ClientController.ScreenRevision.bump();
    inputCalled(g, name, "", digit);
}

// 12. The keyboard table: every row in order, several may act in one frame.
void keyboardTable(Game& g) {
    obj_ClientController& c = g.ClientController;
    const obj_ServerController& s = g.ServerController;
    const obj_UIController& ui = g.UIController;
    // Read once for the rows that use it, unlike the drafting test below, which reads the menu
    // flags at each call so that a menu opened by an earlier row counts for later ones.
    const bool lobby = ui.LobbyLayoutActive;
    const double centreX = ui.MapWidth / 2, centreY = ui.MapTop + ui.MapHeight / 2;
    auto drafting = [&c] { return c.PurchaseMenuOpen || c.MoveShipMenuOpen; };

    if (pressed(g, Key::R)) inputCommand(g, lobby ? "RaceRandom" : "Reset");
    if (lobby && pressed(g, Key::Up)) inputCommand(g, "LobbyCycleRace", -1);
    if (lobby && pressed(g, Key::Down)) inputCommand(g, "LobbyCycleRace", 1);
    if (s.NetworkMode != 0 && pressed(g, Key::T)) inputCommand(g, "Test");
    if (pressed(g, Key::KeypadPlus)) inputCommand(g, "ZoomIn", centreX, centreY);
    if (pressed(g, Key::KeypadMinus)) inputCommand(g, "ZoomOut", centreX, centreY);
    // The lobby, the turn log and the purchase drawer use the arrow keys themselves, so the map
    // does not pan behind them.
    if (!g.UIController.LobbyLayoutActive && !c.TurnLogOpen && !c.PurchaseMenuOpen) {
        // Held keys count as 0 or 1, so opposite keys cancel and two directions combine: right
        // with up pans by (8, -8). This repeats in each frame that a key stays down.
        const int right = held(g, Key::Right), left = held(g, Key::Left);
        const int down = held(g, Key::Down), up = held(g, Key::Up);
        if (right + left + down + up > 0)
            inputCommand(g, "Pan", (right - left) * 8, (down - up) * 8);
    }
    if (s.NetworkMode != 0 && pressed(g, Key::F11)) inputCommand(g, "RestartGame");
    if (pressed(g, Key::M) && !drafting()) inputCommand(g, "BeginMove");
    if (pressed(g, Key::G) && c.ChoosingTarget) inputCommand(g, "BeginManualRoute");
    if (pressed(g, Key::C) && !drafting()) inputCommand(g, "BeginCombat");
    if (pressed(g, Key::LeftBracket)) inputCommand(g, "AdjustMoveQuantity", -1);
    if (pressed(g, Key::RightBracket)) inputCommand(g, "AdjustMoveQuantity", 1);
    if (pressed(g, Key::A)) inputCommand(g, "SetMoveQuantityAll");
    if (pressed(g, Key::P) && !c.ChoosingTarget && !drafting()) inputCommand(g, "PurchaseUnit");
    if (c.PurchaseMenuOpen && pressed(g, Key::Left)) inputCommand(g, "CyclePurchaseCategory", -1);
    if (c.PurchaseMenuOpen && pressed(g, Key::Right)) inputCommand(g, "CyclePurchaseCategory", 1);
    for (int digit = 1; digit <= 9; ++digit) {
        if (!pressed(g, keyDigit(digit))) continue;
        // Shift+4 is the cheat menu's key, never a purchase.
        if (c.PurchaseMenuOpen && !(digit == 4 && held(g, Key::Shift))) {
            shortcut(g, scr_PurchaseShipShortcut, "scr_PurchaseShipShortcut", digit);
            // In category 1 the same digit goes to the structure shortcut as well, after the ship
            // shortcut has had it.
            if (c.PurchaseCategory == 1)
                shortcut(g, scr_PurchaseStructureShortcut, "scr_PurchaseStructureShortcut", digit);
        }
        if (c.MoveShipMenuOpen) shortcut(g, scr_MoveShipShortcut, "scr_MoveShipShortcut", digit);
    }
    if (pressed(g, Key::Enter) && !held(g, Key::Alt) && !c.TurnLogOpen) {
        // With the drawer on ships, Enter adds the draft: submitting here would pass the turn
        // and drop the draft the player just made.
        const bool drawerShips = c.PurchaseMenuOpen && c.PurchaseCategory == 0;
        // The first matching state wins: a move being drafted, then a route being edited, then the
        // ship drawer, and the turn is submitted when none applies. Alt+Enter is left out above,
        // and with the turn log open Enter has its own row below.
        inputCommand(g, c.MoveShipMenuOpen  ? "ConfirmMoveFleet"
                        : c.RouteEditActive ? "CommitManualRoute"
                        : drawerShips       ? "CommitPurchaseShip"
                                            : "SubmitTurn");
    }
    if (pressed(g, Key::Esc) && (c.ChoosingTarget || drafting())) inputCommand(g, "CancelDraft");
    if (pressed(g, Key::Tab) && c.TurnLogOpen) inputCommand(g, "ReviewOrder");
    if (pressed(g, Key::Enter) && c.TurnLogOpen && !c.LogDetailOpen)
        inputCommand(g, "OpenLogDetail");
    // Closes the detail and leaves the log open. This row and the one that opens the detail test
    // opposite states of LogDetailOpen.
    if (pressed(g, Key::Esc) && c.TurnLogOpen && c.LogDetailOpen) inputCommand(g, "CloseLogDetail");
    if (c.TurnLogOpen && !c.LogDetailOpen) {
        if (pressed(g, Key::Up)) inputCommand(g, "MoveListSelection", -1);
        if (pressed(g, Key::Down)) inputCommand(g, "MoveListSelection", 1);
    }
    if (c.TurnLogOpen && !c.LogDetailOpen) {
        if (pressed(g, Key::Left)) inputCommand(g, "PreviousTurnLog");
        if (pressed(g, Key::Right)) inputCommand(g, "NextTurnLog");
    }
    if (pressed(g, Key::F9)) {
        // The developer host commands are a seam the developer tools set.
        const auto& serverCommand = g.ServerController.SessionSeamsSet.scr_ServerCommand;
        // The hook may be unset, in which case F9 does nothing and no call is reported.
        if (serverCommand) {
            serverCommand(g, "TestBlockade");
            inputCalled(g, "server", "TestBlockade");
        }
    }
    if (s.NetworkMode == 0 && pressed(g, Key::H)) inputSession(g, "Host");
    if (s.NetworkMode == 0 && pressed(g, Key::J)) inputSession(g, "Join");
    if (s.NetworkMode == 1 && s.SessionPhase == 0 && pressed(g, Key::N))
        inputSession(g, "ToggleNPCs");
    // Available before play starts and not for a loaded campaign. T also meets the Test row above,
    // since NetworkMode is 1 here.
    if (s.NetworkMode == 1 && s.SessionPhase == 0 && !s.LoadedCampaign && pressed(g, Key::T))
        inputSession(g, "CycleTurnTimeLimit");
    if (s.NetworkMode != 0 && pressed(g, Key::L)) inputCommand(g, "ToggleTurnLog");
    if (s.NetworkMode != 0 && !c.ChoosingTarget && c.SessionPhase == 1 && pressed(g, Key::O))
        inputCommand(g, "ToggleOrders");
    if (pressed(g, Key::F7)) inputSession(g, "Start");
    const bool devHost = s.DevelopmentMode && s.NetworkMode == 1;
    // Runs a check to its end and then reports it by name, so a report means that the call
    // returned.
    auto runCheck = [&g](void (*op)(Game&), const char* name) {
        op(g);
        inputCalled(g, name, "");
    };
    // The two checks run one after the other in this order on a single key press.
    if (devHost && pressed(g, Key::F8)) {
        runCheck(devKeyFirstStrikeCheck, "scr_TestAsteroidBaseFirstStrike");
        runCheck(devKeyCripplingCheck, "scr_TestCripplingShots");
    }
    if (devHost && pressed(g, Key::F5)) runCheck(devKeyScaleCheck, "scr_ScalabilityTests");
    if (devHost && pressed(g, Key::F12))
        runCheck(devKeyMixedCombatTrace, "scr_TestMixedFleetCombatLog");
}

}  // namespace

void inputMapAndKeys(Game& g) {
    obj_InputController& in = g.InputController;
    // A swipe ends the frame's work here, so the finger's release cannot also tap a button or
    // click the map.
    if (swipe(g)) return;
    // Must be set before the pinch, press, drag, release and wheel steps, which all read it.
    in.OverMap = inMap(g.UIController, in.PointerX, in.PointerY);
    if (pinch(g)) return;
    // These four run in this order because they share MapCaptured and Dragged: press sets the
    // capture, tap may cancel it, drag may mark it as a pan, and release clicks only if the
    // capture survived undragged. A press and release within one frame still works as a click.
    press(g);
    tap(g);
    drag(g);
    release(g);
    if (listScreenKeys(g)) return;
    // With no pointer held there is nothing left to drag, so a capture cannot outlive its press
    // even if no release was seen.
    if (!inputFrame(g).pointer[0].held) in.MapCaptured = false;
    wheel(g);
    keyboardTable(g);
}
