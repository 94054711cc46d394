// The device-key service and the cryptography under it: known answers for ECDSA P-256 and
// HMAC-SHA-256, the refusals of bad points and signatures, the hex rule, and the key file
// created owner-only with no wider file on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/device_keys.h"
#include "platform/owner_only_files.h"
#include "platform/posix_files.h"
#include "platform/secure_crypto.h"
#include "platform/test_platform.h"

namespace {

// Only A to F are folded, which is enough for hex constants; the functions under test accept
// lower-case digits only.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    }
    return s;
}

// A published P-256 test key with two SHA-256 signatures made with it.
const std::string kScalar =
    lower("C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721");
const std::string kPublic = lower(
    "60FED4BA255A9D31C961EB74C6356D68C049B8923B61FA6CE669622E60F29FB6"
    "7903FE1008B8BC99A41AE9E95628BC64F2F1B20C2D7E9F5177A3C294D4462299");
const std::string kSigSample = lower(
    "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716"
    "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8");
const std::string kSigTest = lower(
    "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367"
    "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083");
// The group order n of P-256. Private scalars and both halves of a signature must lie in 1 to n -
// 1, so n itself is the first value too large.
const std::string kOrder =
    lower("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");

TEST(EcdsaP256, KnownKeyAndSignaturesVerify) {
    EcdsaP256Key key = EcdsaP256Key::fromScalarHex(kScalar);
    ASSERT_TRUE(key.valid());
    EXPECT_EQ(key.publicHex(), kPublic);
    EXPECT_TRUE(ecdsaP256VerifyHex(kPublic, "sample", kSigSample));
    EXPECT_TRUE(ecdsaP256VerifyHex(kPublic, "test", kSigTest));
    // Both signatures are genuine, so this one fails only because it belongs to the other message.
    EXPECT_FALSE(ecdsaP256VerifyHex(kPublic, "sample", kSigTest));
    // Our own signatures are fixed width and verify under the published key.
    const std::string sig = key.signHex("sample");
    // 128 digits are r followed by s, 64 digits each with leading zeros kept, so the halves can be
    // split by position.
    EXPECT_TRUE(isLowerHex(sig, 128));
    EXPECT_TRUE(ecdsaP256VerifyHex(kPublic, "sample", sig));
    EXPECT_FALSE(ecdsaP256VerifyHex(kPublic, "sample!", sig));
}

TEST(EcdsaP256, RefusesBadPointsAndOutOfRangeSignatures) {
    std::string offCurve = kPublic;
    // Changing the last digit of y keeps the text well formed, 128 lower-case digits, so only the
    // curve equation can refuse it.
    offCurve[127] = offCurve[127] == '0' ? '1' : '0';
    const std::string zero64(64, '0');
    // The order ends in 1, so putting 0 in the last place gives n - 1 without any borrow.
    const std::string nMinus1 = kOrder.substr(0, 63) + "0";
    const std::string r = kSigSample.substr(0, 64), s = kSigSample.substr(64);
    struct Case {
        const char* what;
        std::string key, sig;
    } cases[] = {
        {"point off the curve", offCurve, kSigSample},
        {"point at infinity", std::string(128, '0'), kSigSample},
        {"r = 0", kPublic, zero64 + s},
        {"s = 0", kPublic, r + zero64},
        {"r = n", kPublic, kOrder + s},
        {"s = n", kPublic, r + kOrder},
        {"s = n - 1 (in range, wrong)", kPublic, r + nMinus1},
        {"upper-case key", kPublic.substr(0, 2) + "F" + kPublic.substr(3), kSigSample},
        {"upper-case signature", kPublic, "E" + kSigSample.substr(1)},
        {"short signature", kPublic, kSigSample.substr(2)},
    };
    // The upper-case rows spell the same numbers as the genuine key and signature, so they are
    // refused for their form alone. The short signature has 126 digits.
    for (const Case& c : cases) EXPECT_FALSE(ecdsaP256VerifyHex(c.key, "sample", c.sig)) << c.what;
    // Zero and n are the values just outside either end of the scalar range; the third text is the
    // valid scalar with its first digit in upper case.
    EXPECT_FALSE(EcdsaP256Key::fromScalarHex(zero64).valid());
    EXPECT_FALSE(EcdsaP256Key::fromScalarHex(kOrder).valid());
    EXPECT_FALSE(EcdsaP256Key::fromScalarHex(lower(kScalar).replace(0, 1, "C")).valid());
}

TEST(HmacSha256, KnownAnswerAndHexRule) {
    // The message becomes "redeem|", 64 digits, "|" and 128 digits, 200 bytes in all, so the hash
    // has to run over several 64-byte blocks.
    std::string text = "redeem|";
    for (int i = 0; i < 32; ++i) text += "ab";
    text += "|";
    for (int i = 0; i < 64; ++i) text += "cd";
    EXPECT_EQ(hmacSha256Hex("0123456789abcdef01234567", text),
              "f56d23befe85952101470bf8e2c69c1b7b93052c09e42c563722451707ed44b6");
    EXPECT_TRUE(isLowerHex("0123456789abcdef", 16));
    EXPECT_FALSE(isLowerHex("0123456789abcdeF", 16));
    // The length must match exactly: this text has 15 good digits where 16 are asked for.
    EXPECT_FALSE(isLowerHex("0123456789abcde", 16));
    EXPECT_FALSE(isLowerHex("0123456789abcdeg", 16));
}

