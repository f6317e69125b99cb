// The button's properties: a new instance, the setters, saving and loading, and the
// caption's place as the control is resized.

#include <functional>
#include <string>

#include <QSignalSpy>

#include "controls/pointing_hand_cursor.hpp"
#include "label_control_fixture.hpp"

namespace controls::testing {
namespace {

using LabelControlPropertiesTest = LabelControlTest;

// The caption label's active Window colour, which is where BackColor is painted.
QColor captionBackground(const LabelControl& control) {
    return control.captionLabel().palette().color(QPalette::Active, QPalette::Window);
}
// The control's own active Window colour, which lets a test tell the caption's background apart
// from the control's.
QColor ownBackground(const LabelControl& control) {
    return control.palette().color(QPalette::Active, QPalette::Window);
}

// The fixture's control is named wcmdOK, and a new instance uses that name as its caption.
TEST_F(LabelControlPropertiesTest, NewInstanceTakesItsNameAsCaptionAndTheDefaults) {
    EXPECT_EQ(control().Caption(), QStringLiteral("wcmdOK"));
    EXPECT_EQ(control().ForeSelectColor(), 16744576);
    EXPECT_EQ(control().ForeColor(), 0);
    EXPECT_EQ(control().BackColor(), -2147483633);
    EXPECT_TRUE(control().Enabled());
    EXPECT_TRUE(control().Visible());
    EXPECT_FALSE(control().IsHot());
    EXPECT_FALSE(control().HasFocus());

    const QFont font = control().LabelFont();
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.0);
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.bold());

    // Each expected colour goes through painted(), so the number stored in the property is
    // compared with the colour the palette really holds.
    EXPECT_EQ(captionColor(control()), painted(0));
    EXPECT_EQ(captionBackground(control()), painted(kOleButtonFace));
    EXPECT_EQ(ownBackground(control()), painted(kOleButtonFace));
    // testFlag checks only the horizontal bit, so any vertical alignment flag is allowed.
    EXPECT_TRUE(control().captionLabel().alignment().testFlag(Qt::AlignHCenter));
}

// The control and the fixture's timer must both report running, and the tick interval is checked
// as 100 ms.
TEST_F(LabelControlPropertiesTest, NewInstanceRunsItsHoverTimerEvery100Ms) {
    EXPECT_TRUE(hoverTimer().isRunning());
    EXPECT_TRUE(control().hoverTimerRunning());
    EXPECT_EQ(hoverTimer().interval(), std::chrono::milliseconds(100));
}

TEST_F(LabelControlPropertiesTest, PointerIsAPointingHandWithItsHotSpotOnTheFingerTip) {
    const QCursor cursor = control().cursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    // The hot spot sits on the top row, six pixels in from the left edge of the 32 by 32 image.
    EXPECT_EQ(cursor.hotSpot(), QPoint(6, 0));
    EXPECT_EQ(cursor.bitmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.mask().size(), QSize(32, 32));
    // The hot spot lies on the drawn finger tip, not on a transparent pixel.
    const QImage mask = cursor.mask().toImage();
    const QImage shape = cursor.bitmap().toImage();
    EXPECT_EQ(QColor(mask.pixel(6, 0)), QColor(Qt::black)) << "opaque";
    EXPECT_EQ(QColor(shape.pixel(6, 0)), QColor(Qt::black)) << "black outline";
    EXPECT_EQ(QColor(mask.pixel(31, 31)), QColor(Qt::white)) << "transparent corner";
}

// property is the expected PropertyChanged argument and also the name looked up through Qt's
// property system; set applies a value and holds checks that it was kept.
struct SetterCase {
    std::string property;
    std::function<void(LabelControl&)> set;
    std::function<bool(const LabelControl&)> holds;
};

