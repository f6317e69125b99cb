/*
 * Stores and checks database passwords as salted PBKDF2-HMAC-SHA256 hashes, and makes per-process
 * keyed verifiers of password text. hash() draws a salt, derives the hash and writes the
 * "$"-separated form; matches() splits that form, derives again with the stored iteration count
 * and salt, and compares in constant time. Both record the stored form with the password's
 * verifier in lastMatched, so checking the same pair again skips the rounds. Verifier::of runs
 * every password through one SipHash context keyed at random on first use.
 */
#include "password.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <span>

#include "files/hex.hpp"
#include "files/random.hpp"

#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace dao::password {
namespace {

// The prefix of every stored form; matches() refuses any form that does not begin with it.
constexpr std::string_view kForm = "pbkdf2-sha256$";
constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// Takes the iteration count as a parameter so that matches() can use the count written into a
// stored form rather than the current default.
std::string derive(const std::string& password, std::string_view salt, int iterations) {
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return out;
}

// Lower-level bytes-to-hex; files::bytesOfHex in matches() turns the text back into bytes.
std::string hexOf(std::string_view bytes) { return files::hexOf(std::as_bytes(std::span(bytes))); }

// The stored form this process last made or matched, with its password's verifier: the same pair matches again without
// the rounds (a workspace is opened twice right after it is made). Only the data layer's one thread asks.
std::optional<std::pair<std::string, Verifier>> lastMatched;

}  // namespace

std::string hash(const std::string& password) {
    std::string salt(kSaltBytes, '\0');
    files::randomBytes(std::as_writable_bytes(std::span(salt)));
    std::string stored =
        std::string(kForm) + std::to_string(kIterations) + "$" + hexOf(salt) + "$" + hexOf(derive(password, salt, kIterations));
    // Lets a matches() of this same password against the form just made return without a second
    // derivation.
    lastMatched.emplace(stored, Verifier::of(password));
    return stored;
}

bool matches(const std::string& password, const std::string& stored) {
    const Verifier verifier = Verifier::of(password);
    // The shortcut needs both the stored text and the verifier to be equal; the verifier
    // comparison is constant-time.
    if (lastMatched && lastMatched->first == stored && lastMatched->second == verifier) return true;
    const std::string_view form(stored);
    // For "pbkdf2-sha256$100000$<salt>$<hash>", b is the '$' after the count and c the '$' after
    // the salt; when b is npos, c is too, so the one c test below covers a missing separator
    // either way.
    const size_t b = form.find('$', kForm.size());
    const size_t c = b == form.npos ? b : form.find('$', b + 1);
    int iterations = 0;
    if (!form.starts_with(kForm) || c == form.npos ||
        std::from_chars(form.data() + kForm.size(), form.data() + b, iterations).ptr != form.data() + b || iterations < 1) {
        return false;
    }
    // The salt may be any length, but the hash must decode to exactly 32 bytes.
    const std::optional<std::string> salt = files::bytesOfHex(form.substr(b + 1, c - b - 1));
    const std::optional<std::string> expected = files::bytesOfHex(form.substr(c + 1));
    if (!salt || !expected || expected->size() != kHashBytes ||
        CRYPTO_memcmp(derive(password, *salt, iterations).data(), expected->data(), kHashBytes) != 0) {
        return false;
    }
    lastMatched.emplace(stored, verifier);
    return true;
}

namespace {

// The salt of every verifier the process makes (password.hpp); its one context is set up once and
// used again for each verifier (the data layer runs on one thread).
class KeyedHash {
    // A 128-bit key and a 128-bit output, the size set through the parameters at init.
    static constexpr size_t kKeySize = 16;
    static constexpr size_t kSize = 16;

public:
    // A failed fetch leaves both pointers null, which the constructor turns into an exception.
    KeyedHash() : mac_(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr)), context_(mac_ ? EVP_MAC_CTX_new(mac_.get()) : nullptr) {
        std::array<unsigned char, kKeySize> key{};
        size_t size = kSize;
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
        bool ready = false;
        try {
            files::randomBytes(std::as_writable_bytes(std::span(key)));
            // randomBytes may throw; it is caught here so that the key is wiped before the
            // constructor throws.
            ready = context_ && EVP_MAC_init(context_.get(), key.data(), key.size(), params) == 1;
        } catch (const std::exception&) {
        }
        OPENSSL_cleanse(key.data(), key.size());
        if (!ready) throw std::runtime_error("password verifier unavailable");
    }

    std::array<unsigned char, kSize> of(std::string_view text) {
        std::array<unsigned char, kSize> out{};
        size_t length = 0;
        // Init without a key keeps the key set in the constructor and only restarts the state, so
        // every verifier uses the same per-process key.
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
    // Made on the first call; should its constructor throw, C++ tries again on the next call.
    static KeyedHash hash;
    return Verifier{hash.of(password)};
}

bool Verifier::operator==(const Verifier& other) const {
    return CRYPTO_memcmp(digest.data(), other.digest.data(), digest.size()) == 0;
}

}  // namespace dao::password