TEST(DesktopDeviceKeys, OneKeyForTheDeviceAndCheckedForms) {
    TestPlatform p;
    DeviceKeyService& keys = p.deviceKeys();
    const std::string pub = keys.qv_android_private_seat_public();
    ASSERT_TRUE(isLowerHex(pub, 128));
    EXPECT_EQ(keys.qv_android_private_seat_public(), pub);
    const std::string n1 = keys.qv_android_private_seat_nonce();
    EXPECT_TRUE(isLowerHex(n1, 64));
    // Two nonces in a row must differ, otherwise a signature over one would also answer the next.
    EXPECT_NE(keys.qv_android_private_seat_nonce(), n1);
    const std::string sig = keys.qv_android_private_seat_sign(n1);
    EXPECT_TRUE(isLowerHex(sig, 128));
    EXPECT_EQ(keys.qv_android_private_seat_verify(pub, n1, sig), 1);
    // Compared with "not 1" because 1 is the only result that means verified; the test leaves the
    // value for a failure open.
    EXPECT_NE(keys.qv_android_private_seat_verify(pub, keys.qv_android_private_seat_nonce(), sig),
              1);
    // Only 64-digit texts are signed; only 24-digit codes key a MAC.
    EXPECT_EQ(keys.qv_android_private_seat_sign("sample"), "");
    // This code has 23 digits, one too few, and the refusal is an empty string, not an error code.
    EXPECT_EQ(keys.qv_android_private_seat_pair_mac("0123456789abcdef0123456", "x"), "");
    EXPECT_TRUE(
        isLowerHex(keys.qv_android_private_seat_pair_mac("0123456789abcdef01234567", "x"), 64));

    // A second service over the same data root (the next run) has the same key.
    DesktopDeviceKeys again(p.files(), p.settingsPath(DesktopDeviceKeys::kKeyFileName));
    EXPECT_EQ(again.qv_android_private_seat_public(), pub);
    const std::string file = *p.files().readAll(p.settingsPath(DesktopDeviceKeys::kKeyFileName));
    EXPECT_EQ(file.find(pub), std::string::npos) << "the file holds the private scalar only";
}

// A key file that cannot be parsed must not be replaced by a fresh key, because that would
// silently give the device another identity. The service answers with empty strings and leaves the
// bytes as they were.
TEST(DesktopDeviceKeys, ACorruptKeyFileIsKeptAndTheKeyIsUnavailable) {
    TestPlatform p;
    const std::string path = p.settingsPath(DesktopDeviceKeys::kKeyFileName);
    ASSERT_TRUE(p.files().writeAll(path, "QUORVANE_DEVICE_KEY|1|zz\n"));
    DesktopDeviceKeys keys(p.files(), path);
    EXPECT_EQ(keys.qv_android_private_seat_public(), "");
    // Sixty-four times 'a' is a text the service would otherwise sign, so the empty answer comes
    // from the missing key.
    EXPECT_EQ(keys.qv_android_private_seat_sign(std::string(64, 'a')), "");
    EXPECT_EQ(*p.files().readAll(path), "QUORVANE_DEVICE_KEY|1|zz\n");
}

// Records the mode of every replace's temporary right after it was created.
class ModeWatchingFiles : public PosixFileSystem {
  public:
    bool replaceStep(FileStep step, const std::string& tempPath, const std::string& path,
                     std::string_view data) override {
        // The real step runs first, since the temporary exists only once OpenTemp has succeeded.
        // lstat looks at the entry itself and not at what a link might point to.
        const bool ok = PosixFileSystem::replaceStep(step, tempPath, path, data);
        struct stat st;
        if (ok && step == FileStep::OpenTemp && ::lstat(tempPath.c_str(), &st) == 0) {
            // The permission bits are gathered with OR, so one wide temporary stays visible after
            // later narrow ones: 0600 and then 0644 leave 0644, and the mask 077 shows 044.
            widestTempMode |= st.st_mode & 0777;
            ++temps;
        }
        return ok;
    }
    unsigned widestTempMode = 0;
    int temps = 0;
};

unsigned modeOf(const std::string& path) {
    struct stat st;
    // A failed lstat gives 01000, a value outside the 0777 mask, so it can never equal a real
    // mode.
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 01000;
}

TEST(OwnerOnlyFiles, KeyFileAndItsTemporaryAreNeverWiderThan0600) {
    TestPlatform p;
    ModeWatchingFiles fs;
    fs.confineTo(p.dataRoot());
    const std::string path = p.settingsPath(DesktopDeviceKeys::kKeyFileName);
    DesktopDeviceKeys keys(fs, path);
    ASSERT_TRUE(isLowerHex(keys.qv_android_private_seat_public(), 128));
    // Asking for the public key created the key file with exactly one replace. The count also
    // proves that the watcher saw a temporary; with none, the mode check below would pass on its
    // initial zero.
    EXPECT_EQ(fs.temps, 1);
    EXPECT_EQ(fs.widestTempMode & 077, 0u);
    EXPECT_EQ(modeOf(path), 0600u);

    // A file made by the ordinary replace comes out 0600 once replaced under the scope.
    const std::string other = p.settingsPath("Other.ini");
    std::string error;
    ASSERT_EQ(replaceFileAtomic(fs, other, "a", error), FileStep::None);
    ASSERT_EQ(replaceFileOwnerOnly(fs, other, "b", error), FileStep::None);
    EXPECT_EQ(modeOf(other), 0600u);
    // The owner-only setting lasts for one replace and must be off again afterwards, or later
    // ordinary files would be created with the narrow mode as well.
    EXPECT_FALSE(fs.ownerOnlyCreation);
}

}  // namespace
