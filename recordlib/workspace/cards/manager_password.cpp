/*
 * Turns a manager's clear password into a self-describing stored string and checks clear text
 * against one. hashManagerPassword draws a random salt, runs PBKDF2 through derive and joins the
 * prefix with the base64 salt and hash. verifyManagerPassword and isStoredManagerPassword both go
 * through parseStored, which accepts only that exact layout. Verifying derives the hash again with
 * the stored salt, so hashing and checking must share these constants.
 */
#include "manager_password.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <span>

#include "files/random.hpp"

#include <algorithm>
#include <array>

#include "vb/error.hpp"

namespace tessadeck::workspace {

namespace {

constexpr const char* kPrefix = "pb1$";
constexpr int kIterations = 100000;
// Both sizes are multiples of 3, so their base64 carries no '=' padding and decodes back to
// exactly this many bytes.
constexpr size_t kSaltBytes = 9;   // 12 base64 characters, no padding
constexpr size_t kHashBytes = 24;  // 32 base64 characters, no padding

[[noreturn]] void cryptoFailure(const char* step) {
    vb::RaiseError(vb::err::InvalidCall, "Tessadeck (manager password)", std::string("Could not ") + step + ".");
}

std::string base64(const unsigned char* data, size_t size) {
    // Four characters for each started group of three bytes: 9 bytes give 12 and 24 give 32. The
    // resize then ends the string at the length EVP_EncodeBlock reports.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool unbase64(const std::string& text, unsigned char* out, size_t expected) {
    if (text.size() != 4 * ((expected + 2) / 3)) return false;
    std::string buffer(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(buffer.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // EVP_DecodeBlock returns -1 for a character outside base64, and otherwise 3 bytes per 4
    // characters. This check rejects bad text, and because the sizes divide by 3 the count then
    // equals `expected`.
    if (n != static_cast<int>(3 * text.size() / 4)) return false;
    std::copy_n(buffer.begin(), expected, out);
    return true;
}

std::array<unsigned char, kHashBytes> derive(const std::string& clear, const unsigned char* salt) {
    std::array<unsigned char, kHashBytes> hash{};
    if (PKCS5_PBKDF2_HMAC(clear.data(), static_cast<int>(clear.size()), salt, static_cast<int>(kSaltBytes),
                          kIterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
        cryptoFailure("hash the password");
    return hash;
}

// Splits "pb1$<salt>$<hash>" into its decoded parts; False when `stored` has another form.
bool parseStored(const std::string& stored, std::array<unsigned char, kSaltBytes>& salt,
                 std::array<unsigned char, kHashBytes>& hash) {
    const std::string prefix(kPrefix);
    if (stored.compare(0, prefix.size(), prefix) != 0) return false;
    // The search starts past the prefix, so the prefix's own '$' is not taken as the separator. A
    // second '$' in the hash part fails the decode.
    const size_t dollar = stored.find('$', prefix.size());
    if (dollar == std::string::npos) return false;
    return unbase64(stored.substr(prefix.size(), dollar - prefix.size()), salt.data(), salt.size()) &&
           unbase64(stored.substr(dollar + 1), hash.data(), hash.size());
}

}  // namespace

std::string hashManagerPassword(const std::string& clear) {
    std::array<unsigned char, kSaltBytes> salt{};
    try {
        files::randomBytes(std::as_writable_bytes(std::span(salt)));
    } catch (const std::exception&) {
        cryptoFailure("draw a salt");
    }
    const auto hash = derive(clear, salt.data());
    // A fresh salt on each call makes two hashes of the same clear text differ.
    return kPrefix + base64(salt.data(), salt.size()) + "$" + base64(hash.data(), hash.size());
}

bool verifyManagerPassword(const std::string& clear, const std::string& stored) {
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kHashBytes> expected{};
    // Malformed text returns false before the 100,000 iterations run.
    if (!parseStored(stored, salt, expected)) return false;
    const auto actual = derive(clear, salt.data());
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

bool isStoredManagerPassword(const std::string& text) {
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kHashBytes> hash{};
    return parseStored(text, salt, hash);
}

}  // namespace tessadeck::workspace
