#pragma once
// The database password: Jet's access gate. Only a salted, iterated hash is stored (in the
// file's own catalog); the password itself is never stored, logged or put into an error.

#include <string>

namespace dao::password {

// The stored form of `password`: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a
// fresh random 16-byte salt.
std::string hash(const std::string& password);

// Whether `password` matches `stored` (a form made by hash()). A malformed form matches nothing.
bool matches(const std::string& password, const std::string& stored);

// A keyed digest for remembering, in memory only, that a password was already checked in
// this process; the key is random per process, so the digest means nothing outside it.
std::string processDigest(const std::string& password);

// Whether two passwords are the same, in time that does not depend on where they differ.
bool same(const std::string& a, const std::string& b);

// Overwrites a password held in memory before it is let go.
void forget(std::string& password);

}  // namespace dao::password
