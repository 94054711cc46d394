// The remembered sign-in record as the device store hands it back, through the parser and the
// hold that reads it, and the sign-in answer whose key and secret the hold then stores.
#include <cstddef>
#include <cstdint>
#include <string>

#include "accounts/native_extension.h"
#include "accounts/remembered_signin.h"
#include "game.h"
#include "platform/test_platform.h"

namespace {

// A store that answers every read with the input and keeps what it is asked to write.
struct FuzzStore : DesktopNativeExtension {
    std::string record;
    int status = 1;
    std::string written;
    int writes = 0;
    int qv_android_available() override { return 1; }
    int qv_android_lock(int, const std::string&, int) override { return 1; }
    std::string qv_android_read(int, const std::string&) override { return record; }
    int qv_android_status() override { return status; }
    int qv_android_write(int, const std::string&, const std::string& keyAndSecret,
                         double) override {
        written = keyAndSecret;
        ++writes;
        return 1;
    }
    int qv_android_delete(int, const std::string&) override { return 1; }
};

struct Device {
    TestPlatform platform;
    Game game{platform};
    FuzzStore store;
    Device() {
        game.ServerController.Native = &store;
        if (!scr_SharedAuthRememberInit(game)) __builtin_trap();
    }
};

Device& device() {
    static auto* d = new Device();
    return *d;
}

bool usableField(const std::string& s) {
    return !s.empty() && s.find('|') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Device& d = device();
    obj_ServerController& s = d.game.ServerController;
    std::string key, secret;
    const bool parsed = sharedAuthRememberRecordParse(text, key, secret);
    if (parsed != (usableField(key) && usableField(secret))) __builtin_trap();
    if (!parsed && (!key.empty() || !secret.empty())) __builtin_trap();

    if (data[0] % 2 == 0) {
        // The record as read under the hold: taken exactly when the parser takes it.
        d.store.record = text;
        d.store.status = data[0] % 3 == 0 ? 1 : 2;
        const bool held = scr_SharedAuthRememberAcquire(d.game, "fuzzpilot", 0);
        if (d.store.status == 1 && held != parsed) __builtin_trap();
        if (held && d.store.status == 1 &&
            (s.SharedAuthRememberKey != key || s.SharedAuthRememberSecret != secret))
            __builtin_trap();
    } else {
        // A sign-in answer stored under a hold on a good record: what reaches the store is
        // one printable key and secret joined by a single bar, or nothing.
        d.store.record = "v2|key|secret|99";
        d.store.status = 1;
        if (!scr_SharedAuthRememberAcquire(d.game, "fuzzpilot", 0)) __builtin_trap();
        const int before = d.store.writes;
        const bool stored = scr_SharedAuthRememberStore(d.game, text);
        if (stored != (d.store.writes == before + 1)) __builtin_trap();
        if (stored) {
            const size_t bar = d.store.written.find('|');
            if (bar == std::string::npos || bar == 0 || bar + 1 == d.store.written.size() ||
                d.store.written.find('|', bar + 1) != std::string::npos)
                __builtin_trap();
            for (char ch : d.store.written)
                if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126)
                    __builtin_trap();
        }
    }
    (void)scr_SharedAuthRememberUnlock(d.game);
    if (s.SharedAuthRememberHeld || !s.SharedAuthRememberKey.empty()) __builtin_trap();
    return 0;
}
