#pragma once
// LabelControl: the hyperlink-style button the pages place for each of their commands
// (wcmdOK, wcmdCancel, wcmdHelp, wcmdClose). An underlined caption, centred, that takes the
// hover colour while the pointer is over it or while the control has the keyboard focus,
// shows a pointing-hand pointer, and raises `Click` when the caption is clicked or Enter is
// pressed and `KeySelect` when the space bar is pressed.
//
// Each property has a getter and a setter of the same name, `Caption()` and `Caption(text)`;
// `Enabled` and `Visible` are the caption's: the control stays enabled and shown and can still
// take the focus. QWidget's own setEnabled and setVisible keep their Qt meaning.
//
// The caption shows the hover colour while `HasFocus` or `IsHot` is set, the normal colour
// otherwise, repainted at every change of either flag or colour. While `HasFocus` is set a
// dotted frame in the normal colour also stands around the caption's text: the hover colour
// alone looks much like a greyed caption, and the frame tells focused from disabled at any scale.
// `IsHot` is set when the pointer moves over the caption and cleared by the first tick of the
// 100 ms hover timer that finds the pointer off it (edges count as over). The timer runs only
// from the pointer's arrival until that tick, while the focus is elsewhere, and once after
// creation. The pointer position and the timer come from hover_seam.hpp.
//
// The mouse reaches the caption only while it is enabled and shown: a greyed or hidden
// caption takes no click and no hover. Keys go to the control, which keeps the focus
// whatever its caption shows, so Enter and the space bar raise their events even then.

#include <chrono>
#include <memory>

#include <QFont>
#include <QString>
#include <QWidget>

#include "controls/hover_seam.hpp"
#include "controls/ole_color.hpp"
#include "controls/property_bag.hpp"

class QLabel;

namespace controls {

class LabelControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QFont LabelFont READ LabelFont WRITE LabelFont)
    Q_PROPERTY(QString Caption READ Caption WRITE Caption)
    Q_PROPERTY(int ForeSelectColor READ ForeSelectColor WRITE ForeSelectColor)
    Q_PROPERTY(int BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(int ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(bool Visible READ Visible WRITE Visible)

public:
    static constexpr std::chrono::milliseconds kHoverInterval{100};
    static constexpr OleColor kDefaultForeSelectColor = oleRgb(128, 128, 255);  // 16744576
    static constexpr OleColor kDefaultForeColor = kOleBlack;
    static constexpr OleColor kDefaultBackColor = kOleButtonFace;  // -2147483633
    // Arial 9 pt underlined.
    static QFont defaultLabelFont();

    // A new instance as dropped on a page: named `name` (the QObject name), captioned with its
    // name, every other property at its default, the hover timer running.
    explicit LabelControl(const QString& name, QWidget* parent = nullptr);
    ~LabelControl() override;

    QFont LabelFont() const;
    void LabelFont(const QFont& font);
    QString Caption() const;
    void Caption(const QString& text);
    OleColor ForeSelectColor() const { return foreSelectColor_; }
    void ForeSelectColor(OleColor color);
    // Setting it paints the caption's background only, not the control's own surface.
    OleColor BackColor() const { return backColor_; }
    void BackColor(OleColor color);
    OleColor ForeColor() const { return foreColor_; }
    void ForeColor(OleColor color);
    bool Enabled() const { return captionEnabled_; }
    void Enabled(bool enabled);
    bool Visible() const { return captionVisible_; }
    void Visible(bool visible);

    bool IsHot() const { return isHot_; }
    bool HasFocus() const { return hasFocus_; }
    bool hoverTimerRunning() const;

    // Saves "Caption" (left out when it equals the control's name), "ForeSelectColor",
    // "ForeColor", "BackColor", "Enabled", "LabelFont", "Visible", in this order.
    void WriteProperties(PropertyBag& bag) const;
    // Reads the same values in the same order, each missing or unreadable one at its default,
    // then repaints the caption and sets the caption's and the control's own background.
    // Raises no PropertyChanged.
    void ReadProperties(const PropertyBag& bag);

    // The caption label, to read its text, place and colours.
    const QLabel& captionLabel() const { return *caption_; }

signals:
    void Click();
    void KeySelect();
    // A setter changed the named property (the form designer's "changed" mark).
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool captionTakesMouse() const { return captionEnabled_ && captionVisible_; }
    bool onCaption(const QPoint& point) const;
    void onHoverTick();
    void paintCaption();
    void paintCaptionBackground();
    void paintOwnBackground();
    void applyLabelFont(const QFont& font);
    void layoutCaption();

    QLabel* caption_;  // owned by Qt as a child
    std::unique_ptr<IntervalTimer> hoverTimer_;
    OleColor foreSelectColor_ = kDefaultForeSelectColor;
    OleColor foreColor_ = kDefaultForeColor;
    OleColor backColor_ = kDefaultBackColor;
    bool captionEnabled_ = true;
    bool captionVisible_ = true;
    bool isHot_ = false;
    bool hasFocus_ = false;
    bool pressedOnCaption_ = false;
};

}  // namespace controls