TEST_F(LabelControlPropertiesTest, EachSetterStoresItsValueAndMarksThePropertyChanged) {
    // Starting from the default and changing weight and size gives a font that differs from a new
    // instance's font.
    QFont bold = LabelControl::defaultLabelFont();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    const SetterCase cases[] = {
        {"LabelFont", [&](LabelControl& c) { c.LabelFont(bold); },
         [&](const LabelControl& c) { return c.LabelFont() == bold; }},
        {"Caption", [](LabelControl& c) { c.Caption(QStringLiteral("Connect")); },
         [](const LabelControl& c) { return c.Caption() == QStringLiteral("Connect"); }},
        {"ForeSelectColor", [](LabelControl& c) { c.ForeSelectColor(255); },
         [](const LabelControl& c) { return c.ForeSelectColor() == 255; }},
        {"BackColor", [](LabelControl& c) { c.BackColor(oleRgb(1, 2, 3)); },
         [](const LabelControl& c) { return c.BackColor() == oleRgb(1, 2, 3); }},
        {"ForeColor", [](LabelControl& c) { c.ForeColor(oleRgb(0, 128, 0)); },
         [](const LabelControl& c) { return c.ForeColor() == oleRgb(0, 128, 0); }},
        {"Enabled", [](LabelControl& c) { c.Enabled(false); },
         [](const LabelControl& c) { return !c.Enabled(); }},
        {"Visible", [](LabelControl& c) { c.Visible(false); },
         [](const LabelControl& c) { return !c.Visible(); }},
    };
    for (const SetterCase& test : cases) {
        SCOPED_TRACE(test.property);
        // A fresh instance for each case keeps earlier setters from affecting this one, and lets
        // the spy count only this setter's emission.
        LabelControl fresh(QStringLiteral("wcmdFresh"));
        QSignalSpy changed(&fresh, &LabelControl::PropertyChanged);
        test.set(fresh);
        EXPECT_TRUE(test.holds(fresh));
        // ASSERT rather than EXPECT, because the next check reads the first emission and an empty
        // spy has none.
        ASSERT_EQ(changed.count(), 1);
        // The first argument of the single emission must be the property's own name.
        EXPECT_EQ(changed.front().front().toString().toStdString(), test.property);
        // The same value through Qt's property system, by the property's own name.
        EXPECT_TRUE(fresh.property(test.property.c_str()).isValid());
    }
}

TEST_F(LabelControlPropertiesTest, CaptionShowsItsTextLiterally) {
    control().Caption(QStringLiteral("<b>Connect</b> & go"));
    EXPECT_EQ(control().captionLabel().text(), QStringLiteral("<b>Connect</b> & go"));
    // PlainText means the markup and the ampersand appear as typed instead of being rendered or
    // turned into a shortcut.
    EXPECT_EQ(control().captionLabel().textFormat(), Qt::PlainText);
}

TEST_F(LabelControlPropertiesTest, ColourSettersPaintTheCaptionOnly) {
    control().ForeColor(oleRgb(0, 128, 0));
    // An oleRgb colour is compared with a plain QColor, so red, green and blue must come out
    // unchanged.
    EXPECT_EQ(captionColor(control()), QColor(0, 128, 0));

    control().BackColor(oleRgb(255, 255, 0));
    EXPECT_EQ(captionBackground(control()), QColor(255, 255, 0));
    // The setter leaves the control's own background at kOleButtonFace, unlike loading, which
    // paints both backgrounds.
    EXPECT_EQ(ownBackground(control()), painted(kOleButtonFace));
}

TEST_F(LabelControlPropertiesTest, EnabledAndVisibleBelongToTheCaption) {
    control().Enabled(false);
    // isEnabledTo(control_) reads the caption's own flag, so a greyed caption does not grey out
    // the control.
    EXPECT_FALSE(control().captionLabel().isEnabledTo(control_));
    EXPECT_TRUE(control().isEnabled());
    // The focus policy stays StrongFocus, which is why the keys still work while the caption is
    // greyed.
    EXPECT_EQ(control().focusPolicy(), Qt::StrongFocus);
    // The greyed caption is drawn from the desktop's disabled text colour.
    EXPECT_EQ(control().captionLabel().palette().color(QPalette::Disabled, QPalette::WindowText),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText));

    control().Visible(false);
    EXPECT_TRUE(control().captionLabel().isHidden());
    // Hiding the caption leaves the control itself shown.
    EXPECT_FALSE(control().isHidden());

    control().Enabled(true);
    control().Visible(true);
    EXPECT_TRUE(control().captionLabel().isEnabledTo(control_));
    EXPECT_FALSE(control().captionLabel().isHidden());
}

