#pragma once
// A page with one hyperlink-style button and a text box to take the focus away, shown on the
// offscreen platform, with the hover seam scripted.

#include <memory>
#include <ostream>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "controls/label_control.hpp"
#include "scripted_hover.hpp"

// Readable failure messages for the Qt values the tests compare.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QColor& color, std::ostream* out) { *out << color.name().toStdString(); }
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << '(' << point.x() << ", " << point.y() << ')';
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}
inline void PrintTo(const QFont& font, std::ostream* out) { *out << font.toString().toStdString(); }

namespace controls::testing {

// The colour a caption shows, in the same terms the control paints it.
inline QColor painted(OleColor color) { return toQColor(color, QGuiApplication::palette()); }

inline QColor captionColor(const LabelControl& control) {
    return control.captionLabel().palette().color(QPalette::Active, QPalette::WindowText);
}

class LabelControlTest : public ::testing::Test {
protected:
    // The connection page's Connect command: 1095 x 375 twips.
    static constexpr QRect kPlace{20, 16, 73, 25};

    void SetUp() override {
        page_ = std::make_unique<QWidget>();
        page_->resize(495, 319);
        control_ = new LabelControl(QStringLiteral("wcmdOK"), page_.get());
        control_->setGeometry(kPlace);
        elsewhere_ = new QLineEdit(page_.get());
        elsewhere_->setGeometry(20, 100, 100, 20);
        // Qt delivers the resize that lays out the caption when the page is first shown.
        page_->show();
        ASSERT_EQ(hover_.timers().size(), 1u);
        timer_ = hover_.timers().front();
    }

    void TearDown() override { page_.reset(); }

    LabelControl& control() { return *control_; }
    ScriptedHover::Timer& hoverTimer() { return *timer_; }
    QRect captionArea() const { return control_->captionLabel().geometry(); }
    QPoint captionCentre() const { return captionArea().center(); }

    // Puts the scripted pointer at a point given in the control's own pixels.
    void placePointer(QPoint local) { hover_.placePointer(control_->mapToGlobal(local)); }

    // A pointer move with no button down, as the window system delivers it.
    void moveMouse(QPoint local) {
        placePointer(local);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(control_->mapToGlobal(local)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control_, &move);
    }

    // Shows the page as the active window, so focus changes arrive as they do for a user.
    void showActive() {
        page_->show();
        page_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get()));
    }
    void focusControl() {
        control_->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control_->hasFocus());
    }
    void focusElsewhere() {
        elsewhere_->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(elsewhere_->hasFocus());
    }

    ScriptedHover hover_;
    std::unique_ptr<QWidget> page_;
    LabelControl* control_ = nullptr;  // owned by the page
    QLineEdit* elsewhere_ = nullptr;   // owned by the page
    ScriptedHover::Timer* timer_ = nullptr;
};

}  // namespace controls::testing
