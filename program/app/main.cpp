// Tessaline: the connection page is the start-up object. It loads the transfer and summary
// pages; the program runs until the last of the three has unloaded.

#include <QApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/component_registration.hpp"
#include "app/qt_seam.hpp"
#include "files/temporary_key.hpp"
#include "log/program_folder.hpp"
#include "pages/artwork.hpp"
#include "pages/connect_steps.hpp"
#include "pages/frm_connect.hpp"
#include "pages/frm_finish.hpp"
#include "pages/program_pages.hpp"
#include "pages/transfer_page.hpp"
#include "state/globals.hpp"
#include "vb/error.hpp"

namespace {

// Registers the program's components where they are missing or name other files. The log is
// not on yet (a refused second copy must not write to it), so a failure goes to standard
// error; the program goes on, and a component it then cannot create is reported as always.
void registerOwnComponents() {
    const std::string folder = app::ComponentFolder(globals::ExecutableFolder(), TESSALINE_LIBDIR_FROM_BINDIR);
    for (const app::ComponentRegistration& r : app::RegisterComponents(folder)) {
        if (r.outcome == app::RegistrationOutcome::Missing)
            std::fprintf(stderr, "Tessaline: component not found: %s\n", r.file.c_str());
        else if (r.outcome == app::RegistrationOutcome::Failed)
            std::fprintf(stderr, "Tessaline: cannot register %s: %s\n", r.file.c_str(), r.detail.c_str());
    }
}

// The program folder; empty, said on standard error, when it cannot be placed (no home folder
// known): the program then starts with nothing to guard, and each write fails where it is made.
std::string programFolderOrNone() {
    try {
        return globals::ProgramFolder();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "Tessaline: %s\n", e.description().c_str());
        return {};
    }
}

// True when the toolkit would find no display to show the pages on: no X or Wayland display is
// named and no other platform is chosen (QT_QPA_PLATFORM or -platform, such as offscreen).
bool noGraphicalSession(int argc, char** argv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return false;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Said in the user's words, before the toolkit says it in terms of its platform plugins.
    if (noGraphicalSession(argc, argv)) {
        std::fputs("Tessaline needs a graphical session, and there is none here (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set): start it from your desktop, or over ssh -X.\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaline"));
    QApplication::setWindowIcon(pages::programIcon());
    // The pages decide when the program ends (its last page unloaded), not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::string programFolder = programFolderOrNone();
    // The key that marks this user's temporaries is kept with the user's own data: the program
    // folder named for this run, else the user's data folder. Named before the registration,
    // whose first save of the settings makes the key.
    if (globals::ProgramFolderOverridden()) files::setTemporaryKeyFolder(programFolder);
    registerOwnComponents();
    app::installQtSeam(programFolder);
    // Gone before the application, on every way out of main.
    struct UiWorkHandlerRemoval {
        ~UiWorkHandlerRemoval() { app::removeUiWorkHandler(); }
    } uiWorkHandlerRemoval;

    int result = 0;
    {
        pages::ProgramPages pageSet;
        const std::unique_ptr<pages::TransferPage> transfer = pages::makeTransferPage(pageSet);
        pages::FrmFinish finish(pageSet);
        pages::FrmConnect connect(pageSet, pages::makeConnectSteps(pageSet));
        pageSet.connect = &connect;
        pageSet.transfer = transfer.get();
        pageSet.finish = &finish;
        pageSet.onAllUnloaded = [] {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        };

        if (!connect.Load()) return 0;  // another copy runs: end at once
        connect.Show();
        result = QApplication::exec();
        pageSet.onAllUnloaded = nullptr;
    }
    // The workspace objects go while their components are still loaded.
    globals::ReleaseObjects();
    return result;
}