// Entry names in the order the bag stores them, which is the order the save test compares.
std::vector<QString> names(const PropertyBag& bag) {
    std::vector<QString> result;
    for (const auto& entry : bag.entries()) result.push_back(entry.first);
    return result;
}

// The caption wcmdOK equals the control's name, so it is not saved; once it differs it is saved
// first.
TEST_F(LabelControlPropertiesTest, SavingWritesInOrderAndLeavesOutACaptionEqualToTheName) {
    PropertyBag unchanged;
    control().WriteProperties(unchanged);
    EXPECT_EQ(names(unchanged),
              (std::vector<QString>{"ForeSelectColor", "ForeColor", "BackColor", "Enabled",
                                    "LabelFont", "Visible"}));

    control().Caption(QStringLiteral("Connect"));
    // Enabled is saved whether it is true or false, so this changes a value but not the list of
    // names.
    control().Enabled(false);
    PropertyBag saved;
    control().WriteProperties(saved);
    EXPECT_EQ(names(saved),
              (std::vector<QString>{"Caption", "ForeSelectColor", "ForeColor", "BackColor",
                                    "Enabled", "LabelFont", "Visible"}));
    // ReadProperty gets an empty default, so a missing entry would fail the value checks instead
    // of reading as a real value.
    EXPECT_EQ(saved.ReadProperty("Caption", {}).toString(), QStringLiteral("Connect"));
    EXPECT_EQ(saved.ReadProperty("BackColor", {}).toInt(), -2147483633);
    EXPECT_EQ(saved.ReadProperty("ForeSelectColor", {}).toInt(), 16744576);
    EXPECT_FALSE(saved.ReadProperty("Enabled", {}).toBool());
    EXPECT_EQ(saved.ReadProperty("LabelFont", {}).value<QFont>(), control().LabelFont());
}

TEST_F(LabelControlPropertiesTest, LoadingAnEmptyBagGivesTheDefaults) {
    control().Caption(QStringLiteral("Other"));
    control().ForeColor(255);
    control().Enabled(false);
    // The spy is made after the setters, so only emissions raised while loading are counted.
    QSignalSpy changed(control_, &LabelControl::PropertyChanged);

    control().ReadProperties(PropertyBag{});

    // With no Caption entry, the caption goes back to the instance's name rather than staying
    // Other.
    EXPECT_EQ(control().Caption(), QStringLiteral("wcmdOK"));
    EXPECT_EQ(control().ForeSelectColor(), 16744576);
    EXPECT_EQ(control().ForeColor(), 0);
    EXPECT_EQ(control().BackColor(), -2147483633);
    EXPECT_TRUE(control().Enabled());
    EXPECT_TRUE(control().Visible());
    EXPECT_EQ(control().LabelFont(), LabelControl::defaultLabelFont());
    EXPECT_EQ(captionColor(control()), painted(0));
    // Loading raises no PropertyChanged, even though every value changed here.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LabelControlPropertiesTest, LoadingPaintsTheCaptionAndBothBackgrounds) {
    // The font sets family, size, weight and underline, so the equality check covers each of them.
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    bold.setUnderline(true);
    PropertyBag bag;
    bag.WriteProperty("Caption", QStringLiteral("Close"));
    bag.WriteProperty("ForeSelectColor", oleRgb(255, 0, 0));
    bag.WriteProperty("ForeColor", oleRgb(0, 0, 128));
    // A colour saved as an unsigned number reads as the same colour.
    bag.WriteProperty("BackColor", QVariant::fromValue(0x80000005u));
    bag.WriteProperty("Enabled", true);
    bag.WriteProperty("LabelFont", bold);
    bag.WriteProperty("Visible", true);

    control().ReadProperties(bag);

    EXPECT_EQ(control().Caption(), QStringLiteral("Close"));
    EXPECT_EQ(control().ForeSelectColor(), oleRgb(255, 0, 0));
    EXPECT_EQ(control().ForeColor(), oleRgb(0, 0, 128));
    // The unsigned value written for BackColor must read back equal to oleSystemColor(5).
    EXPECT_EQ(control().BackColor(), oleSystemColor(5));
    EXPECT_EQ(control().LabelFont(), bold);
    EXPECT_EQ(captionColor(control()), QColor(0, 0, 128));
    EXPECT_EQ(captionBackground(control()), painted(oleSystemColor(5)));
    // Loading paints the control's own background too, while the BackColor setter paints only the
    // caption's.
    EXPECT_EQ(ownBackground(control()), painted(oleSystemColor(5)));
}

