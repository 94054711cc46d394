/*
 * Builds the screen that asks where to join. The layout adds the buttons with zeros for their
 * places, and the placement then walks the button lists and gives each its width and position. The
 * placement therefore has to run after the layout, and it knows the buttons by command text and by
 * the order they were added in. The retry button and the paragraph read the same flag and address
 * from the server controller, so they appear and change together.
 */
#include "screens/session/join_mode.h"

#include <algorithm>
#include <cmath>

#include "game.h"
#include "screens/gui_frame.h"
#include "screens/panel_text.h"
#include "storage/save_codec.h"
#include "text/text.h"
#include "ui/ui_controller.h"

namespace {

constexpr double kParagraphY = 34;
constexpr double kGap = 8;

// The recent hosts that can be shown: the count kept within the rows that exist.
int recentHosts(const obj_ServerController& s) {
    // The label reads all four lists at one index without a check, so the shortest list sets the
    // limit. A count of 8 with only 3 ports stored gives 3 rows, and a negative count gives none.
    const size_t rows = std::min({s.RecentHostAddressAR.size(), s.RecentHostPortAR.size(),
                                  s.RecentHostGalaxyAR.size(), s.RecentHostUsedAR.size(),
                                  static_cast<size_t>(kRecentHostRows)});
    return std::clamp(s.RecentHostCount, 0, static_cast<int>(rows));
}

std::string paragraph(const Game& g) {
    const obj_ServerController& s = g.ServerController;
    if (s.ConnectionRetryAvailable)
        return scr_TextFormat(
            g, "Last connection to {0}:{1} did not finish. Retry it or start a new join.",
            s.HostAddress, s.HostPort);
    return std::string(scr_Text(g, "Connect to a host that is creating a new galaxy."));
}

}  // namespace

// The index must lie within all four recent-host lists; the layout ensures this by looping up to
// recentHosts.
std::string joinModeRecentLabel(const Game& g, int index) {
    const obj_ServerController& s = g.ServerController;
    const size_t i = static_cast<size_t>(index);
    std::string part = s.RecentHostGalaxyAR[i].empty() ? std::string(scr_Text(g, "Unknown galaxy"))
                                                       : s.RecentHostGalaxyAR[i];
    part += " / " + s.RecentHostAddressAR[i] + ":" + std::to_string(s.RecentHostPortAR[i]);
    // A used time of zero or less leaves the date off the label.
    if (s.RecentHostUsedAR[i] > 0) part += " / " + scr_FormatSaveTimestamp(s.RecentHostUsedAR[i]);
    return scr_TextFormat(g, "Recent: {0}", part);
}

void joinModeLayout(Game& g) {
    obj_UIController& ui = g.UIController;
    const obj_ServerController& s = g.ServerController;
    if (s.ConnectionRetryAvailable)
        uiButtonAdd(ui, "RetryJoin", scr_TextFormat(g, "Retry {0}:{1}", s.HostAddress, s.HostPort),
                    0, 0, 0, 0);
    uiButtonAdd(ui, "JoinKeswyn", std::string(scr_Text(g, "Keswyn")), 0, 0, 0, 0);
    uiButtonAdd(ui, "JoinNew", std::string(scr_Text(g, "Enter host address")), 0, 0, 0, 0);
    const int recent = recentHosts(s);
    // Commands are numbered from 1 while the lists start at 0, so SelectRecentHost1 stands for
    // index 0.
    for (int n = 0; n < recent; ++n)
        uiButtonAdd(ui, "SelectRecentHost" + std::to_string(n + 1), joinModeRecentLabel(g, n), 0, 0,
                    0, 0);
    uiButtonAdd(ui, "JoinModeCancel", std::string(scr_Text(g, "Cancel [Esc]")), 0, 0, 0, 0);
}

// The recent hosts' labels are long (galaxy, endpoint and date): each takes a row of its own,
// nearly the panel's whole width, below "Enter host address", instead of a half-width slot where
// the label had to shrink under 10 pixels.
void joinModePlacement(Game& g) {
    obj_UIController& ui = g.UIController;
    ui.ButtonHeight = ui.MenuSize == 2 ? 60 : 30;
    const double h = ui.ButtonHeight, step = h + kGap;
    const double width = (ui.PanelWidth - 40) / 2;
    auto recent = [](const std::string& command) {
        return command.rfind("SelectRecentHost", 0) == 0;
    };
    int recents = 0;
    // The recent rows are counted first, because the top of the block depends on how many rows
    // stand below it.
    for (const std::string& command : ui.ButtonCommandAR) recents += recent(command) ? 1 : 0;
    // The two fixed rows are the centred first button and the pair under it. The retry button is
    // not counted: it goes one step above the block.
    const int rows = 2 + recents;
    // From the title the panel's plate ends 12 above the window's foot; the block stands inside
    // it.
    const double foot = g.global.StartupTitleHierarchyActive && !ui.LobbyLayoutActive
                            ? ui.GUIHeight - 12
                            : ui.GUIHeight;
    // With a foot of 720, buttons 30 high and 3 recent hosts there are 5 rows 38 apart: the top is
    // 720 - 8 - 30 - 152 = 530, and the last row ends at 712, one gap above the foot.
    const double top = foot - kGap - h - (rows - 1) * step;
    int slot = 0, row = 0;
    for (size_t i = 0; i < ui.ButtonCommandAR.size(); ++i) {
        const std::string& command = ui.ButtonCommandAR[i];
        ui.ButtonWidthAR[i] = width;
        if (command == "RetryJoin") {
            ui.ButtonXAR[i] = ui.PanelX + (ui.PanelWidth - width) / 2;
            ui.ButtonYAR[i] = top - step;
        } else if (recent(command)) {
            ui.ButtonWidthAR[i] = ui.PanelWidth - 16;
            ui.ButtonXAR[i] = ui.PanelX + 8;
            ui.ButtonYAR[i] = top + (2 + row++) * step;
        } else if (const int sIndex = slot++; sIndex == 0) {
            ui.ButtonXAR[i] = ui.PanelX + (ui.PanelWidth - width) / 2;
            ui.ButtonYAR[i] = top;
        } else {
            // Slots 1 and 2 become the left and right halves of one row, with 16 free at both
            // panel edges. A fourth ordinary button would land on the left half again.
            ui.ButtonXAR[i] = ui.PanelX + 16 + ((sIndex - 1) % 2) * (width + kGap);
            ui.ButtonYAR[i] = top + step;
        }
    }
}

void joinModeDraw(const GuiFrame& f) {
    const PanelText t{f};
    t.heading(scr_Text(f.g, "JOIN A GALAXY"));
    t.paragraph(kParagraphY, paragraph(f.g));
}
