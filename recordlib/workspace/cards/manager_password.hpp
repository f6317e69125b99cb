#pragma once
// The stored form of a manager's password: "pb1$<salt>$<hash>", a PBKDF2-HMAC-SHA256 hash
// (100,000 iterations, 9 random salt bytes, 24 hash bytes, both in base64), 49 characters, so
// it fits the 50-character Password column. The clear text is never stored or returned.

#include <string>

namespace tessadeck::workspace {

std::string hashManagerPassword(const std::string& clear);
// True when `clear` is the password whose stored form is `stored` (compared in constant time);
// False for anything that is not a stored form.
bool verifyManagerPassword(const std::string& clear, const std::string& stored);
// True when `text` has the stored form: the prefix, a salt and a hash of the right sizes.
bool isStoredManagerPassword(const std::string& text);

}  // namespace tessadeck::workspace
