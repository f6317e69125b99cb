#include "password.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <span>

#include "files/random.hpp"

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dao::password {
namespace {

constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string toHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

bool fromHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

std::vector<unsigned char> derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations) {
    std::vector<unsigned char> out(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                          out.data()) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return out;
}

}  // namespace

std::string hash(const std::string& password) {
    std::vector<unsigned char> salt(kSaltBytes);
    files::randomBytes(std::as_writable_bytes(std::span(salt)));
    const std::vector<unsigned char> h = derive(password, salt, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + toHex(salt.data(), salt.size()) + "$" +
           toHex(h.data(), h.size());
}

bool matches(const std::string& password, const std::string& stored) {
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.rfind(prefix, 0) != 0) return false;
    const size_t a = prefix.size();
    const size_t b = stored.find('$', a);
    if (b == std::string::npos) return false;
    const size_t c = stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(a, b - a));
    } catch (...) {
        return false;
    }
    std::vector<unsigned char> salt, expected;
    if (iterations < 1 || !fromHex(stored.substr(b + 1, c - b - 1), salt) || !fromHex(stored.substr(c + 1), expected) ||
        expected.size() != kHashBytes) {
        return false;
    }
    const std::vector<unsigned char> h = derive(password, salt, iterations);
    return CRYPTO_memcmp(h.data(), expected.data(), kHashBytes) == 0;
}

namespace {

// The salt of every verifier the process makes (password.hpp); its one context is set up once and
// used again for each verifier (the data layer runs on one thread).
class KeyedHash {
    static constexpr size_t kKeySize = 16;
    static constexpr size_t kSize = 16;

public:
    KeyedHash() : mac_(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr)), context_(mac_ ? EVP_MAC_CTX_new(mac_.get()) : nullptr) {
        std::array<unsigned char, kKeySize> key{};
        size_t size = kSize;
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
        bool ready = false;
        try {
            files::randomBytes(std::as_writable_bytes(std::span(key)));
            ready = context_ && EVP_MAC_init(context_.get(), key.data(), key.size(), params) == 1;
        } catch (const std::exception&) {
        }
        OPENSSL_cleanse(key.data(), key.size());
        if (!ready) throw std::runtime_error("password verifier unavailable");
    }

    std::array<unsigned char, kSize> of(std::string_view text) {
        std::array<unsigned char, kSize> out{};
        size_t length = 0;
        if (EVP_MAC_init(context_.get(), nullptr, 0, nullptr) != 1 ||
            EVP_MAC_update(context_.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1 ||
            EVP_MAC_final(context_.get(), out.data(), &length, out.size()) != 1 || length != out.size()) {
            throw std::runtime_error("password verifier unavailable");
        }
        return out;
    }

private:
    struct FreeMac {
        void operator()(EVP_MAC* mac) const noexcept { EVP_MAC_free(mac); }
    };
    struct FreeContext {
        void operator()(EVP_MAC_CTX* context) const noexcept { EVP_MAC_CTX_free(context); }
    };
    std::unique_ptr<EVP_MAC, FreeMac> mac_;
    std::unique_ptr<EVP_MAC_CTX, FreeContext> context_;  // declared after mac_: freed before it
};

}  // namespace

Verifier Verifier::of(std::string_view password) {
    static KeyedHash hash;
    return Verifier{hash.of(password)};
}

bool Verifier::operator==(const Verifier& other) const {
    return CRYPTO_memcmp(digest.data(), other.digest.data(), digest.size()) == 0;
}

}  // namespace dao::password
