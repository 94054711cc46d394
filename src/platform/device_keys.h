// The device-key service: this device's key pair, nonces, signatures, their verification and
// pairing MACs, behind the five calls every platform offers, and its desktop implementation.
#pragma once
#include <memory>
#include <string>

class FileSystem;
class EcdsaP256Key;

// On a device with the maker's extension each call reaches it; elsewhere a local
// implementation stands in. Results of another form than documented count as failures for
// the callers, which check every one.
class DeviceKeyService {
  public:
    virtual ~DeviceKeyService() = default;
    // A fresh random text of 64 lower-case hex digits on every call.
    virtual std::string qv_android_private_seat_nonce() = 0;
    // This device's public key, 128 hex digits, the same on every call.
    virtual std::string qv_android_private_seat_public() = 0;
    // The signature of a 64-hex-digit text with this device's private key, 128 hex digits.
    virtual std::string qv_android_private_seat_sign(const std::string& text) = 0;
    // 1 when the signature is valid for the text under the key; any other value is invalid.
    virtual int qv_android_private_seat_verify(const std::string& publicKey,
                                               const std::string& text,
                                               const std::string& signature) = 0;
    // The MAC of the text keyed by the 24-digit code, 64 hex digits.
    virtual std::string qv_android_private_seat_pair_mac(const std::string& code,
                                                         const std::string& text) = 0;
};

// The desktop: ECDSA P-256 (public key raw X||Y, signature raw r||s, over SHA-256 of the
// text), HMAC-SHA-256 keyed with the code's ASCII characters, 32-byte CSPRNG nonces. The
// private key is made once and kept in `keyPath` (created owner-only, 0600); no call returns
// it and nothing logs it. A key file that exists but does not hold a usable key is left as it
// is (it may be the device's identity): the key is then unavailable and signing fails.
class DesktopDeviceKeys : public DeviceKeyService {
  public:
    DesktopDeviceKeys(FileSystem& fs, std::string keyPath);
    ~DesktopDeviceKeys() override;
    DesktopDeviceKeys(const DesktopDeviceKeys&) = delete;
    DesktopDeviceKeys& operator=(const DesktopDeviceKeys&) = delete;

    std::string qv_android_private_seat_nonce() override;
    std::string qv_android_private_seat_public() override;
    std::string qv_android_private_seat_sign(const std::string& text) override;
    int qv_android_private_seat_verify(const std::string& publicKey, const std::string& text,
                                       const std::string& signature) override;
    std::string qv_android_private_seat_pair_mac(const std::string& code,
                                                 const std::string& text) override;

    // The key file's name in the data root.
    static constexpr const char* kKeyFileName = "QuorvaneDeviceKey.txt";

  private:
    // Loads the key, creating it on first use; null when unavailable.
    const EcdsaP256Key* key();

    FileSystem& fs_;
    std::string keyPath_;
    std::unique_ptr<EcdsaP256Key> key_;
    bool tried_ = false;
};
