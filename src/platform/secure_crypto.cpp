// The OS CSPRNG (getrandom) and OpenSSL 3's PBKDF2, SHA-256, HMAC and ECDSA P-256 (EVP).
#include "platform/secure_crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <sys/random.h>

#include <cerrno>
#include <vector>

namespace {
// Two digits per byte, high half first: 0xA7 gives 'a' (10) and then '7'.
std::string toHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s(n * 2, '0');
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[p[i] >> 4];
        s[2 * i + 1] = digits[p[i] & 15];
    }
    return s;
}

// Upper case gives -1, so a byte has just one accepted spelling and equal values always have equal
// text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lower-case hex of exactly 2 * out.size() digits into bytes.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
    // The caller sizes `out` beforehand, and that size sets the required length. On a bad digit
    // the bytes before it have already been written, so `out` is not to be used after false.
    if (hex.size() != out.size() * 2) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The shift binds tighter than the or: "3f" gives 3 * 16 + 15 = 63.
        out[i] = static_cast<unsigned char>(hi << 4 | lo);
    }
    return true;
}

// A deleter with the free function fixed in its type, so it has no state to carry and a
// default-built unique_ptr already knows how to free its object. BnPtr uses the clearing variant
// because a BIGNUM here may hold the private scalar.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using BnPtr = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_clear_free>>;
using GroupPtr = std::unique_ptr<EC_GROUP, Freer<EC_GROUP, EC_GROUP_free>>;
using PointPtr = std::unique_ptr<EC_POINT, Freer<EC_POINT, EC_POINT_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using SigPtr = std::unique_ptr<ECDSA_SIG, Freer<ECDSA_SIG, ECDSA_SIG_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Freer<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Freer<OSSL_PARAM, OSSL_PARAM_free>>;

// OPENSSL_free is a macro, and the Freer template needs a real function.
void opensslFree(void* p) {
    OPENSSL_free(p);
}

// P-256 works with 256-bit numbers, so X, Y, the private scalar, r and s each take 32 bytes, or 64
// hex digits.
constexpr size_t kCoordinateBytes = 32;

// Built once, on first use, and shared from then on. It is null if OpenSSL could not create the
// group, so callers test it before relying on it.
const EC_GROUP* p256() {
    static const GroupPtr group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    return group.get();
}

// 0x04 || X || Y of a point that lies on the curve and is not the point at infinity.
bool onCurvePoint(std::string_view publicHex, std::vector<unsigned char>& encoded) {
    // Sized for X and Y, so fromHex() accepts exactly 128 digits. `encoded` ends up with 65 bytes
    // and is meaningful only when the result is true.
    std::vector<unsigned char> raw(2 * kCoordinateBytes);
    if (!p256() || !fromHex(publicHex, raw)) return false;
    encoded.assign(1, 0x04);
    encoded.insert(encoded.end(), raw.begin(), raw.end());
    PointPtr point(EC_POINT_new(p256()));
    return point &&
           EC_POINT_oct2point(p256(), point.get(), encoded.data(), encoded.size(), nullptr) == 1 &&
           EC_POINT_is_on_curve(p256(), point.get(), nullptr) == 1 &&
           EC_POINT_is_at_infinity(p256(), point.get()) == 0;
}

// An EVP key from the encoded public point and, for a key pair, the private scalar.
PkeyPtr pkeyFrom(const std::vector<unsigned char>& encodedPublic, const BIGNUM* scalar) {
    ParamBldPtr bld(OSSL_PARAM_BLD_new());
    if (!bld ||
        OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) !=
            1 ||
        OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, encodedPublic.data(),
                                         encodedPublic.size()) != 1 ||
        (scalar && OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar) != 1)) {
        return nullptr;
    }
    // The builder keeps pointers to the pushed values and copies them only here, so the public
    // bytes and the scalar must live until this call.
    ParamPtr params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* out = nullptr;
    // The selection has to match what was pushed: a key pair with the scalar, a public key without
    // it.
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &out, scalar ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) != 1) {
        return nullptr;
    }
    return PkeyPtr(out);
}

// 1 <= v <= n - 1.
bool inScalarRange(const BIGNUM* v) {
    const BIGNUM* n = EC_GROUP_get0_order(p256());
    return n && !BN_is_zero(v) && !BN_is_negative(v) && BN_cmp(v, n) < 0;
}

}  // namespace

