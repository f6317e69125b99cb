/*
 * Implements the WorkspaceStep fixture: SetUp installs recorders for message boxes and mouse
 * pointers and switches logging on, and TearDown releases the program's objects, clears the
 * globals the workspace step sets and restores the handlers. The helpers open the workspace
 * directly with the workspace password to read rows or run statements, read files whole, and strip
 * the date and time from log lines. Tests can therefore check outcomes without going through the
 * program's own objects.
 */
#include "workspace_fixture.hpp"

#include <fstream>
#include <sstream>

#include "dao/dao.hpp"
#include "log/logging_switch.hpp"
#include "registry/registry.hpp"
#include "server_registration.hpp"
#include "state/globals.hpp"
#include "tessaline/generated_setting.hpp"
#include "tessaline/workspace_password.hpp"

namespace workspacetest {

void WorkspaceStep::SetUp() {
    std::filesystem::create_directories(dir / "program");
    previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
        boxes.push_back(r);
        // Every box is answered with OK so that none blocks.
        return int(seam::vbOK);
    });
    vb::setMousePointerHook([this](int pointer) { pointers.push_back(pointer); });
    previousLogging_ = globals::LoggingEnabled;
    globals::LoggingEnabled = true;
}

void WorkspaceStep::TearDown() {
    // Releasing every program-wide object keeps one test's workspace objects from reaching the
    // next test.
    globals::ReleaseObjects();
    globals::WorkspacePath.clear();
    globals::ManagerUserName.clear();
    globals::ManagerPassword.clear();
    globals::LoggingEnabled = previousLogging_;
    vb::setMousePointerHook({});
    seam::setMessageBoxHandler(std::move(previousBox_));
    // Read-only files would keep the temporary folder from being removed.
    std::error_code ec;
    // The error_code overloads do not throw, so a failed permission change cannot abort TearDown.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path(), ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
}

void WorkspaceStep::registerLibrary() {
    auto r = testenv::registerServers({"libtessadeck.so"});
    // A non-zero exit fails the test and prints the registration's output.
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

void WorkspaceStep::setSetting(const std::string& name, const std::string& value) {
    registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE, tessaline::kSettingsKey, name, value);
}

std::vector<std::vector<std::string>> WorkspaceStep::rows(const std::string& sql, const std::string& file) {
    // An empty file name means the fixture's own workspace path.
    auto db = dao::engine().OpenDatabase(file.empty() ? path : file, false, false,
                                         "MS Access;pwd=" + tessaline::workspacePassword());
    auto rs = db->OpenRecordset(sql);
    std::vector<std::vector<std::string>> out;
    while (!rs->get_Eof()) {
        std::vector<std::string> row;
        // Fields are read by index, from 0 up to the field count.
        for (int16_t i = 0; i < rs->get_Fields()->get_Count(); ++i) {
            const vb::Variant v = rs->get_Collect(vb::Variant(static_cast<int32_t>(i)));
            // Null becomes "<Null>", which keeps it distinct from an empty string.
            row.push_back(v.isNull() ? "<Null>" : v.text());
        }
        out.push_back(std::move(row));
        rs->MoveNext();
    }
    rs->Close();
    db->Close();
    return out;
}

void WorkspaceStep::execute(const std::string& sql) {
    // The workspace is opened and closed for each statement, so nothing stays open when the
    // program opens the file again.
    auto db = dao::engine().OpenDatabase(path, false, false, "MS Access;pwd=" + tessaline::workspacePassword());
    db->Execute(sql);
    db->Close();
}

std::string WorkspaceStep::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> WorkspaceStep::logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(read(dir / "program" / "Tessaline.LOG"));
    for (std::string line; std::getline(in, line);) {
        // The log ends its lines with CRLF; getline leaves the '\r' in place, so it is dropped
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto sep = line.find(" - ");
        // Only the text after the first " - " is kept, which drops the leading date and time; a
        // line without that separator is kept whole.
        lines.push_back(sep == std::string::npos ? line : line.substr(sep + 3));
    }
    return lines;
}

std::vector<std::string> WorkspaceStep::prompts() const {
    std::vector<std::string> p;
    for (const auto& b : boxes) p.push_back(b.prompt);
    return p;
}

}  // namespace workspacetest
