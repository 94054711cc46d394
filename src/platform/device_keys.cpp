/*
 * Keeps one P-256 key pair in a file and answers requests in hex text. The public key and
 * signatures go through key(), which loads or creates the pair on first use and remembers the
 * outcome; nonces, verification and MACs do not need it. A text or code of the wrong form gives an
 * empty string, or 0 from verification.
 */
#include "platform/device_keys.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/files.h"
#include "platform/owner_only_files.h"
#include "platform/secure_crypto.h"

namespace {

constexpr const char* kKeyFileTag = "QUORVANE_DEVICE_KEY|1|";
constexpr size_t kNonceBytes = 32;

// The file's one line: the tag, then the scalar; anything else is not a key file of ours.
std::string scalarOf(const std::string& text) {
    const std::string tag = kKeyFileTag;
    std::string body = text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    // compare stops at the end of a body shorter than the tag, so a truncated file is a mismatch
    // rather than an exception.
    if (body.compare(0, tag.size(), tag) != 0) return {};
    return body.substr(tag.size());
}

}  // namespace

DesktopDeviceKeys::DesktopDeviceKeys(FileSystem& fs, std::string keyPath)
    : fs_(fs), keyPath_(std::move(keyPath)) {}

DesktopDeviceKeys::~DesktopDeviceKeys() = default;

const EcdsaP256Key* DesktopDeviceKeys::key() {
    // One attempt per object: after a failure later calls return null without touching the file
    // again. key_ may hold an unusable key from a bad file, hence the valid() test.
    if (tried_) return key_ && key_->valid() ? key_.get() : nullptr;
    tried_ = true;
    if (fs_.entryExists(keyPath_)) {
        bool tooLarge = false;
        std::optional<std::string> text = fs_.readAllAtMost(keyPath_, 256, tooLarge);
        // Must return here: falling through would generate a new key and replace the existing
        // file.
        if (!text) return nullptr;
        std::string scalar = scalarOf(*text);
        key_ = std::make_unique<EcdsaP256Key>(EcdsaP256Key::fromScalarHex(scalar));
        std::fill(scalar.begin(), scalar.end(), '\0');
        std::fill(text->begin(), text->end(), '\0');
        return key_->valid() ? key_.get() : nullptr;
    }
    EcdsaP256Key fresh = EcdsaP256Key::generate();
    if (!fresh.valid()) return nullptr;
    std::string line = std::string(kKeyFileTag) + fresh.scalarHex() + "\n";
    std::string error;
    const FileStep failed = replaceFileOwnerOnly(fs_, keyPath_, line, error);
    std::fill(line.begin(), line.end(), '\0');
    // A key that could not be kept would change with the next run: better none at all.
    if (failed != FileStep::None) return nullptr;
    key_ = std::make_unique<EcdsaP256Key>(std::move(fresh));
    return key_.get();
}

std::string DesktopDeviceKeys::qv_android_private_seat_nonce() {
    // 32 bytes make 64 hex digits, the length that signing and verification require of a text.
    return secureRandomHex(kNonceBytes);
}

std::string DesktopDeviceKeys::qv_android_private_seat_public() {
    const EcdsaP256Key* k = key();
    return k ? k->publicHex() : std::string();
}

std::string DesktopDeviceKeys::qv_android_private_seat_sign(const std::string& text) {
    if (!isLowerHex(text, 64)) return {};
    const EcdsaP256Key* k = key();
    return k ? k->signHex(text) : std::string();
}

int DesktopDeviceKeys::qv_android_private_seat_verify(const std::string& publicKey,
                                                      const std::string& text,
                                                      const std::string& signature) {
    // Works with the caller's public key alone, so it can succeed even when this device's key is
    // unavailable.
    if (!isLowerHex(text, 64)) return 0;
    return ecdsaP256VerifyHex(publicKey, text, signature) ? 1 : 0;
}

std::string DesktopDeviceKeys::qv_android_private_seat_pair_mac(const std::string& code,
                                                                const std::string& text) {
    if (!isLowerHex(code, 24)) return {};
    return hmacSha256Hex(code, text);
}
