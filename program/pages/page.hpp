#pragma once
// What every page of the program shares: a fixed-size window captioned "Tessaline" with the
// program's icon, a close box and no minimise or maximise button, centred on the screen, loaded
// once and unloaded through its unload handler, by code (Unload) or by its close box.

#include <QWidget>

#include "pages/program_pages.hpp"

class QCloseEvent;
class QGroupBox;
class QKeyEvent;

namespace controls {
class LabelControl;
}

namespace pages {

inline constexpr const char* kPageCaption = "Tessaline";
// The line break of the pages' message texts.
inline constexpr const char* kCRLF = "\r\n";

// Runs `step`, ignoring whatever it raises: the handlers whose every step goes on past a failure.
template <class F>
void ignoringErrors(F&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

class Page : public QWidget, public LoadablePage {
    Q_OBJECT

public:
    // A page named `name` (its object name), of the one size all pages have, not yet loaded.
    Page(ProgramPages& pages, const QString& name);

    bool IsLoaded() const override { return loaded_; }
    // Runs the unload handler; unless it refuses, hides the page, marks it unloaded and tells
    // the page set (the program ends with its last page). Unloading an unloaded page, or the
    // page whose handler is running, does nothing.
    void Unload() override;

    // Places the page in the middle of the screen it is on.
    void centreOnScreen();
    // Shows the page in the middle of its screen, raised, active and painted. A window's frame
    // is known only once it is shown, so it is centred before (no jump) and again after
    // (exactly). The page is painted before this returns, since an activation may then work
    // long without a yield (the transfer page reads whole tables): the user sees the page, not
    // an empty frame. The desktop puts a window on screen in its own time; the wait for it is
    // bounded and lets no input through.
    void showCentred();

    // The navigation frame at the foot of every page, and the Help command every page has in it.
    QGroupBox* fraNavigate = nullptr;
    controls::LabelControl* wcmdHelp = nullptr;

public slots:
    // Opens the help document (help_document.hpp); whatever that raises is ignored.
    void wcmdHelp_Click();

protected:
    // Adds fraNavigate with wcmdHelp in it; the page adds its own commands to the frame.
    void addNavigation();
    // Unloads `page` when there is one, ignoring whatever that raises.
    static void unloadIgnoringErrors(LoadablePage* page);
    void markLoaded() { loaded_ = true; }
    // The page's unload handler; false keeps the page loaded.
    virtual bool onUnload() = 0;
    void closeEvent(QCloseEvent* event) override;

    // The keyboard's habits of a dialog: Escape presses the page's cancel command (its Cancel, or
    // the Close of a page that only closes), and Enter its default command where the focused
    // control does not take Enter itself. A command presses as a click on it does.
    void setCancelCommand(controls::LabelControl* command) { cancelCommand_ = command; }
    void setDefaultCommand(controls::LabelControl* command) { defaultCommand_ = command; }
    void keyPressEvent(QKeyEvent* event) override;

    ProgramPages& pages_;

private:
    bool runUnload();
    void waitUntilOnScreen();

    bool loaded_ = false;
    bool unloading_ = false;
    controls::LabelControl* cancelCommand_ = nullptr;
    controls::LabelControl* defaultCommand_ = nullptr;
};

}  // namespace pages
