// Feeds arbitrary bytes to the territory fixture's parser as the fixture's text: it may refuse
// or parse, but never throw, crash or hand back a fixture that breaks one of its rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devtools/territory_fixture.h"
#include "game.h"
#include "platform/test_platform.h"
#include "sim/world_state.h"

namespace {

struct Fixture {
    TestPlatform platform;
    Game game{platform};
    Fixture() { worldStateCreate(game); }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    const auto parsed = territoryScenarioParse(
        std::string_view(reinterpret_cast<const char*>(data), size), f.game.WorldState);
    if (!parsed) return 0;
    // What is handed back keeps the fixture's shape.
    if (parsed->stars.size() != size_t(kTerritoryStars) || parsed->players.size() < 2 ||
        parsed->players.size() > 50)
        std::abort();
    return 0;
}
