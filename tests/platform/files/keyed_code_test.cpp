// The keyed codes: SipHash-2-4 as its authors define it and as OpenSSL computes it (the slow path
// kept as the fast one's oracle), and a CodeKey's two kinds of code kept apart.

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "files/keyed_code.hpp"

namespace {

// OpenSSL's SipHash-2-4 of `bytes` under the 16 key bytes `key`, read as SipHash reads its result.
std::uint64_t opensslSipHash(const std::array<unsigned char, 16>& key, const std::string& bytes) {
    const std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr), EVP_MAC_free);
    const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
    std::size_t size = 8;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    unsigned char out[8] = {};
    std::size_t length = 0;
    EXPECT_EQ(EVP_MAC_init(context.get(), key.data(), key.size(), params), 1);
    EXPECT_EQ(EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), 1);
    EXPECT_EQ(EVP_MAC_final(context.get(), out, &length, sizeof out), 1);
    EXPECT_EQ(length, 8u);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | out[i];
    return value;
}

std::array<std::uint64_t, 2> asWords(const std::array<unsigned char, 16>& key) {
    std::array<std::uint64_t, 2> words{};
    for (int half = 0; half < 2; ++half) {
        for (int i = 7; i >= 0; --i) words[half] = (words[half] << 8) | key[half * 8 + i];
    }
    return words;
}

TEST(KeyedCodes, SipHashIsTheReferenceAndOpenSSLs) {
    // The authors' example: key 00..0f, message 00..0e.
    std::array<unsigned char, 16> key{};
    for (unsigned i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i);
    std::string message;
    for (char c = 0; c < 15; ++c) message += c;
    EXPECT_EQ(files::sipHash24(asWords(key), message), 0xa129ca6149be45e5ULL);

    // Every length of a last word, whole words, and a card's length, under random keys.
    std::mt19937_64 random(20261216);
    for (const std::size_t length : {0, 1, 7, 8, 9, 15, 16, 63, 64, 65, 255, 600, 4097}) {
        for (unsigned char& b : key) b = static_cast<unsigned char>(random());
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        EXPECT_EQ(files::sipHash24(asWords(key), bytes), opensslSipHash(key, bytes)) << length << " bytes";
    }
}

TEST(KeyedCodes, AreTheKeysOwnAndApartByKind) {
    std::array<std::byte, files::CodeKey::kBytes> secret{};
    secret[0] = std::byte{1};
    const files::CodeKey key(secret);
    secret[31] = std::byte{1};  // the second half of the secret counts as much as the first
    const files::CodeKey other(secret);
    EXPECT_EQ(key.code("a card"), files::CodeKey(key.secret()).code("a card"));
    EXPECT_NE(key.code("a card"), key.code("a card "));
    EXPECT_NE(key.code("a card"), other.code("a card"));
    EXPECT_NE(key.tag("a card"), other.tag("a card"));
    EXPECT_NE(key.code("a card"), key.tag("a card")) << "a content's code never stands for a name's tag";
}

}  // namespace
