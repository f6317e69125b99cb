/*
 * Gives every page its fixed window, its Help command, its centred showing, its dialog keys and
 * its unload path. Unload (by code) and closeEvent (by the close box) both go through runUnload,
 * which asks the page's onUnload and clears loaded_ only when the handler agrees. Each then tells
 * the page set through pageUnloaded. showCentred waits, within a bound, for the window to be
 * exposed, so that its frame is known before the final centring.
 */
#include "pages/page.hpp"

#include <filesystem>

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "controls/label_control.hpp"
#include "pages/artwork.hpp"
#include "pages/help_document.hpp"
#include "pages/page_style.hpp"
#include "pages/twips.hpp"
#include "support/support.hpp"

namespace pages {

Page::Page(ProgramPages& pages, const QString& name) : pages_(pages) {
    setWindowTitle(QString::fromUtf8(kPageCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipSize(7425, 4785));
    setWindowIcon(programIcon());
    setObjectName(name);
}

void Page::addNavigation() {
    fraNavigate = addControl<QGroupBox>(this, QStringLiteral("fraNavigate"), twipRect(120, 3960, 7170, 735));
    wcmdHelp = addCommand(fraNavigate, QStringLiteral("wcmdHelp"), twipRect(360, 240, 2055, 375),
                          QStringLiteral("Tessaline Help"), designFont(QStringLiteral("Arial"), 9, false, true));
    connect(wcmdHelp, &controls::LabelControl::Click, this, &Page::wcmdHelp_Click);
}

void Page::wcmdHelp_Click() {
    ignoringErrors([] {
        const std::string document = HelpDocument();
        // A document that is there but that nothing here can show: the user can still open it.
        std::error_code ec;
        const bool there = std::filesystem::is_regular_file(document, ec);
        support::OpenDocument(document, "", there ? kOpenHelpByHandText : "");
    });
}

void Page::unloadIgnoringErrors(LoadablePage* page) {
    ignoringErrors([page] {
        if (page) page->Unload();
    });
}

void Page::centreOnScreen() {
    // A window not yet shown may have no screen, so the primary screen is used; with neither, the
    // page stays where it is.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

namespace {

// Ends `loop` when `window` is exposed (on screen and ready to be painted).
class ExposeWatch final : public QObject {
public:
    ExposeWatch(QWindow& window, QEventLoop& loop) : window_(window), loop_(loop) { window_.installEventFilter(this); }
    ~ExposeWatch() override { window_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Quits only on an Expose that leaves the window exposed, because Expose is also sent when
        // a window stops being visible. Returning false lets the window still handle the event.
        if (event->type() == QEvent::Expose && window_.isExposed()) loop_.quit();
        return false;
    }

private:
    QWindow& window_;
    QEventLoop& loop_;
};

constexpr int kLongestWaitForScreenMs = 1000;

}  // namespace

void Page::waitUntilOnScreen() {
    QWindow* window = windowHandle();
    if (!window || window->isExposed()) return;
    QEventLoop loop;
    const ExposeWatch watch(*window, loop);
    // The timer belongs to the loop and ends the wait after one second if no expose comes.
    // Excluding user input keeps clicks and keys from reaching any page during the wait.
    QTimer::singleShot(kLongestWaitForScreenMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Page::showCentred() {
    centreOnScreen();
    show();
    waitUntilOnScreen();
    centreOnScreen();
    raise();
    activateWindow();
    repaint();
}

bool Page::runUnload() {
    // A close or Unload that arrives while onUnload is running is refused rather than nested.
    if (!loaded_ || unloading_) return false;
    unloading_ = true;
    const bool go = onUnload();
    unloading_ = false;
    if (!go) return false;
    loaded_ = false;
    return true;
}

void Page::Unload() {
    if (!runUnload()) return;
    hide();
    pages_.pageUnloaded();
}

void Page::keyPressEvent(QKeyEvent* event) {
    // Keys reach the page when the focused control leaves them (a text box leaves Escape and
    // Enter, a list Escape while it is closed); chords are not the page's.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // KeypadModifier is masked out so that the keypad's Enter still counts as plain, while chords
    // such as Shift+Enter go on to QWidget.
    controls::LabelControl* command = nullptr;
    if (plain && event->key() == Qt::Key_Escape)
        command = cancelCommand_;
    else if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        command = defaultCommand_;
    if (!command) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    emit command->Click();
}

void Page::closeEvent(QCloseEvent* event) {
    // A page that is not loaded (never loaded, or already unloaded) just closes, with no handler
    // and no notice to the page set.
    if (!loaded_) {
        event->accept();
        return;
    }
    // A refused unload keeps the window open by ignoring the event. No hide() is needed on
    // success, since accepting the event closes the window.
    if (!runUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    pages_.pageUnloaded();
}

}  // namespace pages
