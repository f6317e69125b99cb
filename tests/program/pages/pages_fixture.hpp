#pragma once
// A private program folder, registry and Windows folder for each page test, the registry
// helper registered into that registry, a fixed clock, message boxes and the open dialog
// answered by script, the single-instance check scripted, the program-wide state reset, and
// the three pages wired as the program wires them (a recording stand-in for the transfer page
// and for the Connect steps).

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "log/logging_switch.hpp"
#include "named_cases.hpp"
#include "pages/connect_steps.hpp"
#include "pages/frm_connect.hpp"
#include "pages/frm_finish.hpp"
#include "pages/program_pages.hpp"
#include "pages/transfer_page.hpp"
#include "registry/registry.hpp"
#include "seam/clock.hpp"
#include "seam/file_dialog.hpp"
#include "seam/message_box.hpp"
#include "seam/single_instance.hpp"
#include "server_registration.hpp"
#include "state/globals.hpp"
#include "state/registry_helper_client.hpp"
#include "test_env.hpp"
#include "vb/hooks.hpp"

namespace pagestest {

inline constexpr const char* kSettingsKey = "Software\\Varnholt Systems\\Tessaline";

// A local date and time (the tests run with TZ=UTC).
inline seam::Clock::time_point at(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return seam::Clock::from_time_t(timegm(&t));
}

// The transfer page as the other pages see it: records what is asked of it.
class RecordingTransferPage : public pages::TransferPage {
public:
    explicit RecordingTransferPage(pages::ProgramPages& pages) : pages_(pages) {}
    bool IsLoaded() const override { return loaded; }
    void Load() override {
        loaded = true;
        calls.push_back("Load");
    }
    void Show() override {
        calls.push_back("Show");
        if (showFails) vb::RaiseError(pages::kTransferPageMissing, "Tessaline", pages::kTransferPageMissingText);
        if (whileShown) whileShown();
    }
    void Unload() override {
        calls.push_back(globals::ShuttingDown ? "Unload" : "Unload refused");
        if (!loaded || !globals::ShuttingDown) return;
        loaded = false;
        pages_.pageUnloaded();
    }

    bool loaded = false;
    bool showFails = false;
    // Runs inside Show, where the real page runs its whole transfer.
    std::function<void()> whileShown;
    std::vector<std::string> calls;

private:
    pages::ProgramPages& pages_;
};

// The Connect steps by script: each records its call; the checks and the creation show the
// scripted message (if any) and answer as scripted.
class ScriptedConnectSteps : public pages::ConnectSteps {
public:
    bool MYOBExists(const std::string& file) override { return check("MYOBExists " + file); }
    bool AOExists(const std::string& file) override { return check("AOExists " + file); }
    bool CreateWorkSpace() override {
        calls.push_back("CreateWorkSpace");
        if (whileCreating) whileCreating();
        if (!workspaceMessage.empty()) seam::MsgBox(workspaceMessage, seam::vbExclamation, "Creating new workspace");
        return workspaceResult;
    }
    void LoadWorkspaceObjects() override {
        calls.push_back("LoadWorkspaceObjects");
        if (loadFails) vb::RaiseError(3024, "DAO.Database", "Could not find file.");
    }

