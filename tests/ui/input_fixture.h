// A started Game past the title whose input a test scripts frame by frame, with the commands
// each step sent gathered in order.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ui/input_step.h"
#include "ui/ui_controller.h"
#include "ui_fixture.h"

struct TestButton {
    std::string command;
    double value, x, y, width;
};

struct InputGame : UiGame {
    ScriptedInput& in = t->platform.input_;
    std::vector<InputSent> sent;
    // What the screen shows, put back after every layout pass: the buttons and the geometry.
    std::vector<TestButton> buttons;
    std::function<void(Game&)> screen;

    InputGame() {
        start();
        g.global.StartupPresentationPhase = 2;
    }

    // The map viewport [0, 720) x [56, 540), the panel to its right from y 56.
    static void playingScreen(Game& gg) {
        obj_UIController& ui = gg.UIController;
        ui.MapTop = 56;
        ui.MapWidth = 720;
        ui.MapHeight = 484;
        ui.PanelX = 720;
        ui.PanelY = 56;
        ui.PanelWidth = 560;
        ui.GUIHeight = 720;
    }

    // One frame: the start-of-frame layout, the screen, the input step; then the next frame.
    void frame() {
        uiRelayoutIfDue(g);
        playingScreen(g);
        if (screen) screen(g);
        uiButtonClear(g.UIController);
        for (const TestButton& b : buttons)
            uiButtonAdd(g.UIController, b.command, b.command, b.value, b.x, b.y, b.width);
        scr_InputControllerStep(g);
        const auto& step = g.InputController.SentThisStep;
        sent.insert(sent.end(), step.begin(), step.end());
        in.nextFrame();
    }

    // What was sent, one line each: "Verb value extra" for client commands (numbers only
    // when one is not 0), "to:what ..." for the rest.
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (const InputSent& s : sent) {
            std::string line = s.to == "client" ? s.what
                               : s.what.empty() ? s.to
                                                : s.to + ":" + s.what;
            if (s.value != 0 || s.extra != 0) {
                char numbers[64];
                std::snprintf(numbers, sizeof numbers, " %g %g", s.value, s.extra);
                line += numbers;
            }
            out.push_back(line);
        }
        return out;
    }
    // Forgets what was sent so far.
    void clear() { sent.clear(); }

    // A press of pointer 0 at (x, y), a move to (x2, y2) while held, and the release there.
    void pressMoveRelease(double x, double y, double x2, double y2) {
        in.pointer(0, x, y, true);
        frame();
        in.pointer(0, x2, y2, true);
        frame();
        in.pointer(0, x2, y2, false);
        frame();
    }
};
