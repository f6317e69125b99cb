// Hexadecimal text back to bytes takes exactly two digits a byte and nothing else: a key, salt or
// hash read from a file is that value or none.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/hex.hpp"

namespace {

TEST(Hex, BytesComeBackFromTheirTextAndNothingElseIsTakenForBytes) {
    const std::string bytes("\x00\x7f\x80\xff\x0a", 5);
    const std::string text = files::hexOf(std::as_bytes(std::span(bytes)));
    EXPECT_EQ(text, "007f80ff0a");
    EXPECT_EQ(files::bytesOfHex(text), bytes);
    EXPECT_EQ(files::bytesOfHex("007F80FF0A"), bytes) << "either case";
    EXPECT_EQ(files::bytesOfHex(""), std::string());
    for (const char* notBytes : {"0", "007", "0g", "-1", "+1", " 1", "1 ", "0x", "ab\n"}) {
        EXPECT_EQ(files::bytesOfHex(notBytes), std::nullopt) << '"' << notBytes << '"';
    }
}

}  // namespace
