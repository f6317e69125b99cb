#include "contactstore/uid.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "contactstore/errors.hpp"
#include "files/hex.hpp"
#include "files/random.hpp"

namespace contactstore {

std::string newUid() {
    // Monotonic within the process: a second UID in the same millisecond counts up in the
    // 12 bits after the version, and a full counter borrows the next millisecond.
    static uint64_t lastMillis = 0;
    static uint32_t counter = 0;
    uint64_t millis = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    if (millis <= lastMillis) {
        millis = lastMillis;
        if (++counter > 0xFFF) {
            ++millis;
            counter = 0;
        }
    } else {
        counter = 0;
    }
    lastMillis = millis;
    const uint32_t sequence = counter;
    std::array<uint8_t, 16> b{};
    try {
        files::randomBytes(std::as_writable_bytes(std::span(b).subspan(8)));
    } catch (const std::exception& e) {
        failIo(e);
    }
    for (int i = 0; i < 6; ++i) b[i] = static_cast<uint8_t>(millis >> (40 - 8 * i));
    b[6] = static_cast<uint8_t>(0x70 | (sequence >> 8));
    b[7] = static_cast<uint8_t>(sequence & 0xFF);
    b[8] = static_cast<uint8_t>(0x80 | (b[8] & 0x3F));

    const std::string hex = files::hexOf(std::as_bytes(std::span(b)));
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' + hex.substr(20);
}

}  // namespace contactstore
