// Opens the combat replay viewer on arbitrary replay texts and plays and draws what opens: a
// text opens exactly when it validates, and whatever opens plays to its end without reading
// outside its units or events.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "game.h"
#include "platform/test_platform.h"
#include "replay/combat_replay_format.h"
#include "screens/replay/combat_replay.h"
#include "screens/replay/combat_replay_draw.h"

namespace {

struct Viewer {
    TestPlatform platform;
    Game g{platform};
    Viewer() { scr_ApplicationCreate(g); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Viewer* v = new Viewer;
    Game& g = v->g;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool valid = scr_CombatReplayValidate(g, text);
    obj_CombatReplay* r = scr_CombatReplayOpen(g, text);
    if ((r != nullptr) != valid) std::abort();
    if (r == nullptr) return 0;
    r->ReplaySpeed = 8;
    // Every event takes at most a few hundred frames at this speed.
    const int limit = 200 + r->ReplayEventCount * 64;
    for (int f = 0; f < limit && !r->ReplayFinished; ++f) {
        scr_CombatReplayStep(g);
        if (f % 16 == 0) {
            v->platform.drawing_.log.clear();
            scr_CombatReplayDraw(g, v->platform.drawing_);
        }
    }
    if (!r->ReplayFinished) std::abort();
    scr_CombatReplayDestroy(g);
    return 0;
}
