/*
 * Sets up a separate place for the company-file checks: a temporary folder holds the registry
 * file, the Windows and program folders and an empty bin folder, and each one is pointed to by an
 * environment variable. SetUp installs a message-box handler that records every request and
 * answers from a queue, plus an end-of-program handler that only counts calls; it also turns
 * logging on and clears the connected company globals. TearDown puts the handlers and the logging
 * flag back and releases the global objects. The helpers write the registry, openrda.ini and
 * installer scripts, and read back the log and the prompts so tests can compare them with the
 * expected texts.
 */
#pragma once
// A private world for the company-file checks: registry, Windows folder, program folder (for
// the log), an empty PATH (so no desktop program can be opened), recorded message boxes with
// scripted answers, and a recorded end of the program. Everything installed is put back at the
// end of the test.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datasource/company_file_checks.hpp"
#include "log/logging_switch.hpp"
#include "registry/registry.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "server_registration.hpp"
#include "test_env.hpp"

namespace checkstest {

// Box styles that tests compare with a recorded request's style; the default answer reads the
// style's low three bits, so for 68 that is 68 & 7 = 4.
inline constexpr int kCriticalOk = 16;
inline constexpr int kInformationYesNo = 64 + 4;

// The expected prompts, each compared whole, so every CR-LF pair and trailing space must match.
inline const std::string kMissingCompanyFile =
    "Could not locate MYOB Companyfile!\r\nCheck Companyfile path/filename and try again.";
inline const std::string kConnectionFailed =
    "Connection Failed, Check ODBC installation or username/password and Try Again.";
inline const std::string kDsnNotCreated =
    "Could not create MYOB ODBC Direct DSN!\r\nCheck Companyfile version or MYOB ODBC installation and try again.";
inline const std::string kInstallQuestion =
    "Could not locate MYOB ODBC Driver!\r\nYou need to install MYOB ODBC before using Tessaline.\r\n"
    "Click 'Yes' to Launch MYOB ODBC Installation, or 'No' to Exit.\r\n\r\n"
    "Once installation completes you will need to restart your computer.\r\n"
    "Please Note: You DO NOT require an MYOB ODBC Unlock Key to use Tessaline.\r\n";
inline const std::string kInstallerNotFound =
    "Could not find MYOB ODBC Direct Installer!\r\nYour MYOB accounting product may not be installed correctly. \r\n"
    "To complete MYOB ODBC installation, browse and launch file\r\n"
    "\\ODBCDirect\\setup.exe within your MYOB accounting product path.";
inline const std::string kDriverNotInstalled =
    "Could not create MYOB ODBC Direct DSN!\r\nMYOB ODBC is not installed correctly.";
inline const std::string kMissingContainer =
    "Could not locate AO Workspace!\r\nCheck Companyfile path/filename and try again.";
inline const std::string kAODsnNotCreated =
    "Could not create AO ODBC DSN!\r\nCheck driver version or Microsoft FoxPro ODBC installation and try again.";

class ChecksEnvironment : public ::testing::Test {
protected:
    // dir is declared first, so it exists before the ScopedEnv members build their paths from it
    // and is removed only after they have restored the environment.
    testenv::TempDir dir;
    testenv::ScopedEnv registryFile{"TESSALINE_REGISTRY", (dir / "registry.reg").string()};
    testenv::ScopedEnv windowsFolder{"TESSALINE_WINDIR", (dir / "windows").string()};
    testenv::ScopedEnv programFolder{"TESSALINE_PROGRAM_DIR", (dir / "program").string()};
    // PATH holds only an empty folder, so nothing on the system path can be started.
    testenv::ScopedEnv path{"PATH", (dir / "bin").string()};

    std::vector<seam::MessageBoxRequest> boxes;
    std::deque<int> answers;  // scripted buttons; OK (or Yes) when none is left
    int programEnds = 0;

    // The subfolders must exist before the checks write the log or read schema files there.
    void SetUp() override {
        for (const char* sub : {"windows", "program", "bin", "schema"}) std::filesystem::create_directories(dir / sub);
        previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
            boxes.push_back(r);
            // With the queue empty, a box whose low three style bits equal vbYesNo gets vbYes and
            // any other box gets vbOK.
            if (answers.empty()) return (r.style & 7) == seam::vbYesNo ? int(seam::vbYes) : int(seam::vbOK);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        previousEnd_ = datasource::setEndProgramHandler([this] { ++programEnds; });
        // The caller's logging flag is saved so TearDown can restore it after the log is forced
        // on.
        previousLogging_ = globals::LoggingEnabled;
        globals::LoggingEnabled = true;
        // These are cleared so a value from an earlier test cannot satisfy this test's checks.
        globals::ConnectedCompanyName.clear();
        globals::ConnectedDataFileCountry.clear();
    }
    void TearDown() override {
        globals::LoggingEnabled = previousLogging_;
        datasource::setEndProgramHandler(std::move(previousEnd_));
        seam::setMessageBoxHandler(std::move(previousBox_));
        // ReleaseObjects runs last, after the real handlers are back in place.
        globals::ReleaseObjects();
    }

    void registerServer(const std::string& server) {
        auto r = testenv::registerServers({server});
        // An ASSERT inside a helper only leaves the helper, so the calling test goes on after a
        // failed registration, already marked as failed.
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    void setRegistry(const std::string& key, const std::string& name, const std::string& value) {
        // Every value is written under HKEY_LOCAL_MACHINE in the temporary registry file.
        registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE, key, name, value);
    }
    // openrda.ini in the Windows folder naming `schemaFolder` (nothing written when empty).
    void writeOpenRda(const std::string& body) { std::ofstream(dir / "windows" / "openrda.ini") << body; }
    void pointSchemaPathAt(const std::filesystem::path& folder) {
        // Writes a [Common] section whose SchemaPath names the folder.
        writeOpenRda("[Common]\nSchemaPath=" + folder.string() + "\n");
    }
    std::filesystem::path oadrd() const { return dir / "schema" / "oadrd.ini"; }

    static std::string read(const std::filesystem::path& file) {
        // Opened in binary mode, so CR-LF line ends reach the caller unchanged.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string logText() const { return read(dir / "program" / "Tessaline.LOG"); }
    // The texts of the log's lines, without their date and time.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(logText());
        for (std::string line; std::getline(in, line);) {
            // Drops the CR of a CR-LF line end, then keeps only the text after the first " - "; a
            // line without that separator is kept whole.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto sep = line.find(" - ");
            lines.push_back(sep == std::string::npos ? line : line.substr(sep + 3));
        }
        return lines;
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        // The prompts in the order the boxes were shown.
        for (const auto& b : boxes) p.push_back(b.prompt);
        return p;
    }
    // A file that exists, with this content.
    std::string touch(const std::string& name, const std::string& content = "x") {
        // The file is written straight under dir and its full path is returned; the default
        // content keeps it from being empty.
        std::ofstream(dir / name) << content;
        return (dir / name).string();
    }
    // An executable script that records that it ran in `marker`.
    void writeInstaller(const std::filesystem::path& file, const std::filesystem::path& marker) {
        // The parent folders are created first, and mode 0755 makes the script executable so it
        // can be started; running it writes started into the marker file.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\necho started > '" << marker.string() << "'\n";
        ::chmod(file.c_str(), 0755);
    }

private:
    seam::MessageBoxHandler previousBox_;
    datasource::EndProgramHandler previousEnd_;
    bool previousLogging_ = false;
};

}  // namespace checkstest
