// A match of a password against its stored form, first made by the rounds and then, for a pair
// this process made or matched before, remembered: both answer as the rounds themselves do (the
// oracle here: PBKDF2 run by the test), for the right password, wrong ones and altered forms.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "password.hpp"

namespace daotest {
namespace {

std::vector<unsigned char> rounds(const std::string& password, const std::vector<unsigned char>& salt, int n) {
    std::vector<unsigned char> out(32);
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()), n,
                      EVP_sha256(), static_cast<int>(out.size()), out.data());
    return out;
}

std::vector<unsigned char> bytes(const std::string& hex) {
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string hex(const std::vector<unsigned char>& bytes) {
    std::string out;
    for (const unsigned char b : bytes) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
    return out;
}

// What the rounds say of `password` against `stored` ("pbkdf2-sha256$<n>$<salt>$<hash>").
bool roundsSay(const std::string& password, const std::string& stored) {
    const std::size_t a = stored.find('$'), b = stored.find('$', a + 1), c = stored.find('$', b + 1);
    return rounds(password, bytes(stored.substr(b + 1, c - b - 1)), std::stoi(stored.substr(a + 1, b - a - 1))) ==
           bytes(stored.substr(c + 1));
}

// `stored` with the hex digit at `at` changed.
std::string altered(std::string stored, std::size_t at) {
    stored[at] = stored[at] == '0' ? '1' : '0';
    return stored;
}

TEST(Password, ARememberedMatchAnswersAsTheRoundsDo) {
    // One form this process made, one another process made (not met yet: matched by the rounds).
    const std::string made = dao::password::hash("Secret#Pass12");
    const std::vector<unsigned char> salt(16, 7);
    const std::string elsewhere = "pbkdf2-sha256$1000$" + hex(salt) + "$" + hex(rounds("Secret#Pass12", salt, 1000));
    const std::size_t saltAt = made.find('$', made.find('$') + 1) + 1;
    const std::string forms[] = {made, elsewhere, altered(made, saltAt), altered(made, made.size() - 1),
                                 altered(elsewhere, elsewhere.size() - 1)};
    for (int pass = 0; pass < 2; ++pass) {  // the second pass meets every right pair remembered
        for (const std::string& stored : forms) {
            for (const char* password : {"Secret#Pass12", "secret#pass12", "", "Secret#Pass12 "}) {
                SCOPED_TRACE(stored + " / \"" + password + "\" pass " + std::to_string(pass));
                EXPECT_EQ(dao::password::matches(password, stored), roundsSay(password, stored));
            }
        }
    }
    EXPECT_TRUE(roundsSay("Secret#Pass12", made) && roundsSay("Secret#Pass12", elsewhere)) << "the oracle itself";
}

}  // namespace
}  // namespace daotest
