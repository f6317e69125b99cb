/*
 * Checks that com::GUID::parse accepts the braced form and the bare form in either letter case and
 * rejects a short, non-hex, wrongly separated or half-braced text, with toString giving back the
 * braced upper-case form. It also checks that com::guid builds a value whose fields can be read in
 * constant expressions.
 */
#include <gtest/gtest.h>

#include "com/guid.hpp"

namespace {

TEST(Guid, ParsesAndFormatsTheRegistryForm) {
    // One input: the text given to parse, whether parse should yield a value, and the text
    // toString should give back when it does.
    struct Case {
        const char* text;
        bool valid;
        const char* formatted;
    };
    const Case cases[] = {
        {"{8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}", true, "{8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}"},
        {"{8f2906eb-87a5-4c0d-8b87-41a56d88ed9e}", true, "{8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}"},
        {"8F2906EB-87A5-4C0D-8B87-41A56D88ED9E", true, "{8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}"},
        {"{01234567-89ab-cdef-0123-456789abcdef}", true, "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
        {"{FEDCBA98-7654-3210-FEDC-BA9876543210}", true, "{FEDCBA98-7654-3210-FEDC-BA9876543210}"},
        {"{00000000-0000-0000-0000-000000000000}", true, "{00000000-0000-0000-0000-000000000000}"},
        {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", true, "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
        {"{8F2906EB-87A5-4C0D-8B87-41A56D88ED9}", false, ""},
        {"{8F2906EB-87A5-4C0D-8B87-41A56D88ED9G}", false, ""},
        {"{8F2906EB+87A5-4C0D-8B87-41A56D88ED9E}", false, ""},
        {"8F2906EB-87A5-4C0D-8B87-41A56D88ED9E}", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        auto g = com::GUID::parse(c.text);
        // Streaming c.text names the failing input, since every case runs inside this one test.
        EXPECT_EQ(g.has_value(), c.valid) << c.text;
        if (g) {
            EXPECT_EQ(g->toString(), c.formatted);
        }
    }
}

TEST(Guid, ConstantsAreCompileTime) {
    // The static_assert below can only compile if guid runs at compile time; data4 holds the last
    // eight bytes, so its first is 0xC0 and its last 0x46.
    constexpr com::GUID g = com::guid("{00020400-0000-0000-C000-000000000046}");
    static_assert(g.data1 == 0x00020400 && g.data4[0] == 0xC0 && g.data4[7] == 0x46);
    EXPECT_EQ(g.toString(), "{00020400-0000-0000-C000-000000000046}");
}

}  // namespace
