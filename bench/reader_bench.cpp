// The reader panel lays out and draws every frame while it shows: its geometry pass (metrics,
// content, row layout) and its draw must stay well under a millisecond on the largest content
// a turn produces: a round's log of 512 rows, and one combat group of 256 member routes.
// Both on the recording back end at 1280x720; the rows are filled here the way a content
// builder fills them, once per pass.
#include <benchmark/benchmark.h>

#include <string>

#include "app/application.h"
#include "game.h"
#include "platform/test_platform.h"
#include "screens/gui_frame.h"
#include "screens/reader/reader_content.h"
#include "screens/reader/reader_draw.h"
#include "screens/reader/reader_geometry.h"

namespace {

struct ReaderGame {
    TestPlatform platform;
    Game g{platform};
    ReaderGame() {
        scr_ApplicationCreate(g);
        g.global.StartupPresentationPhase = 2;
        g.ClientController.TurnLogOpen = true;
        g.UIController.MenuSize = 1;
    }
    void pass(void (*fill)(Game&)) {
        readerPanelMetrics(g);
        scr_ReaderContent(g);
        fill(g);
        readerRowLayout(g);
        readerDrawExtras(g);
        platform.drawing_.log.clear();
        GuiFrame f{g, platform.drawing_, g.UIController};
        scr_DrawReader(f);
    }
};

void logRows(Game& g) {
    for (int i = 0; i < 512; ++i)
        scr_ReaderAdd(g,
                      "Round 12: fleet " + std::to_string(i) +
                          " of 14 frigates and 3 dreadnoughts attacked 4/7 and won#Losses: 2 "
                          "frigates",
                      i % 3 == 0 ? "OpenCombatLog" : "", i);
}

void groupRows(Game& g) {
    obj_UIController& ui = g.UIController;
    scr_ReaderAdd(g, "Combat group 1: 256 fleets to 9/4", "SelectCombatGroup", 0);
    ui.ReaderRouteRowsAR[0] = 256;
    ui.ReaderRouteColsAR[0] = 16;
    ui.ReaderRouteLabelWidthAR[0] = 96;
    ui.ReaderRouteCellWidthAR[0] = 40;
    auto& labels = ui.ReaderRouteLabelsAR[0];
    auto& cells = ui.ReaderRouteCellsAR[0];
    labels.resize(256);
    cells.assign(256, std::vector<std::string>(16));
    for (int l = 0; l < 256; ++l) {
        labels[size_t(l)] = "Fleet " + std::to_string(l + 1);
        for (int c = 0; c < 16; ++c)
            if ((l + c) % 3 != 0)
                cells[size_t(l)][size_t(c)] =
                    std::to_string(c + 1) + "/" + std::to_string(l % 8 + 1);
    }
}

void BM_ReaderLog512(benchmark::State& state) {
    ReaderGame r;
    r.g.UIController.ReaderKind = 9;
    for (auto _ : state) {
        r.pass(logRows);
        r.g.UIController.ReaderScroll = (r.g.UIController.ReaderScroll + 60) % 20000;
        benchmark::DoNotOptimize(r.g.UIController.ReaderMaxScroll);
    }
}
BENCHMARK(BM_ReaderLog512)->Unit(benchmark::kMicrosecond);

void BM_ReaderRouteGroup256(benchmark::State& state) {
    ReaderGame r;
    r.g.UIController.ReaderKind = 7;
    for (auto _ : state) {
        r.pass(groupRows);
        benchmark::DoNotOptimize(r.g.UIController.ReaderMaxScroll);
    }
}
BENCHMARK(BM_ReaderRouteGroup256)->Unit(benchmark::kMicrosecond);

}  // namespace
