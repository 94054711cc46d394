// The private-directory admission messages (52, 53, 54) and the device files' readers: seat
// device sets, the guest-id registry, pairing codes and seat bindings, from the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "directory/private_directory_admission.h"
#include "game.h"
#include "net/private_seat_wire.h"
#include "platform/test_platform.h"
#include "storage/private_seat_files.h"

namespace {

// Built once and shared by every input, so files written for one input are still on disk for the
// next. The folder is named for campaign 7-9, the same pair of ids that the cases below pass to
// the readers.
struct Host {
    TestPlatform platform;
    Game game{platform};
    std::string folder;
    Host() {
        obj_ServerController& s = game.ServerController;
        s.SaveRoot = platform.dataRoot();
        s.PrivateDirectoryHostActive = true;
        folder = pathJoin(s.SaveRoot, "Campaign_7-9");
        platform.files().makeDirs(folder);
    }
};

// Allocated once and never deleted, so the Host's destructor does not run at exit.
Host& host() {
    static auto* h = new Host();
    return *h;
}

void trapUnlessKey(const std::string& k) {
    if (!scr_PrivateSeatHex(k, kDeviceKeyDigits)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the reader, so an empty input has nothing to run, and size - 1 below
    // would wrap around.
    if (size < 1) return 0;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    const std::string text(reinterpret_cast<const char*>(body), n);
    Host& h = host();
    Game& g = h.game;
    FileSystem& fs = h.platform.files();
    // The remainder spreads all byte values over the five cases: 7 gives 2, the guest-id registry,
    // and 9 gives 4, the default.
    switch (data[0] % 5) {
        case 0: {
            if (auto nonce = readDirectoryChallenge(body, n); nonce && nonce->size() != 64)
                __builtin_trap();
            if (auto proof = readDirectoryProof(body, n);
                proof && (proof->key.size() != 128 || proof->signature.size() != 128))
                __builtin_trap();
            (void)readDirectoryAccepted(body, n);
            break;
        }
        case 1: {
            // The write's result can be ignored, because the checks below must hold for whatever
            // the file contains.
            fs.writeAll(pathJoin(h.folder, kPrivateSeatDevicesFile), text);
            const auto set = scr_PrivateSeatReadDevices(g, h.folder, 7, 9, 3, 4);
            if (set.size() > kSeatDeviceLimit) __builtin_trap();
            for (const std::string& k : set) trapUnlessKey(k);
            break;
        }
        case 2: {
            const std::string path = pathJoin(g.ServerController.SaveRoot, kDevicePrincipalsFile);
            fs.writeAll(path, text);
            // The key is fixed and has 128 characters, the length case 0 demands of a proof's key,
            // so only the registry text varies. Zero passes the check; a negative id or one at the
            // limit traps.
            const int64_t id = scr_PrivateDirectoryPrincipal(g, std::string(128, 'a'));
            if (id < 0 || id >= kGuestIdLimit) __builtin_trap();
            break;
        }
        case 3: {
            // This byte is also the first of the file's text: '1' (0x31) selects the lobby path,
            // '0' (0x30) the other.
            const bool lobby = n > 0 && (body[0] & 1);
            const std::string path = scr_PrivateSeatCodePath(g, 7, 9, lobby);
            fs.writeAll(path, text);
            for (const PrivatePairGrant& grant : scr_PrivateSeatReadCodes(g, path, 7, 9, lobby)) {
                if (!scr_PrivateSeatHex(grant.code, kPairCodeDigits) || grant.seat_high <= 0)
                    __builtin_trap();
            }
            break;
        }
        default: {
            const std::string path = scr_PrivateDirectoryPendingDevicePath(g, 7, 9);
            fs.writeAll(path, text);
            (void)scr_PrivateDirectorySeatAccount(g, 7, 9, 1);
            (void)scr_PrivateDirectoryReleasePendingSeat(g, 7, 9, 1, false);
            // Removed so that the next input does not start with this one's pending seat.
            fs.removeFile(path);
            break;
        }
    }
    return 0;
}
