// Feeds arbitrary bytes to the snapshot decoder and the client's apply: neither may read past
// its input, and a refused message must leave the client as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "client/snapshot_apply.h"
#include "game.h"
#include "net/snapshot_message.h"
#include "platform/test_platform.h"

namespace {

struct Client {
    TestPlatform platform;
    Game g{platform};
    Client() {
        worldStateCreate(g);
        scr_InitShipLibrary(g, g.ClientController);
        scr_InitStructureLibrary(g, g.ClientController);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client* client = new Client;
    // An exact-size copy, so any read beyond the message is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    for (size_t i = 0; i < size; ++i) copy[i] = data[i];
    SnapshotData d;
    const bool valid = snapshotDecode(copy.get(), size, client->g.ClientController, d);
    obj_ClientController& c = client->g.ClientController;
    const int turn = c.TurnNumber, stars = c.StarCount, rows = c.ResultCount;
    const bool applied = scr_NetworkApplySnapshot(client->g, copy.get(), size);
    if (applied != valid && !client->g.ServerController.UploadAfterReconnect) std::abort();
    if (!applied && (c.TurnNumber != turn || c.StarCount != stars || c.ResultCount != rows))
        std::abort();
    return 0;
}