TEST_F(LabelControlPropertiesTest, LoadingTakesTheDefaultForAnUnreadableValue) {
    PropertyBag bag;
    // A text for a colour and for a flag, an int for a font, and a number too large for an int.
    bag.WriteProperty("ForeColor", QStringLiteral("green"));
    bag.WriteProperty("Enabled", QStringLiteral("no"));
    bag.WriteProperty("LabelFont", 12);
    // 1 shifted left by 40 is 1099511627776, which lies outside the range of a 32-bit int, so
    // BackColor keeps its default.
    bag.WriteProperty("BackColor", QVariant::fromValue(qlonglong(1) << 40));
    control().ReadProperties(bag);
    EXPECT_EQ(control().ForeColor(), 0);
    // The unreadable "no" gives the default true, not false.
    EXPECT_TRUE(control().Enabled());
    EXPECT_EQ(control().LabelFont(), LabelControl::defaultLabelFont());
    EXPECT_EQ(control().BackColor(), -2147483633);
}

TEST_F(LabelControlPropertiesTest, SavedPropertiesLoadIntoAnotherInstance) {
    control().Caption(QStringLiteral("Tessaline Help"));
    control().ForeColor(oleRgb(10, 20, 30));
    control().Visible(false);
    PropertyBag bag;
    control().WriteProperties(bag);

    // The copy has its own name, and the saved Caption replaces that name as its caption.
    LabelControl copy(QStringLiteral("wcmdHelp"));
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.Caption(), QStringLiteral("Tessaline Help"));
    EXPECT_EQ(copy.ForeColor(), oleRgb(10, 20, 30));
    EXPECT_FALSE(copy.Visible());
    // The copy must end up with the same font as the source, whatever font the source had when it
    // was saved.
    EXPECT_EQ(copy.LabelFont(), control().LabelFont());
}

TEST_F(LabelControlPropertiesTest, ResizingKeepsTheCaptionFullWidthAndVerticallyCentred) {
    const int captionHeight = captionArea().height();
    // The caption is exactly one line of the label font high.
    ASSERT_EQ(captionHeight, QFontMetrics(control().LabelFont()).height());
    const QSize sizes[] = {{73, 25}, {137, 25}, {73, 60}, {40, 41}, {200, captionHeight}};
    for (const QSize& size : sizes) {
        // The size is traced as one number, so 73 by 25 appears as 73025.
        SCOPED_TRACE(size.width() * 1000 + size.height());
        control().resize(size);
        EXPECT_EQ(captionArea(),
                  QRect(0, (size.height() - captionHeight) / 2, size.width(), captionHeight));
    }
}

TEST_F(LabelControlPropertiesTest, ANewFontRecentresTheCaptionForItsHeight) {
    QFont large = LabelControl::defaultLabelFont();
    large.setPointSizeF(14);
    control().LabelFont(large);
    const int height = QFontMetrics(large).height();
    // The caption's height follows the new font's metrics, and it is centred again in the
    // control's kPlace size.
    EXPECT_EQ(captionArea(), QRect(0, (kPlace.height() - height) / 2, kPlace.width(), height));
}

}  // namespace
}  // namespace controls::testing
