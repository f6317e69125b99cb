// Company-file text taken as UTF-8 when it is valid UTF-8, else as Windows-1252, per value:
// wherever the first byte outside ASCII falls, and whatever ASCII comes before it.
#include <gtest/gtest.h>

#include <string>

#include "windows1252.hpp"

namespace daotest {
namespace {

TEST(CompanyFileText, IsUtf8WhenValidElseWindows1252) {
    using namespace std::string_literals;
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"Smith", "Smith"},
        {"12345678", "12345678"},
        {"Outback Painters Trust", "Outback Painters Trust"},
        {"a\0b\0c\0d\0e\0f"s, "a\0b\0c\0d\0e\0f"s},
        // Valid UTF-8 after no, a short and a long ASCII beginning.
        {"\xC3\x9E\xC3\xB3rsd\xC3\xB3ttir", "\xC3\x9E\xC3\xB3rsd\xC3\xB3ttir"},
        {"Jean \xE2\x82\xAC", "Jean \xE2\x82\xAC"},
        {"12345678\xC3\xA9t\xC3\xA9", "12345678\xC3\xA9t\xC3\xA9"},
        {"Level 23, Suite 2301 \xF0\x9F\x98\x80 end", "Level 23, Suite 2301 \xF0\x9F\x98\x80 end"},
        // Windows-1252 after the same beginnings, the odd byte first, in the middle and last.
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"12345678\x80", "12345678\xE2\x82\xAC"},
        {"1234567\x96" "89", "1234567\xE2\x80\x93" "89"},
        {"abcdefghijklmnop\x81q", "abcdefghijklmnop\xC2\x81q"},
        // Not UTF-8 although it starts like it: cut short, an overlong form, a surrogate.
        {"abcdefghij\xC3", "abcdefghij\xC3\x83"},
        {"abcdefgh\xC0\xAF", "abcdefgh\xC3\x80\xC2\xAF"},
        {"abcdefgh\xED\xA0\x80", "abcdefgh\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"\xC3\xA9 then \xE9", "\xC3\x83\xC2\xA9 then \xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dao::utf8OrWindows1252(c.in), c.out) << c.in;
        EXPECT_EQ(dao::utf8OrWindows1252(c.in) == c.in, c.in == c.out) << c.in;
    }
}

}  // namespace
}  // namespace daotest
