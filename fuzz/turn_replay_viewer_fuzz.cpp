// Opens the turn replay viewer on arbitrary result rows (the input split at "\n" into the
// rows' replay texts) and plays and draws what loads: every row shows, every fleet holds the
// nodes it announced, and the round plays to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/application.h"
#include "client/result_log_groups.h"
#include "game.h"
#include "platform/test_platform.h"
#include "replay/turn_replay_load.h"
#include "screens/map/map_layers.h"
#include "screens/map/map_view.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/turn_replay.h"
#include "screens/replay/turn_replay_draw.h"

namespace {

struct Viewer {
    TestPlatform platform;
    Game g{platform};
    Viewer() {
        scr_ApplicationCreate(g);
        g.global.StartupPresentationPhase = 2;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Viewer* v = new Viewer;
    Game& g = v->g;
    obj_ClientController& c = g.ClientController;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    c.ResultCount = 0;
    size_t pos = 0;
    while (pos <= input.size() && c.ResultCount < int(c.ResultKindAR.size())) {
        const size_t end = std::min(input.find('\n', pos), input.size());
        const size_t i = size_t(c.ResultCount++);
        const std::string_view text = input.substr(pos, end - pos);
        // The first byte of a row picks its kind and whether it is a defence report.
        const unsigned char pick = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
        c.ResultKindAR[i] = pick % 4;
        c.ResultDefenseReportAR[i] = pick % 4 == 2 && (pick & 0x10);
        c.ResultMetaAR(int(i), 28) = (pick & 0x20) ? 1 : 0;
        c.ResultCombatReplayTextAR[i] = std::string(text);
        c.ResultReasonAR[i] = "row";
        pos = end + 1;
    }
    scr_RebuildResultLogGroups(g);
    int shown = 0;
    for (int r = 0; r < c.ResultCount; ++r)
        shown += !(c.ResultLogHiddenAR[size_t(r)] && c.ResultKindAR[size_t(r)] == 2);

    obj_TurnReplay* r = scr_TurnReplayOpen(g);
    if (r == nullptr || !r->TurnLoaded) std::abort();
    if (r->TurnEventCount > kTurnReplayMaxEvents) std::abort();
    if (!r->TurnTruncated && r->TurnEventCount < shown) std::abort();
    for (int e = 0; e < r->TurnEventCount; ++e) {
        const size_t k = size_t(e);
        if (r->TurnKindAR[k] == 'F' && r->TurnNodeAR[k].size() != size_t(r->TurnDataAR[k][6]) * 3)
            std::abort();
        if (r->TurnKindAR[k] == 'B' && !scr_CombatReplayValidate(g, r->TurnCombatAR[k]))
            std::abort();
    }
    // Every event skipped as soon as it starts; a battle's viewer closed by the player.
    for (int f = 0; f < 4 * r->TurnEventCount + 8 && !r->TurnFinished; ++f) {
        if (g.CombatReplay.Exists) scr_CombatReplayDestroy(g);
        r->TurnClock = 100000;
        scr_TurnReplayStep(g);
        if (f % 8 == 0) {
            v->platform.drawing_.log.clear();
            scr_MapDraw(g, v->platform.drawing_, mapDrawCaches(g));
            scr_TurnReplayDraw(g, v->platform.drawing_);
        }
    }
    if (!r->TurnFinished) std::abort();
    scr_TurnReplayClose(g);
    return 0;
}
