#include "files/keyed_code.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

namespace files {

std::uint64_t CodeKey::code(std::string_view bytes) const noexcept {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC fails only when OpenSSL cannot allocate; a code of zero then matches nothing a
    // writer recorded (its own codes were made when it could), so nothing is taken for its own.
    if (!::HMAC(EVP_sha256(), bytes_.data(), static_cast<int>(bytes_.size()),
                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest, &length) ||
        length < sizeof(std::uint64_t)) {
        return 0;
    }
    std::uint64_t out = 0;
    std::memcpy(&out, digest, sizeof out);
    return out;
}

}  // namespace files
