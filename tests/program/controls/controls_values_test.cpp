// OLE colour values and the saved-property bag.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "controls/ole_color.hpp"
#include "controls/property_bag.hpp"

namespace controls {
namespace {

// oleRgb packs red in the low byte and blue in the third: 255*65536 + 128*256 + 128 = 16744576.
// kOleButtonFace is -2147483648 + 15, the high bit set with index 15, the index the button-face
// case below uses.
TEST(OleColorTest, ValuesAreWrittenAsTheRuntimeShowsThem) {
    EXPECT_EQ(oleRgb(128, 128, 255), 16744576);
    EXPECT_EQ(kOleButtonFace, -2147483633);
    EXPECT_TRUE(isOleSystemColor(kOleButtonFace));
    EXPECT_FALSE(isOleSystemColor(oleRgb(255, 255, 255)));
}

// Only the Active group is set, so the system cases show which palette role each index reads: 15
// Button, 5 Base, an unknown index Window.
TEST(OleColorTest, FixedAndSystemColoursPaintAsExpected) {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Window, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(7, 8, 9));
    struct Case {
        OleColor color;
        QColor expected;
    };
    const Case cases[] = {
        {oleRgb(128, 128, 255), QColor(128, 128, 255)},
        {0, QColor(0, 0, 0)},
        {0x01FF0000, QColor(0, 0, 255)},  // a palette selector above the colour is ignored
        {oleSystemColor(15), QColor(1, 2, 3)},  // button face
        {oleSystemColor(5), QColor(7, 8, 9)},   // window
        {oleSystemColor(99), QColor(4, 5, 6)},  // unknown: the window colour
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.color);
        EXPECT_EQ(toQColor(test.color, palette), test.expected);
    }
}

// A rewrite under another letter case replaces the value but keeps the first spelling and place;
// an absent name returns the default given.
TEST(PropertyBagTest, NamesIgnoreLetterCaseAndKeepTheirPlace) {
    PropertyBag bag;
    bag.WriteProperty("Caption", QStringLiteral("Connect"));
    bag.WriteProperty("ForeColor", 0);
    bag.WriteProperty("caption", QStringLiteral("Close"));
    ASSERT_EQ(bag.entries().size(), 2u);
    EXPECT_EQ(bag.entries().front().first, QStringLiteral("Caption"));
    EXPECT_EQ(bag.ReadProperty("CAPTION", {}).toString(), QStringLiteral("Close"));
    EXPECT_EQ(bag.ReadProperty("forecolor", 42).toInt(), 0);
    EXPECT_EQ(bag.ReadProperty("BackColor", 42).toInt(), 42);
}

}  // namespace
}  // namespace controls
