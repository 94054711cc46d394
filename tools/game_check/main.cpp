// Opens what a finished game left behind, each file in a program of its own as a player would
// open it: a host checkpoint through the campaign loader, a seat's campaign cache through the
// offline opening. Prints the reason for each file that does not open.
//   quorvane-game-check master|cache FILE...
// QUORVANE_DATA_ROOT names the data root the files were written under. Exit 0 when all open.
#include <cstdio>
#include <memory>
#include <string>

#include "app/application.h"
#include "client/campaign_cache.h"
#include "game.h"
#include "platform/headless_platform.h"
#include "storage/master_checkpoint_loader.h"

namespace {

// True when the file opens; a fresh Game each time, so no file leans on the one before.
bool opens(bool master, const std::string& path, std::string& why) {
    auto platform = std::make_unique<HeadlessPlatform>();
    auto g = std::make_unique<Game>(*platform);
    scr_ApplicationCreate(*g);
    bool ok = false;
    if (master) {
        ok = scr_SaveLoadMaster(*g, path).run();
        why = g->ServerController.SaveLastError;
    } else {
        ok = scr_ClientLoadLatestCampaignCache(*g, path);
        why = g->ClientController.OrderStatus;
    }
    scr_ApplicationGameEnd(*g);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc >= 3 ? argv[1] : "";
    if (kind != "master" && kind != "cache") {
        std::fprintf(stderr, "usage: %s master|cache FILE...\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        std::string why;
        if (opens(kind == "master", argv[i], why)) continue;
        std::printf("%s does not open: %s\n", argv[i], why.c_str());
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