bool secureRandomBytes(void* out, size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        // getrandom() may deliver fewer bytes than asked for, or be interrupted by a signal before
        // giving any. The loop continues after the bytes already filled and retries on EINTR;
        // other errors end it.
        ssize_t got = ::getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        size -= size_t(got);
    }
    return true;
}

std::string secureRandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (!secureRandomBytes(b.data(), b.size())) return {};
    std::string s = toHex(b.data(), b.size());
    // The raw bytes are as sensitive as the text made from them. OPENSSL_cleanse() is used because
    // a plain memset() of memory about to be freed may be optimised away.
    OPENSSL_cleanse(b.data(), b.size());
    return s;
}

// The result depends on the salt and the iteration count as well as the password, so checking a
// password later needs the same values of both. The 32-byte output equals one SHA-256 digest, so
// PBKDF2 computes a single block.
std::string passwordHashHex(std::string_view password, std::string_view salt, int iterations) {
    unsigned char out[32];
    if (iterations < 1 ||
        PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                          iterations, EVP_sha256(), sizeof out, out) != 1)
        return {};
    return toHex(out, sizeof out);
}

std::string sha256Hex(std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), out, &n, EVP_sha256(), nullptr) != 1) return {};
    return toHex(out, n);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
    // The lengths must match first, since CRYPTO_memcmp() reads a.size() bytes from both texts.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t n = 0;
    // A zero-length key still needs a valid pointer.
    static const unsigned char none = 0;
    const void* k = key.empty() ? static_cast<const void*>(&none) : key.data();
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, k, key.size(),
                   reinterpret_cast<const unsigned char*>(message.data()), message.size(), out,
                   sizeof out, &n) ||
        n != 32) {
        return {};
    }
    return toHex(out, n);
}

bool isLowerHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text) {
        if (hexValue(c) < 0) return false;
    }
    return true;
}

// Shared by no two keys: moving a key hands over the pointer and leaves the source invalid, so the
// scalar text is not duplicated and is wiped when its one owner goes.
struct EcdsaP256Key::State {
    PkeyPtr pkey;
    std::string publicHex;
    std::string scalarHex;
    ~State() { OPENSSL_cleanse(scalarHex.data(), scalarHex.size()); }
};

EcdsaP256Key::EcdsaP256Key() = default;
EcdsaP256Key::~EcdsaP256Key() = default;
EcdsaP256Key::EcdsaP256Key(EcdsaP256Key&&) noexcept = default;
EcdsaP256Key& EcdsaP256Key::operator=(EcdsaP256Key&&) noexcept = default;

EcdsaP256Key EcdsaP256Key::generate() {
    // Draws until the scalar falls in [1, n-1] (all but a 2^-32 sliver of draws do).
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char raw[kCoordinateBytes];
        // A failing random source ends the search at once; only a scalar that gives no valid key
        // leads to another draw.
        if (!secureRandomBytes(raw, sizeof raw)) return {};
        std::string hex = toHex(raw, sizeof raw);
        OPENSSL_cleanse(raw, sizeof raw);
        EcdsaP256Key key = fromScalarHex(hex);
        OPENSSL_cleanse(hex.data(), hex.size());
        if (key.valid()) return key;
    }
    return {};
}

// Goes from hex to number d, computes the public point Q = d * G, and builds the OpenSSL key from
// both. A failure at any step returns a key without state, for which valid() is false.
EcdsaP256Key EcdsaP256Key::fromScalarHex(std::string_view scalarHex) {
    std::vector<unsigned char> raw(kCoordinateBytes);
    if (!p256() || !fromHex(scalarHex, raw)) return {};
    BnPtr d(BN_secure_new());
    const bool parsed = d && BN_bin2bn(raw.data(), int(raw.size()), d.get());
    // Wiped before the result is examined, so a scalar refused for its range leaves no copy in
    // this buffer.
    OPENSSL_cleanse(raw.data(), raw.size());
    if (!parsed || !inScalarRange(d.get())) return {};
    PointPtr q(EC_POINT_new(p256()));
    std::vector<unsigned char> encoded(1 + 2 * kCoordinateBytes);
    // With the last point and factor null, this multiplies the curve's generator by d.
    if (!q || EC_POINT_mul(p256(), q.get(), d.get(), nullptr, nullptr, nullptr) != 1 ||
        EC_POINT_point2oct(p256(), q.get(), POINT_CONVERSION_UNCOMPRESSED, encoded.data(),
                           encoded.size(), nullptr) != encoded.size()) {
        return {};
    }
    PkeyPtr pkey = pkeyFrom(encoded, d.get());
    if (!pkey) return {};
    EcdsaP256Key key;
    key.state_ = std::make_unique<State>();
    key.state_->pkey = std::move(pkey);
    // Skips the leading 0x04 format byte: 65 encoded bytes become 64, or 128 digits, the form
    // ecdsaP256VerifyHex() takes.
    key.state_->publicHex = toHex(encoded.data() + 1, encoded.size() - 1);
    key.state_->scalarHex = std::string(scalarHex);
    return key;
}

