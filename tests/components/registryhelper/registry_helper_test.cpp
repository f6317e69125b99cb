// The registry helper as its callers meet it: registered into a private registry file, created
// by class id without linking its server, called through its vtable and by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "com/create.hpp"
#include "registry/registry.hpp"
#include "registryhelper/registry_helper.hpp"
#include "test_env.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"
#include "vb_error_matchers.hpp"

namespace {

// Tests the registry helper against a private registry file. The fixture points TESSALINE_REGISTRY
// at a file in a fresh temporary folder, registers the server with regsvr, and creates the helper
// by class id, so each fixture test starts from a registered server and a live instance. The tests
// call the helper through its vtable, through late-bound calls by name, and through regsvr's
// listing. They also check that a bad root or a damaged file raises vb::Error rather than
// returning a status. The layout test reads the type info only and needs no fixture.
constexpr int32_t kLocalMachine = static_cast<int32_t>(0x80000002u);
const std::string kSettingsKey = "Software\\Varnholt Systems\\Tessaline";

class RegistryHelperTest : public ::testing::Test {
protected:
    testenv::TempDir folder_;
    // Members are built in declaration order: file_ needs folder_, and registryFile_ needs file_,
    // so moving these lines would build from members that are not yet constructed.
    std::filesystem::path file_ = folder_ / "registry.reg";
    testenv::ScopedEnv registryFile_{"TESSALINE_REGISTRY", file_.string()};
    std::string server_ = testenv::binary("libtlregistryhelper.so").string();
    com::ComPtr<IRegistryHelper> helper_;

    testenv::CommandResult regsvr(std::vector<std::string> args) {
        args.insert(args.begin(), testenv::binary("regsvr").string());
        return testenv::run(args);
    }
    void SetUp() override {
        // Registration must succeed before createInstance can find the class id, and an ASSERT
        // failing in SetUp stops the test before its body runs.
        auto r = regsvr({server_});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        helper_ = com::createInstance<IRegistryHelper>(RegistryHelper::clsid);
        ASSERT_TRUE(helper_);
    }

