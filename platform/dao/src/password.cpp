#include "password.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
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
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("no random salt");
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

// The process's salt, taken into a digest context once: a whole block of it, so that a
// verifier costs one block of hashing beyond a copy of this context.
class SaltedContext {
public:
    SaltedContext() : salted_(EVP_MD_CTX_new()), scratch_(EVP_MD_CTX_new()) {
        std::array<unsigned char, 64> salt{};
        if (!salted_ || !scratch_ || RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
            EVP_DigestInit_ex(salted_, EVP_sha256(), nullptr) != 1 ||
            EVP_DigestUpdate(salted_, salt.data(), salt.size()) != 1) {
            throw std::runtime_error("password verifier unavailable");
        }
        OPENSSL_cleanse(salt.data(), salt.size());
    }
    ~SaltedContext() {
        EVP_MD_CTX_free(scratch_);
        EVP_MD_CTX_free(salted_);
    }
    SaltedContext(const SaltedContext&) = delete;
    SaltedContext& operator=(const SaltedContext&) = delete;

    // The data layer runs on one thread, so one scratch context serves every digest.
    std::array<unsigned char, 32> digest(std::string_view text) {
        std::array<unsigned char, 32> out{};
        unsigned int length = 0;
        if (EVP_MD_CTX_copy_ex(scratch_, salted_) != 1 || EVP_DigestUpdate(scratch_, text.data(), text.size()) != 1 ||
            EVP_DigestFinal_ex(scratch_, out.data(), &length) != 1 || length != out.size()) {
            throw std::runtime_error("password verifier unavailable");
        }
        return out;
    }

private:
    EVP_MD_CTX* salted_;
    EVP_MD_CTX* scratch_;
};

}  // namespace

Verifier Verifier::of(std::string_view password) {
    static SaltedContext context;
    return Verifier{context.digest(password)};
}

bool Verifier::operator==(const Verifier& other) const {
    return CRYPTO_memcmp(digest.data(), other.digest.data(), digest.size()) == 0;
}

}  // namespace dao::password