    bool sourceResult = true;
    std::string sourceMessage;
    bool workspaceResult = true;
    std::string workspaceMessage;
    bool loadFails = false;
    // Runs inside CreateWorkSpace, which yields to the message loop as it builds.
    std::function<void()> whileCreating;
    std::vector<std::string> calls;

private:
    bool check(const std::string& call) {
        calls.push_back(call);
        if (!sourceMessage.empty()) seam::MsgBox(sourceMessage, seam::vbCritical);
        return sourceResult;
    }
};

class PagesTest : public ::testing::Test {
protected:
    PagesTest() {
        ::tzset();
        const auto r = testenv::registerServers({"libtlregistryhelper.so"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        resetState();
        previousNow_ = seam::setNowHandler([this] { return now; });
        previousSleep_ = seam::setSleepHandler([](std::uint32_t) {});
        previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (onBox) onBox(r);
            if (answers.empty()) return static_cast<int>(seam::vbOK);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        previousDialog_ = seam::setOpenFileDialogHandler([this](const seam::OpenFileRequest& r) {
            dialogs.push_back(r);
            return dialogAnswer;
        });
        previousInstance_ = seam::setInstanceCheckHandler([this] { return anotherInstance; });

        auto stepsOwned = std::make_unique<ScriptedConnectSteps>();
        steps = stepsOwned.get();
        transfer = std::make_unique<RecordingTransferPage>(pageSet);
        finish = std::make_unique<pages::FrmFinish>(pageSet);
        connect = std::make_unique<pages::FrmConnect>(pageSet, std::move(stepsOwned));
        pageSet.connect = connect.get();
        pageSet.transfer = transfer.get();
        pageSet.finish = finish.get();
        pageSet.onAllUnloaded = [this] { ++programEnds; };
    }
    ~PagesTest() override {
        pageSet.onAllUnloaded = nullptr;
        connect.reset();
        finish.reset();
        transfer.reset();
        seam::setInstanceCheckHandler(std::move(previousInstance_));
        seam::setOpenFileDialogHandler(std::move(previousDialog_));
        seam::setMessageBoxHandler(std::move(previousBox_));
        seam::setSleepHandler(std::move(previousSleep_));
        seam::setNowHandler(std::move(previousNow_));
        resetState();
    }

    static void resetState() {
        globals::LoggingEnabled = false;
        globals::ShuttingDown = false;
        globals::IsAOWorkspace = false;
        globals::TransferCompleted = false;
        for (std::string* text :
             {&globals::ReleaseText, &globals::LastCompanyText, &globals::LastConnectText,
              &globals::SavedCompanyfilePath, &globals::ConnectedCompanyName, &globals::ConnectedDataFileCountry,
              &globals::CardTypeFilter, &globals::DuplicateRule, &globals::UseOutlookFolders,
              &globals::ManagerUserName, &globals::ManagerPassword, &globals::WorkspacePath})
            text->clear();
        globals::CardsTotal = 0;
        globals::CardsTransferred = 0;
        globals::ContactsUpdated = 0;
        globals::CardsRejected = 0;
    }

    void writeSetting(const std::string& name, const std::string& value) {
        registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE, kSettingsKey, name, value);
    }
    std::optional<std::string> setting(const std::string& name) {
        return registry::Registry().readValue(registry::HKEY_LOCAL_MACHINE, kSettingsKey, name);
    }
    // Unregisters the helper from another process while the page waits; the message loop then
    // turns before the user's next action, as it does when the program waits.
    void unregisterRegistryHelper() {
        const auto r = testenv::run({testenv::binary("regsvr").string(), "-u",
                                     testenv::binary("libtlregistryhelper.so").string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        vb::messageLoopTurned();
    }

    std::string logText() const {
        std::ifstream in(dir / "Tessaline.LOG", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes) texts.push_back(box.prompt);
        return texts;
    }

    testenv::TempDir dir;
    testenv::TempDir emptyPath;

private:
    testenv::ScopedEnv programDir_{"TESSALINE_PROGRAM_DIR", dir.path().string()};
    testenv::ScopedEnv registry_{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    testenv::ScopedEnv windir_{"TESSALINE_WINDIR", (dir / "windows").string()};
    testenv::ScopedEnv odbcSys_{"ODBCSYSINI", (dir / "odbc").string()};
    testenv::ScopedEnv odbcIni_{"ODBCINI", (dir / "odbc" / "odbc.ini").string()};
    testenv::ScopedEnv tz_{"TZ", "UTC"};
    // No program can be started from a test: the shell finds no xdg-open.
    testenv::ScopedEnv path_{"PATH", emptyPath.path().string()};
    seam::NowHandler previousNow_;
    seam::SleepHandler previousSleep_;
    seam::MessageBoxHandler previousBox_;
    seam::OpenFileDialogHandler previousDialog_;
    seam::InstanceCheckHandler previousInstance_;

protected:
    seam::Clock::time_point now = at(2005, 3, 1);
    std::vector<seam::MessageBoxRequest> boxes;
    std::deque<int> answers;
    std::function<void(const seam::MessageBoxRequest&)> onBox;
    std::vector<seam::OpenFileRequest> dialogs;
    std::optional<std::string> dialogAnswer;
    bool anotherInstance = false;
    int programEnds = 0;

    pages::ProgramPages pageSet;
    ScriptedConnectSteps* steps = nullptr;
    std::unique_ptr<RecordingTransferPage> transfer;
    std::unique_ptr<pages::FrmFinish> finish;
    std::unique_ptr<pages::FrmConnect> connect;
};

}  // namespace pagestest