    // Copies the arguments into locals because every parameter is ByRef and needs an lvalue; only
    // `value` is meant to come back changed.
    int16_t read(int32_t root, std::string key, std::string name, std::string& value) {
        return helper_->ReadValue(root, key, name, value);
    }
    int16_t write(int32_t root, std::string key, std::string name, std::string value) {
        return helper_->WriteValue(root, key, name, value);
    }

};

TEST(RegistryHelperLayout, WriteAndReadAreTheNinthAndTenthEntries) {
    const com::InterfaceInfo& info = IRegistryHelper::typeInfo();
    ASSERT_EQ(info.members.size(), 3u);  // entries 8, 9 and 10 after IUnknown's 3 and IDispatch's 4
    EXPECT_EQ(info.members[0].name, "DeleteValue");
    EXPECT_EQ(info.members[1].name, "WriteValue");
    EXPECT_EQ(info.members[2].name, "ReadValue");
    for (const com::MemberInfo& m : info.members) {
        EXPECT_EQ(m.resultType, "Integer");
        for (const com::ParamInfo& p : m.params) EXPECT_TRUE(p.byRef) << m.name << " " << p.name;
    }
    // The fourth ReadValue parameter is the out value that the read and late-bound tests see
    // rewritten.
    EXPECT_EQ(info.members[2].params[3].name, "value");
}

TEST_F(RegistryHelperTest, ReadsBackWhatItWrites) {
    EXPECT_EQ(write(kLocalMachine, kSettingsKey, "Filters", "3"), registryhelper::kStatusOk);
    EXPECT_EQ(write(kLocalMachine, kSettingsKey, "CompanyfilePath", "C:\\Data\\Clearwater.myo"),
              registryhelper::kStatusOk);
    // Starting from "stale" shows that a successful read overwrites the caller's string.
    std::string value = "stale";
    // The key and value name differ from the written ones only in letter case and still match, so
    // lookups ignore case.
    EXPECT_EQ(read(kLocalMachine, "SOFTWARE\\varnholt systems\\TESSALINE", "filters", value), registryhelper::kStatusOk);
    EXPECT_EQ(value, "3");
    EXPECT_EQ(read(kLocalMachine, kSettingsKey, "CompanyfilePath", value), registryhelper::kStatusOk);
    EXPECT_EQ(value, "C:\\Data\\Clearwater.myo");
    // Another handle on the same file sees the value under the machine root.
    EXPECT_EQ(registry::Registry(file_).readValue(registry::HKEY_LOCAL_MACHINE, kSettingsKey, "Filters"), "3");
}

TEST_F(RegistryHelperTest, MissingKeysAndValuesReadEmpty) {
    std::string value = "stale";
    // A missing value reports NotFound and also empties the out string, so callers never keep a
    // stale value.
    EXPECT_EQ(read(kLocalMachine, kSettingsKey, "LastUpdate", value), registryhelper::kStatusNotFound);
    EXPECT_EQ(value, "");
    // Once the key exists, a missing name under it is still NotFound.
    write(kLocalMachine, kSettingsKey, "Filters", "1");
    value = "stale";
    EXPECT_EQ(read(kLocalMachine, kSettingsKey, "Reminder", value), registryhelper::kStatusNotFound);
    EXPECT_EQ(value, "");
    value = "stale";
    // An empty value name under a key never written behaves the same.
    EXPECT_EQ(read(kLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MYOBP.exe", "", value),
              registryhelper::kStatusNotFound);
    EXPECT_EQ(value, "");
}

TEST_F(RegistryHelperTest, DeleteValueReportsWhetherItWasThere) {
    write(kLocalMachine, kSettingsKey, "Reminder", "2804");
    int32_t root = kLocalMachine;
    std::string key = kSettingsKey, name = "Reminder";
    EXPECT_EQ(helper_->DeleteValue(root, key, name), registryhelper::kStatusOk);
    // The second delete of the same name finds nothing and reports NotFound, not Ok.
    EXPECT_EQ(helper_->DeleteValue(root, key, name), registryhelper::kStatusNotFound);
}

TEST_F(RegistryHelperTest, LateBoundCallsWriteTheValueBack) {
    com::ComPtr<com::IDispatch> byName = com::CreateObject(RegistryHelper::clsid.toString());
    std::vector<vb::Variant> writeArgs{kLocalMachine, kSettingsKey, "LastName", "Clearwater Pty Ltd"};
    // The lowercase "writevalue" still resolves, so late-bound names match without regard to case.
    EXPECT_EQ(com::call(byName.get(), "writevalue", writeArgs).toLong(), registryhelper::kStatusOk);
    std::vector<vb::Variant> readArgs{kLocalMachine, kSettingsKey, "LastName", ""};
    EXPECT_EQ(com::call(byName.get(), "ReadValue", readArgs).toLong(), registryhelper::kStatusOk);
    // The ByRef fourth argument is written back into the caller's Variant vector.
    EXPECT_EQ(readArgs[3].toString(), "Clearwater Pty Ltd");
}

TEST_F(RegistryHelperTest, FailuresRaiseRatherThanReportSuccess) {
    std::string value;
    try {
        // 0x12345 matches no root the helper accepts, so it must throw rather than return a
        // status.
        read(0x12345, kSettingsKey, "Filters", value);
        FAIL() << "an unknown root was accepted";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), registry::err::InvalidArgument);
        EXPECT_EQ(e.source(), "Registry (RegistryHelper.ReadValue)");
    }

    // Replaces the registered file's contents with junk after SetUp, so the next write meets a
    // damaged file.
    std::ofstream(file_, std::ios::trunc) << "not a registry file\n";
    try {
        write(kLocalMachine, kSettingsKey, "Filters", "1");
        FAIL() << "a write into a damaged file reported success";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), registry::err::DamagedFile);
        EXPECT_EQ(e.source(), "Registry (RegistryHelper.WriteValue)");
    }
}

TEST_F(RegistryHelperTest, ListingShowsTheClassAndItsMembersInOrder) {
    auto r = regsvr({"--list", server_});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Each line is searched as a substring of the whole output, and the entry numbers 9 and 10
    // agree with the layout test.
    const char* lines[] = {
        "class RegistryHelper {1BCD446C-7095-11D0-9C4E-00AA00BDD685}",
        "interface IRegistryHelper {1BCD446B-7095-11D0-9C4E-00AA00BDD685}",
        " 9 [id 0x60030001] method WriteValue(ByRef root As Long, ByRef key As String, ByRef valueName As String, "
        "ByRef value As String) As Integer",
        "10 [id 0x60030002] method ReadValue(ByRef root As Long, ByRef key As String, ByRef valueName As String, "
        "ByRef value As String) As Integer",
    };
    for (const char* line : lines) EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST_F(RegistryHelperTest, OnceUnregisteredItCannotBeCreated) {
    // Releases the fixture's instance before the server is unregistered.
    helper_.reset();
    ASSERT_EQ(regsvr({"-u", server_}).exitCode, 0);
    vb::DoEvents();  // regsvr is another process: its change is seen from the next turn
    // Creation must fail both by class id and by the registered name.
    testenv::expectVbError(vb::err::CantCreateObject, [] { com::createInstance<IRegistryHelper>(RegistryHelper::clsid); });
    testenv::expectVbError(vb::err::CantCreateObject, [] { com::CreateObject("TessalineRegistry.RegistryHelper"); });
}

}  // namespace
