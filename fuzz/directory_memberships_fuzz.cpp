// The directory client's two ini files from the input: "DirectoryMemberships.ini" read into
// the other servers' rows and written back, and "ResumeTurns.ini" read for the rows' status,
// the offline target and the marking of a turn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/client_files.h"
#include "client/directory_memberships.h"
#include "client/resume_polling.h"
#include "game.h"
#include "net/seat_ids.h"
#include "platform/test_platform.h"

namespace {

// One signed-in directory client that the inputs share; its host address and port are what the row
// check and the offline target below are compared with.
struct Client {
    TestPlatform platform;
    Game game{platform};
    Client() {
        obj_ServerController& s = game.ServerController;
        s.NetworkMode = 2;
        s.ClientAuthState = 3;
        s.DirectoryClientActive = true;
        s.DirectoryClientPurpose = 2;
        s.ClientKeswynAuthentication = s.SharedAuthIntegrationEnabled = true;
        s.SharedAuthBaseURL = "https://a.example";
        s.SharedAuthUsername = "bob";
        s.HostAddress = "dir.example";
        s.HostPort = 6510;
        // Both branches write their ini file under this root, so it has to exist before the first
        // input.
        platform.files().makeDirs(clientJoinedGamesRoot(game));
    }
};

Client& client() {
    // Built on the first call and never freed, so what one input leaves in the game is still there
    // for the next; each branch therefore rewrites its file and sets its own rows first.
    static auto* c = new Client();
    return *c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Client& c = client();
    Game& g = c.game;
    obj_ServerController& s = g.ServerController;
    FileSystem& fs = c.platform.files();
    const std::string root = clientJoinedGamesRoot(g);
    // The low bit of the first byte picks the file: 0x02 tests the memberships, 0x03 the resume
    // turns. A one-byte input writes an empty file.
    if (data[0] % 2 == 0) {
        fs.writeAll(pathJoin(root, kDirectoryMembershipsFile), text);
        scr_ClientDirectoryReadOtherRows(g);
        if (s.DirectoryOtherRows.size() > 4096) __builtin_trap();
        // An accepted row has both id halves non-zero, a valid label and an endpoint other than
        // this client's own server.
        for (const DirectoryOtherRow& r : s.DirectoryOtherRows)
            if (r.high == 0 || r.low == 0 || r.endpoint == "dir.example:6510" ||
                !scr_PlayerNameValid(r.label))
                __builtin_trap();
        // The write-back runs on top of whatever rows the input's text left: a pending row, a
        // joined row whose name holds a bar, then the removal of 9/2.
        s.DirectoryPendingRows = {{9, 2, "Nova"}};
        scr_ClientDirectoryRememberRows(g, true);
        scr_ClientDirectoryRememberRows(g, true, DirectoryClientRow{9, 3, "Nova|Two"});
        scr_ClientDirectoryForgetLobby(g, 9, 2);
    } else {
        fs.writeAll(pathJoin(root, kResumeTurnsFile), text);
        // Parallel arrays, one index per row: 4/5 is at turn 3 and not submitted, 4/6 at turn 1
        // and submitted.
        s.DirectoryResumeCount = 2;
        s.DirectoryResumeHighAR = {4, 4};
        s.DirectoryResumeLowAR = {5, 6};
        s.DirectoryResumeTurnAR = {3, 1};
        s.DirectoryResumeSubmittedAR = {false, true};
        scr_ClientResumeRefreshStatus(g);
        // The refresh must leave one flag for each of the two rows, whatever the text says.
        if (s.DirectoryResumeNewAR.size() != 2) __builtin_trap();
        // Finding no target is a valid result; a returned one must name an existing file.
        if (const auto t = scr_ClientResumeOfflineTarget(g, "dir.example", 6510, 4, 5);
            t && !fs.exists(t->path))
            __builtin_trap();
        (void)scr_ClientResumeMarkOpened(g, 4, 5, 2, 7, 8);
    }
    return 0;
}
