#pragma once
// The database password: Jet's access gate. Only a salted, iterated hash is stored (in the
// file's own catalog); the password itself is never stored, logged or put into an error.

#include <array>
#include <string>
#include <string_view>

namespace dao::password {

// The stored form of `password`: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a
// fresh random 16-byte salt.
std::string hash(const std::string& password);

// Whether `password` matches `stored` (a form made by hash()). A malformed form matches nothing.
bool matches(const std::string& password, const std::string& stored);

// A verifier of a password, for remembering in memory that it was checked without keeping its
// text: a keyed hash of it (SipHash-2-4, 128 bits) under a key drawn at random per process, so
// that it means nothing outside the process. Equal verifiers mean equal passwords.
struct Verifier {
    std::array<unsigned char, 16> digest{};
    static Verifier of(std::string_view password);
    // Compared in time that does not depend on where they differ.
    bool operator==(const Verifier& other) const;
};

}  // namespace dao::password
