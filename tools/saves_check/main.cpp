// Opens every stored file of a finished game as the programs themselves would: each round's
// beginning checkpoint a host wrote under a data root, loaded as a directory loads it (the
// orders addenda only mark a round committed and are never loaded), and each campaign cache a
// player kept, opened offline (by its own path and through the player's latest-cache
// pointer). Names every file that does not open.
//   quorvane-saves-check [--checkpoints DATA_ROOT]... [--caches DATA_ROOT]...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/application.h"
#include "client/campaign_cache.h"
#include "directory/lobby_commands.h"
#include "game.h"
#include "platform/test_platform.h"
#include "storage/master_checkpoint_loader.h"

namespace {

namespace stdfs = std::filesystem;

// A program on the data root: a directory host for checkpoints, a desktop for caches.
struct Program {
    explicit Program(const std::string& dataRoot, bool directory) {
        platform.env_.set("QUORVANE_DATA_ROOT", dataRoot);
        scr_ApplicationCreate(g);
        if (directory) {
            g.ServerController.NetworkMode = 1;
            g.ServerController.DirectoryHostActive = true;
        }
    }
    TestPlatform platform;
    Game g{platform};
};

// The files under `root` whose names start with `prefix` and end with `suffix`, sorted.
std::vector<std::string> filesUnder(const std::string& root, const std::string& prefix,
                                    const std::string& suffix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (stdfs::recursive_directory_iterator it(root, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && name.size() >= prefix.size() + suffix.size() &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

int checkCheckpoints(const std::string& root) {
    int bad = 0;
    const std::vector<std::string> paths = filesUnder(root, "Master_BeginningState", ".hxl");
    for (const std::string& path : paths) {
        Program p(root, true);
        if (!scr_SaveLoadMaster(p.g, path).run()) {
            std::printf("checkpoint does not load: %s: %s\n", path.c_str(),
                        p.g.ServerController.SaveLastError.c_str());
            ++bad;
        }
        scr_ServerDirectoryUnload(p.g);
    }
    if (paths.empty()) {
        std::printf("no checkpoint under %s\n", root.c_str());
        ++bad;
    }
    std::printf("%zu checkpoints under %s\n", paths.size(), root.c_str());
    return bad;
}

int checkCaches(const std::string& root) {
    int bad = 0;
    const std::vector<std::string> paths = filesUnder(root, "", ".hxp");
    for (const std::string& path : paths) {
        Program p(root, false);
        if (!scr_ClientLoadLatestCampaignCache(p.g, path)) {
            std::printf("cache does not open: %s: %s\n", path.c_str(),
                        p.g.ClientController.OrderStatus.c_str());
            ++bad;
        }
    }
    Program latest(root, false);
    if (!scr_ClientLoadLatestCampaignCache(latest.g, "")) {
        std::printf("the latest cache of %s does not open: %s\n", root.c_str(),
                    latest.g.ClientController.OrderStatus.c_str());
        ++bad;
    }
    std::printf("%zu caches under %s\n", paths.size(), root.c_str());
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    int bad = 0, roots = 0;
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc || (flag != "--checkpoints" && flag != "--caches")) {
            std::fprintf(stderr, "usage: %s [--checkpoints DATA_ROOT]... [--caches DATA_ROOT]...\n",
                         argv[0]);
            return 2;
        }
        bad += flag == "--checkpoints" ? checkCheckpoints(argv[i + 1]) : checkCaches(argv[i + 1]);
        ++roots;
    }
    if (roots == 0) {
        std::fprintf(stderr, "nothing to check\n");
        return 2;
    }
    return bad == 0 ? 0 : 1;
}
