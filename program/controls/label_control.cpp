/*
 * Implements a clickable text control. A LabelControl widget holds a FocusCaption child stretched
 * across its width and centred vertically. The control handles mouse and keys itself, while the
 * caption lets the mouse pass through. The colour fields are pushed into palettes by the paint
 * helpers whenever a colour, focus or hover changes. Hover sets isHot_ on a mouse move and runs a
 * repeating timer that clears it once the pointer leaves the caption. Properties round-trip
 * through a PropertyBag, with each reader falling back to its default on a value of the wrong type
 * or range.
 */
#include "controls/label_control.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "controls/pointing_hand_cursor.hpp"

namespace controls {

namespace {

// A saved colour may come back as a signed or an unsigned 32-bit number.
OleColor readColor(const PropertyBag& bag, const QString& name, OleColor fallback) {
    const QVariant value = bag.ReadProperty(name, fallback);
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // The range spans both readings, e.g. -1 becomes 0xFFFFFFFF, while 4294967296 is out of range
    // and gives the fallback.
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > static_cast<qlonglong>(std::numeric_limits<std::uint32_t>::max())) {
        return fallback;
    }
    return static_cast<OleColor>(static_cast<std::uint32_t>(number));
}

bool readBool(const PropertyBag& bag, const QString& name, bool fallback) {
    const QVariant value = bag.ReadProperty(name, fallback);
    // Only boolean and integer values convert; a saved string such as "true" reads as the
    // fallback.
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toBool();
        default:
            return fallback;
    }
}

// A saved text or font: a value of another type reads as `fallback`.
template <class T>
T readAs(const PropertyBag& bag, const QString& name, const T& fallback) {
    const QVariant value = bag.ReadProperty(name, fallback);
    // The type must match exactly: a number saved under Caption gives the fallback text.
    return value.typeId() == qMetaTypeId<T>() ? value.value<T>() : fallback;
}

// The caption, which also shows the keyboard focus: while its control has it, a dotted frame in the
// control's normal colour stands around the text (the hover colour alone is too like a greyed caption).
class FocusCaption final : public QLabel {
public:
    FocusCaption(const QString& text, LabelControl& control) : QLabel(text, &control), control_(control) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!control_.HasFocus()) return;
        QPainter painter(this);
        QPen pen(toQColor(control_.ForeColor(), QGuiApplication::palette()));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // Around the text, a little apart from it, within the caption.
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Example: caption 100 wide, text 40 wide gives left 28 and right 72, so the frame spans x
        // 28 to 71; a text wider than the caption is clamped to its edges.
        const int left = std::max(0, (width() - textWidth) / 2 - kFramePadding);
        const int right = std::min(width() - 1, (width() + textWidth) / 2 + kFramePadding);
        painter.drawRect(QRect(QPoint(left, 0), QPoint(right - 1, height() - 1)));
    }

private:
    static constexpr int kFramePadding = 2;
    LabelControl& control_;
};

}  // namespace

QFont LabelControl::defaultLabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.0);
    font.setUnderline(true);
    return font;
}

LabelControl::LabelControl(const QString& name, QWidget* parent)
    : QWidget(parent), caption_(new FocusCaption(name, *this)) {
    setObjectName(name);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    caption_->setAutoFillBackground(true);
    // The control decides what a press or a move over the caption means, so the caption
    // lets the mouse through.
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);

    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(pointingHandCursor());

    applyLabelFont(defaultLabelFont());
    paintCaption();
    paintCaptionBackground();
    paintOwnBackground();

    // The timer is a member, so it goes with the control and `this` stays valid for its ticks.
    hoverTimer_ = makeIntervalTimer(kHoverInterval, [this] { onHoverTick(); });
    hoverTimer_->start();
}

LabelControl::~LabelControl() = default;

QFont LabelControl::LabelFont() const { return caption_->font(); }

void LabelControl::LabelFont(const QFont& font) {
    applyLabelFont(font);
    emit PropertyChanged(QStringLiteral("LabelFont"));
}

QString LabelControl::Caption() const { return caption_->text(); }

void LabelControl::Caption(const QString& text) {
    caption_->setText(text);
    emit PropertyChanged(QStringLiteral("Caption"));
}

void LabelControl::ForeSelectColor(OleColor color) {
    foreSelectColor_ = color;
    paintCaption();
    emit PropertyChanged(QStringLiteral("ForeSelectColor"));
}

