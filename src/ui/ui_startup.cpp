#include "ui/ui_startup.h"

#include "game.h"
#include "host/galaxy_startup.h"
#include "screens/reader/reader_draw.h"
#include "ui/button_drawing.h"

void uiVisibleButtons(const Game& g, double k, std::vector<VisibleButton>& out) {
    if (galaxyStartupProgress(g).visible) return;
    const obj_UIController& ui = g.UIController;
    for (int i = 0; i < ui.ButtonCount; ++i) {
        const size_t b = static_cast<size_t>(i);
        if (ui.ButtonWidthAR[b] <= 0) continue;
        out.push_back({uiButtonLabelShown(ui.ButtonCommandAR[b], ui.ButtonLabelAR[b]),
                       ui.ButtonXAR[b] * k, ui.ButtonYAR[b] * k, ui.ButtonWidthAR[b] * k,
                       ui.ButtonHeight * k});
    }
    readerVisibleButtons(g, k, out);
}
