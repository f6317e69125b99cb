#include "pages/page.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "pages/artwork.hpp"
#include "pages/twips.hpp"

namespace pages {

Page::Page(ProgramPages& pages, int widthTwips, int heightTwips) : pages_(pages) {
    setWindowTitle(QString::fromUtf8(kPageCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twipSize(widthTwips, heightTwips));
    setWindowIcon(programIcon());
}

void Page::centreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Page::showCentred() {
    centreOnScreen();
    show();
    centreOnScreen();
    raise();
    activateWindow();
}

bool Page::runUnload() {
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

void Page::closeEvent(QCloseEvent* event) {
    if (!loaded_) {
        event->accept();
        return;
    }
    if (!runUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    pages_.pageUnloaded();
}

}  // namespace pages
