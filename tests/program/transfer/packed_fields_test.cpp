// The staged card's packed fields: any field, commas and backslashes included, reads back
// exactly, and fields holding neither pack to the same text as plain comma-joined fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/packed_fields.hpp"

namespace transfertest {
namespace {

struct PackCase {
    const char* name;
    std::vector<std::string> fields;
    std::string packed;
};
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class PackedFields : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackedFields, PackToTheirTextAndReadBackExactly) {
    const PackCase& c = GetParam();
    std::string packed;
    switch (c.fields.size()) {
        case 1: packed = transfer::packed::pack({c.fields[0]}); break;
        case 2: packed = transfer::packed::pack({c.fields[0], c.fields[1]}); break;
        case 3: packed = transfer::packed::pack({c.fields[0], c.fields[1], c.fields[2]}); break;
        default: FAIL() << "one to three fields";
    }
    EXPECT_EQ(packed, c.packed);
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(transfer::packed::field(packed, i + 1), c.fields[i]) << i + 1;
    EXPECT_EQ(transfer::packed::field(packed, c.fields.size() + 1), "");
    EXPECT_EQ(transfer::packed::field(packed, 0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackedFields,
    ::testing::Values(
        // Without commas or backslashes: the fields joined by commas, as they always were.
        PackCase{"PlainIdentification", {"C", "CUS000001", "www.example.com"}, "C,CUS000001,www.example.com"},
        PackCase{"PlainStateAndCountry", {"Auckland", " New Zealand"}, "Auckland, New Zealand"},
        PackCase{"EmptyFields", {"", "", ""}, ",,"},
        PackCase{"OneField", {"Level 2  NSW  AU"}, "Level 2  NSW  AU"},
        PackCase{"QuotesAndNonAscii", {"Q\"B1", "Siobhán"}, "Q\"B1,Siobhán"},
        // Commas and the escape character inside fields.
        PackCase{"CommaInTheIdentification", {"C", "CUS,001", "https://example.com/?a=1,2"},
                 "C,CUS\\,001,https://example.com/?a=1\\,2"},
        PackCase{"CommaInTheState", {"Region, North", " New Zealand"}, "Region\\, North, New Zealand"},
        PackCase{"CommaInTheChangeControl", {"ab,cd", "XY"}, "ab\\,cd,XY"},
        PackCase{"CommasOnly", {",", ",,"}, "\\,,\\,\\,"},
        PackCase{"Backslashes", {"\\\\server\\share", "a\\", "\\,"}, "\\\\\\\\server\\\\share,a\\\\,\\\\\\,"},
        PackCase{"ARegionWithACommaIsOneField", {"Suite 5, Level 2  VIC"}, "Suite 5\\, Level 2  VIC"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts not packed here (or spoiled) still unpack: a backslash at the very end stands for itself.
TEST(PackedFieldTexts, AnyTextUnpacks) {
    EXPECT_EQ(transfer::packed::field("a\\", 1), "a\\");
    EXPECT_EQ(transfer::packed::field("a\\b,c", 1), "ab");
    EXPECT_EQ(transfer::packed::field("a,b,c", 3), "c");
    EXPECT_EQ(transfer::packed::field("a,b,c", 4), "");
    EXPECT_EQ(transfer::packed::field("", 1), "");
    EXPECT_EQ(transfer::packed::field(",", 2), "");
}

}  // namespace
}  // namespace transfertest
