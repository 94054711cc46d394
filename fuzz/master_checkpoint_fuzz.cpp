// Feeds arbitrary bytes to the master checkpoint loader as a checkpoint file: it may refuse
// or load, but never read past its input, crash or leave a refused file half applied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game.h"
#include "platform/test_platform.h"
#include "sim/world_state.h"
#include "storage/data_root.h"
#include "storage/master_checkpoint_loader.h"

namespace {

struct Fixture {
    TestPlatform platform;
    Game game{platform};
    std::string path;
    Fixture() {
        worldStateCreate(game);
        scr_SaveInit(game);
        game.ServerController.NetworkMode = 1;
        path = pathJoin(platform.dataRoot(), "fuzz.hxl");
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();  // kept for the whole run; the temporary root stays
    return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    if (!f.platform.files().writeAll(f.path,
                                     std::string_view(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    const std::string before = f.game.ServerController.SaveLastMasterPath;
    const int turn = f.game.WorldState.TurnNumber;
    const bool loaded = scr_SaveLoadMaster(f.game, f.path).run();
    if (!loaded &&
        (f.game.ServerController.SaveLastMasterPath != before ||
         f.game.WorldState.TurnNumber != turn || f.game.ServerController.SaveLastError.empty())) {
        __builtin_trap();
    }
    return 0;
}