void LabelControl::BackColor(OleColor color) {
    backColor_ = color;
    paintCaptionBackground();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

void LabelControl::ForeColor(OleColor color) {
    foreColor_ = color;
    paintCaption();
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void LabelControl::Enabled(bool enabled) {
    captionEnabled_ = enabled;
    caption_->setEnabled(enabled);
    // A pending press is dropped, so a release after re-enabling raises no Click; Visible does the
    // same.
    if (!enabled) pressedOnCaption_ = false;
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void LabelControl::Visible(bool visible) {
    captionVisible_ = visible;
    caption_->setVisible(visible);
    if (!visible) pressedOnCaption_ = false;
    emit PropertyChanged(QStringLiteral("Visible"));
}

bool LabelControl::hoverTimerRunning() const { return hoverTimer_->isRunning(); }

void LabelControl::WriteProperties(PropertyBag& bag) const {
    // Caption is saved only when it differs from the object name, which is also ReadProperties'
    // fallback, so the round trip gives the same text.
    if (Caption() != objectName()) bag.WriteProperty(QStringLiteral("Caption"), Caption());
    bag.WriteProperty(QStringLiteral("ForeSelectColor"), foreSelectColor_);
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_);
    bag.WriteProperty(QStringLiteral("Enabled"), captionEnabled_);
    bag.WriteProperty(QStringLiteral("LabelFont"), LabelFont());
    bag.WriteProperty(QStringLiteral("Visible"), captionVisible_);
}

void LabelControl::ReadProperties(const PropertyBag& bag) {
    caption_->setText(readAs(bag, QStringLiteral("Caption"), objectName()));
    foreSelectColor_ =
        readColor(bag, QStringLiteral("ForeSelectColor"), kDefaultForeSelectColor);
    foreColor_ = readColor(bag, QStringLiteral("ForeColor"), kDefaultForeColor);
    backColor_ = readColor(bag, QStringLiteral("BackColor"), kDefaultBackColor);
    captionEnabled_ = readBool(bag, QStringLiteral("Enabled"), true);
    caption_->setEnabled(captionEnabled_);
    applyLabelFont(readAs(bag, QStringLiteral("LabelFont"), defaultLabelFont()));
    captionVisible_ = readBool(bag, QStringLiteral("Visible"), true);
    caption_->setVisible(captionVisible_);
    // Reading properties cancels any half-done click.
    pressedOnCaption_ = false;

    paintCaption();
    paintCaptionBackground();
    paintOwnBackground();
}

void LabelControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCaption();
}

void LabelControl::mouseMoveEvent(QMouseEvent* event) {
    // Moves off the caption leave isHot_ alone; clearing it is the timer's job.
    if (captionTakesMouse() && onCaption(event->position().toPoint())) {
        isHot_ = true;
        paintCaption();
        // While focused the select colour shows anyway, so no timer runs; focusOutEvent restarts
        // it.
        if (!hasFocus_) hoverTimer_->start();
    }
    event->accept();
}

void LabelControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressedOnCaption_ = captionTakesMouse() && onCaption(event->position().toPoint());
    }
    event->accept();
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The caption is checked again because it may have been disabled or hidden between press
        // and release.
        const bool click = pressedOnCaption_ && captionTakesMouse() &&
                           onCaption(event->position().toPoint());
        pressedOnCaption_ = false;
        if (click) emit Click();
    }
    event->accept();
}

// The second press of a double click belongs to the click already raised by the first.
void LabelControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Without this, the release of the second press would raise a second Click.
    if (event->button() == Qt::LeftButton) pressedOnCaption_ = false;
    event->accept();
}

void LabelControl::keyPressEvent(QKeyEvent* event) {
    // Shortcut chords are left to the page.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys belong to the control, not to its caption: a greyed or hidden caption stops none.
    switch (event->key()) {
        case Qt::Key_Space:
            emit KeySelect();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit Click();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void LabelControl::focusInEvent(QFocusEvent* event) {
    hoverTimer_->stop();
    hasFocus_ = true;
    paintCaption();
    caption_->update();  // the focus frame
    QWidget::focusInEvent(event);
}

void LabelControl::focusOutEvent(QFocusEvent* event) {
    hasFocus_ = false;
    // A hot caption keeps the select colour until the timer finds the pointer gone.
    if (isHot_) {
        // The next tick restores the normal colour once the pointer is off the caption.
        hoverTimer_->start();
    } else {
        paintCaption();
    }
    caption_->update();  // the focus frame
    QWidget::focusOutEvent(event);
}

bool LabelControl::onCaption(const QPoint& point) const {
    return caption_->geometry().contains(point);
}

void LabelControl::onHoverTick() {
    const QPoint pointer = mapFromGlobal(pointerPosition());
    // Edges count as over the caption, the far ones included.
    if (caption_->geometry().adjusted(0, 0, 1, 1).contains(pointer)) return;
    isHot_ = false;
    paintCaption();
    hoverTimer_->stop();
}

void LabelControl::paintCaption() {
    // Focus and hover both show the select colour; only neither shows the normal colour.
    const OleColor shown = (hasFocus_ || isHot_) ? foreSelectColor_ : foreColor_;
    const QColor color = toQColor(shown, QGuiApplication::palette());
    QPalette palette = caption_->palette();
    // The disabled group keeps the desktop's grey, so a disabled caption is drawn greyed.
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    caption_->setPalette(palette);
}

void LabelControl::paintCaptionBackground() {
    QPalette palette = caption_->palette();
    // The caption fills its background (autoFillBackground), so this colour shows behind the text.
    palette.setColor(QPalette::Window, toQColor(backColor_, QGuiApplication::palette()));
    caption_->setPalette(palette);
}

void LabelControl::paintOwnBackground() {
    QPalette own = palette();
    own.setColor(QPalette::Window, toQColor(backColor_, QGuiApplication::palette()));
    setPalette(own);
    // The control's own area outside the caption is filled with the same back colour.
    setAutoFillBackground(true);
}

void LabelControl::applyLabelFont(const QFont& font) {
    caption_->setFont(font);
    // The caption takes the font's line height and is then centred again.
    caption_->resize(caption_->width(), QFontMetrics(font).height());
    layoutCaption();
}

void LabelControl::layoutCaption() {
    const int captionHeight = caption_->height();
    // Example: control 30 high, caption 16 high, so the caption's top is at 7.
    caption_->setGeometry(0, (height() - captionHeight) / 2, width(), captionHeight);
}

}  // namespace controls
