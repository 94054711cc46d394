// A started Game past the title on the recording back end, and one GUI frame drawn from it.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "screens/gui_frame.h"
#include "ui/ui_controller.h"
#include "ui/ui_fixture.h"
#include "ui/ui_fonts.h"

// Seat 1 of 2 in play with six known stars that nobody owns yet.
inline void sixStarMirror(obj_ClientController& m) {
    m.StarCount = 6;
    m.PlayerCount = 2;
    m.StarIDAR = {1, 2, 3, 4, 5, 6};
    m.StarKnownAR.assign(6, true);
    m.StarIntelAR.assign(6, true);
    m.StarOwnerAR.assign(6, 0);
    m.StarUnitsAR.assign(6, 0);
    m.StarUnitOwnerAR.assign(6, 0);
    m.StarShipCountAR.resize(6, m.ShipTypeCount, 0);
    m.StarStructureAR.resize(6, m.StructureTypeCount, false);
    m.LocalPlayerID = 1;
    m.SessionPhase = 1;
    m.PlayerRaceIDAR[0] = m.PlayerRaceIDAR[1] = 1;
}

struct ScreensGame : UiGame {
    ScreensGame() {
        start();
        g.global.StartupPresentationPhase = 2;
    }
    obj_ClientController& c() { return g.ClientController; }
    obj_ServerController& s() { return g.ServerController; }
    obj_UIController& ui() { return g.UIController; }
    // A seat in the client's mirror (row = player id - 1).
    void seat(int row, const std::string& name) {
        c().PlayerNameAR[size_t(row)] = name;
        c().PlayerCount = std::max(c().PlayerCount, row + 1);
    }
    // The local player in play on a plain host's own seat.
    void inPlay() {
        s().NetworkMode = 1;
        s().HostPlayerSlot = 0;
        c().SessionPhase = 1;
        c().LocalPlayerID = 1;
        seat(0, "Ann");
    }
    GuiFrameReport frame() {
        d.log.clear();
        return scr_UIGuiDraw(g, d, g.UIController);
    }
    // The texts drawn, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const std::string& l : d.log) {
            if (l.rfind("text \"", 0) != 0) continue;
            out.push_back(l.substr(6, l.find('"', 6) - 6));
        }
        return out;
    }
    bool drew(const std::string& text) const {
        for (const std::string& t : texts())
            if (t == text) return true;
        return false;
    }
    // Index in the log of the first text line with this text, -1 when none.
    int position(const std::string& text) const {
        for (size_t i = 0; i < d.log.size(); ++i)
            if (d.log[i].rfind("text \"" + text + "\"", 0) == 0) return int(i);
        return -1;
    }

    // Clicks the middle of `label` where the last frame drew it, in the command buttons' font;
    // false when the frame drew no such text.
    bool clickDrawnLabel(const std::string& label) {
        const std::string head = "text \"" + label + "\" at ";
        double x = -1, y = -1, k = 1;
        for (const std::string& l : d.log)
            if (l.rfind(head, 0) == 0)
                (void)std::sscanf(l.c_str() + head.size(), "%lf,%lf s%lf", &x, &y, &k);
        if (x < 0) return false;
        d.setFont(uiFontForRole(g, d, 2));
        const double scale = d.guiScale();
        t->platform.input_.click((x + d.textWidth(label) * k / 2) * scale,
                                 (y + d.textHeight(label) * k / 2) * scale);
        return true;
    }
};
