#include "transfer_fixture.hpp"

#include <odbcinst.h>
#include <sqlite3.h>

#include <fstream>

#include "log/error_handler.hpp"
#include "log/logging_switch.hpp"
#include "odbc/odbc_test_env.hpp"
#include "registry/registry.hpp"
#include "seam/clock.hpp"
#include "state/globals.hpp"
#include "tessaline/generated_setting.hpp"
#include "transfer/transfer_run.hpp"
#include "vb/hooks.hpp"
#include "workspace/create_workspace.hpp"
#include "workspace/load_workspace_objects.hpp"

namespace transfertest {

namespace odbc = testenv::odbc;

void TransferTest::SetUpTestSuite() { odbc::OdbcTestEnv::instance(); }

void TransferTest::SetUp() {
    std::filesystem::create_directories(dir / "program");
    odbc::OdbcTestEnv::instance().clearDataSources();
    for (const char* server : {"libtessadeck.so", "libcontactstore.so", "libtlregistryhelper.so"}) {
        auto r = testenv::run({testenv::binary("regsvr").string(), testenv::binary(server).string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    previousBox_ = seam::setMessageBoxHandler([this](const seam::MessageBoxRequest& r) {
        boxes.push_back(r);
        return int(seam::vbOK);
    });
    seam::setSleepHandler([this](std::uint32_t ms) { sleeps.push_back(ms); });
    // 7 March 2004, noon, local time.
    seam::setNowHandler([] {
        std::tm t{};
        t.tm_year = 104;
        t.tm_mon = 2;
        t.tm_mday = 7;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        return seam::Clock::from_time_t(std::mktime(&t));
    });
    globals::LoggingEnabled = true;
    globals::IsAOWorkspace = false;
    globals::TransferCompleted = false;
    globals::ConnectedCompanyName = "Harbourline Traders Pty Ltd";
}

void TransferTest::TearDown() {
    app_.reset();
    objects = {};
    globals::ReleaseObjects();
    globals::WorkspacePath.clear();
    globals::IsAOWorkspace = false;
    globals::TransferCompleted = false;
    globals::LoggingEnabled = false;
    vb::setDoEventsHook({});
    seam::setSleepHandler({});
    seam::setNowHandler({});
    seam::setMessageBoxHandler(std::move(previousBox_));
}

void TransferTest::makeCompanyFile(int cards) {
    auto made = testenv::run({testenv::binary("companyfile").string(), "myob", companyFile, "--cards", std::to_string(cards),
                              "--seed", "11", "--force"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // Full names repeat in generated files; make each unique so that only a card's own earlier
    // contact is its duplicate.
    sourceSql("UPDATE Cards SET LastName = substr(LastName, 1, 40) || ' ' || CardRecordID WHERE LastName <> ''");
    // The workspace keeps 50 characters of the packed identification (type, identification and
    // web address); a longer one fails the read, so the generated web addresses are shortened.
    sourceSql("UPDATE Address SET WWW = substr(WWW, 1, 30)");
    auto dsn = odbc::configDataSource(ODBC_ADD_DSN, odbc::kMyobDriver, odbc::myobAttributes(companyFile));
    ASSERT_TRUE(dsn.ok) << dsn.message;
}

void TransferTest::makeClientDatabase(int clients, const std::string& path) {
    auto made = testenv::run({testenv::binary("companyfile").string(), "ao", path, "--clients", std::to_string(clients),
                              "--seed", "5", "--force"});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    auto dsn = odbc::configDataSource(ODBC_ADD_DSN, odbc::kFoxProDriver, odbc::foxProAttributes(path));
    ASSERT_TRUE(dsn.ok) << dsn.message;
    globals::IsAOWorkspace = true;
    globals::ConnectedCompanyName = "Accountants Office";
}

void TransferTest::sourceSql(const std::string& sql, const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((file.empty() ? companyFile : file).c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
}

int TransferTest::sourceCount(const std::string& sql, const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open((file.empty() ? companyFile : file).c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

void TransferTest::connect(const std::string& filter, const std::string& rule, const std::string& folders) {
    objects = {};
    ASSERT_TRUE(workspace::CreateWorkSpace());
    workspace::LoadWorkspaceObjects();
    objects.CardDeck = globals::CardDeck;
    objects.TenantCards = globals::TenantCards;
    objects.OwnerCards = globals::OwnerCards;
    objects.TradesCards = globals::TradesCards;
    objects.OtherCards = globals::OtherCards;
    objects.AddressTagsColl = globals::AddressTagsColl;
    objects.PhoneTagsColl = globals::PhoneTagsColl;
    globals::CardTypeFilter = filter;
    globals::DuplicateRule = rule;
    globals::UseOutlookFolders = folders;
    globals::TransferCompleted = false;
    display = RecordingDisplay();
    boxes.clear();
    sleeps.clear();
}

void TransferTest::runTransfer(const std::string& path) {
    app_.reset();  // the stand-in lets go of its folders only when nothing of it is held
    transfer::RunTransfer(session, path.empty() ? companyFile : path);
}

namespace {
Dispatch objectOf(const vb::Variant& v) { return v.isObject() ? Dispatch(v.object()) : Dispatch(); }
}  // namespace

Dispatch TransferTest::contactsFolder() {
    if (!app_) app_ = com::CreateObject("Outlook.Application");
    const Dispatch mapi = objectOf(com::call(app_.get(), "GetNamespace", {vb::Variant("MAPI")}));
    return objectOf(com::call(mapi.get(), "GetDefaultFolder", {vb::Variant(int32_t{10})}));
}

Dispatch TransferTest::subFolder(const std::string& name) {
    const Dispatch folders = objectOf(com::get(contactsFolder().get(), "Folders"));
    return objectOf(com::getDefault(folders.get(), {vb::Variant(name)}));
}

std::vector<Dispatch> TransferTest::items(const Dispatch& folder) {
    std::vector<Dispatch> out;
    const Dispatch all = objectOf(com::get(folder.get(), "Items"));
    for (const vb::Variant& v : com::enumerate(all.get())) out.push_back(objectOf(v));
    return out;
}

std::string TransferTest::prop(const Dispatch& item, const std::string& name) { return com::get(item.get(), name).text(); }

Dispatch TransferTest::itemWhere(const Dispatch& folder, const std::string& key, const std::string& value) {
    Dispatch found;
    int matches = 0;
    for (const Dispatch& item : items(folder))
        if (prop(item, key) == value) {
            found = item;
            ++matches;
        }
    EXPECT_EQ(matches, 1) << key << " = " << value;
    return found;
}

std::vector<std::string> TransferTest::logLines() const {
    std::ifstream in(merrorhandler::LogFilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto at = line.find(" - ");
        lines.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return lines;
}

std::vector<std::string> TransferTest::prompts() const {
    std::vector<std::string> out;
    for (const auto& box : boxes) out.push_back(box.prompt);
    return out;
}

std::string TransferTest::setting(const std::string& name) const {
    return registry::Registry().readValue(registry::HKEY_LOCAL_MACHINE, tessaline::kSettingsKey, name).value_or("");
}

}  // namespace transfertest