// The reference points into the key's state, so it must not outlive the key or an assignment to
// it. An invalid key gives a static empty string instead.
const std::string& EcdsaP256Key::publicHex() const {
    static const std::string none;
    return state_ ? state_->publicHex : none;
}

// Returns a copy, which the wipe in ~State does not reach.
std::string EcdsaP256Key::scalarHex() const {
    return state_ ? state_->scalarHex : std::string();
}

std::string EcdsaP256Key::signHex(std::string_view message) const {
    if (!state_) return {};
    MdCtxPtr md(EVP_MD_CTX_new());
    // A DER signature for P-256 takes at most 72 bytes: two integers of up to 33 bytes with 2
    // bytes of header each, plus 2 for the sequence. `derSize` goes in as the room available and
    // comes back as the length used.
    unsigned char der[128];
    size_t derSize = sizeof der;
    if (!md ||
        EVP_DigestSignInit_ex(md.get(), nullptr, "SHA256", nullptr, nullptr, state_->pkey.get(),
                              nullptr) != 1 ||
        EVP_DigestSign(md.get(), der, &derSize,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1) {
        return {};
    }
    // d2i_ECDSA_SIG() advances the pointer it is given, so it gets a separate one.
    const unsigned char* p = der;
    SigPtr sig(d2i_ECDSA_SIG(nullptr, &p, long(derSize)));
    if (!sig) return {};
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    // r and s are borrowed from `sig` and must not be freed here.
    ECDSA_SIG_get0(sig.get(), &r, &s);
    unsigned char raw[2 * kCoordinateBytes];
    // Pads with zeros on the left: an r of 31 significant bytes gets one leading 00, so s still
    // starts at byte 32.
    if (BN_bn2binpad(r, raw, int(kCoordinateBytes)) != int(kCoordinateBytes) ||
        BN_bn2binpad(s, raw + kCoordinateBytes, int(kCoordinateBytes)) != int(kCoordinateBytes)) {
        return {};
    }
    return toHex(raw, sizeof raw);
}

bool ecdsaP256VerifyHex(std::string_view publicHex, std::string_view message,
                        std::string_view signatureHex) {
    std::vector<unsigned char> encoded;
    std::vector<unsigned char> raw(2 * kCoordinateBytes);
    // onCurvePoint() also proves that p256() exists, which the range checks below depend on.
    if (!onCurvePoint(publicHex, encoded) || !fromHex(signatureHex, raw)) return false;
    BnPtr r(BN_bin2bn(raw.data(), int(kCoordinateBytes), nullptr));
    BnPtr s(BN_bin2bn(raw.data() + kCoordinateBytes, int(kCoordinateBytes), nullptr));
    if (!r || !s || !inScalarRange(r.get()) || !inScalarRange(s.get())) return false;
    SigPtr sig(ECDSA_SIG_new());
    // ECDSA_SIG_set0() takes ownership only when it succeeds, so the pointers are released after
    // it; on failure BnPtr still frees them.
    if (!sig || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1) return false;
    (void)r.release();  // now owned by sig
    (void)s.release();
    // A null pointer makes i2d_ECDSA_SIG() allocate the buffer itself, to be freed with
    // OPENSSL_free().
    unsigned char* der = nullptr;
    const int derSize = i2d_ECDSA_SIG(sig.get(), &der);
    if (derSize <= 0) return false;
    std::unique_ptr<unsigned char, Freer<void, opensslFree>> derOwner(der);
    PkeyPtr pkey = pkeyFrom(encoded, nullptr);
    MdCtxPtr md(EVP_MD_CTX_new());
    // The result is compared with 1 because OpenSSL may report an error as a negative number,
    // which would otherwise count as true.
    return pkey && md &&
           EVP_DigestVerifyInit_ex(md.get(), nullptr, "SHA256", nullptr, nullptr, pkey.get(),
                                   nullptr) == 1 &&
           EVP_DigestVerify(md.get(), der, size_t(derSize),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}
