// CreateWorkSpace and its seeding over real workspaces: the rows a new workspace receives, the
// default manager from the program's settings, and each way the step can fail.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "state/globals.hpp"
#include "state/program_settings.hpp"
#include "workspace/create_workspace.hpp"
#include "workspace/seed_workspace.hpp"
#include "workspace_fixture.hpp"

namespace {

using workspacetest::WorkspaceStep;
using Rows = std::vector<std::vector<std::string>>;

// This is the text of the second box, the one CreateWorkSpace shows after the builder's own; its
// two lines are joined with CRLF.
constexpr const char* kFailedText =
    "A new workspace could not be created!\r\nCheck available diskspace or folder privileges and try again.";
// Each logged failure of CreateWorkSpace ends with this tail, after the error number and message.
constexpr const char* kLogTail = " - Method Name: FrmConnect.CreateWorkSpace - Custom Msg: Failed to Create Transfer Workspace.";

TEST_F(WorkspaceStep, ANewWorkspaceHoldsExactlyTheSeedRows) {
    registerLibrary();
    ASSERT_TRUE(workspace::CreateWorkSpace());
    EXPECT_TRUE(boxes.empty());
    // The pointer is set to 11 while the workspace is built and back to 0 at the end; a failed
    // delete before building records only the 0.
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));
    // On success the global path names the new file, the same file that rows() and execute() open.
    EXPECT_EQ(globals::WorkspacePath, path);

    EXPECT_EQ(rows("SELECT AddressTagID, AddressTagString, Locked FROM AddressTags ORDER BY AddressTagID"),
              (Rows{{"1", "Home Street Address", "YES"},
                    {"2", "Work Street Address", "YES"},
                    {"3", "Post Box Address", "YES"},
                    {"4", "Head Office Address", "YES"},
                    {"5", "Other Address", "YES"}}));
    EXPECT_EQ(rows("SELECT PhoneTagID, PhoneTagString, Locked FROM PhoneTags ORDER BY PhoneTagID"),
              (Rows{{"1", "Home", "YES"}, {"2", "Work", "YES"}, {"3", "Fax", "YES"}, {"4", "Mobile", "YES"},
                    {"5", "Other", "YES"}}));
    EXPECT_EQ(rows("SELECT ManagerID, Username, Accesslevel, ContactID, Other FROM Managers"),
              (Rows{{"1", "admin", "Full Access", "<Null>", "<Null>"}}));
    EXPECT_EQ(rows("SELECT CompanyName, Preferences FROM CompanyInfo"),
              (Rows{{"<Null>", "<RPTMONTH><7><RPTYEAR><1><MYOBDSN><SBA><MYOBUSR><><MYOBPWD><>"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Contacts"), (Rows{{"0"}}));

    // The seeding's own objects are let go again.
    EXPECT_FALSE(globals::AddressTagsColl);
    EXPECT_FALSE(globals::PhoneTagsColl);
    EXPECT_FALSE(globals::CurrentManager);
    EXPECT_FALSE(globals::ManagersColl);
    EXPECT_FALSE(globals::CompanyInfoRec);
    // A successful create writes nothing to the log.
    EXPECT_EQ(logLines(), std::vector<std::string>{});
}

TEST_F(WorkspaceStep, TheDefaultManagerComesFromTheSettingsAndItsPasswordIsStoredHashed) {
    registerLibrary();
    setSetting("ManagerUserName", "O'Brien");
    setSetting("ManagerAccessLevel", "Everything");
    ASSERT_TRUE(workspace::CreateWorkSpace());

    // The password is read back from the settings, and it must be non-empty for the hash checks
    // below to mean anything.
    const std::string password = settings::DefaultManagerPassword();
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(globals::ManagerUserName, "O'Brien");
    EXPECT_EQ(globals::ManagerPassword, password) << "the stored setting, the same on every Connect";

    const Rows managers = rows("SELECT Username, Accesslevel, Password FROM Managers");
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0][0], "O'Brien");
    EXPECT_EQ(managers[0][1], "Everything");
    EXPECT_FALSE(managers[0][2].empty());
    EXPECT_NE(managers[0][2], password);
    // The stored value is neither the password nor contains it, so the clear text was not stored
    // with padding or a prefix.
    EXPECT_EQ(managers[0][2].find(password), std::string::npos);
    // The clear text is nowhere in the file.
    EXPECT_EQ(read(path).find(password), std::string::npos);
}

TEST_F(WorkspaceStep, EveryConnectStartsFromANewFile) {
    registerLibrary();
    // A file that is not a workspace stands at the path, so the call must replace it rather than
    // open it.
    std::ofstream(path) << "not a workspace";
    ASSERT_TRUE(workspace::CreateWorkSpace());
    execute("INSERT INTO AddressTags (AddressTagString, Locked) VALUES ('Extra', 'NO')");
    ASSERT_TRUE(workspace::CreateWorkSpace());
    // Five rows again, after a sixth was inserted, show that the second call built a new file
    // instead of reusing the old one.
    EXPECT_EQ(rows("SELECT AddressTagID, AddressTagString FROM AddressTags ORDER BY AddressTagID").size(), 5u);
    // The IDs restart at 1, which a file that had been appended to would not give.
    EXPECT_EQ(rows("SELECT MIN(PhoneTagID), MAX(PhoneTagID) FROM PhoneTags"), (Rows{{"1", "5"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Managers"), (Rows{{"1"}}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WorkspaceStep, TheWorkspaceLivesInTheProgramFolderWithOneSlash) {
    struct Case {
        std::string folder;
        std::string expected;
    } cases[] = {
        {"/opt/tessaline", "/opt/tessaline/myContacts.wks"},
        {"/opt/tessaline/", "/opt/tessaline/myContacts.wks"},
        {"/", "/myContacts.wks"},
    };
    for (const auto& c : cases) {
        // The variable is scoped to each case, so each folder applies only to its own check; the
        // trailing-slash and root cases show exactly one slash before the file name.
        testenv::ScopedEnv folder("TESSALINE_PROGRAM_DIR", c.folder);
        EXPECT_EQ(workspace::WorkspaceFilePath(), c.expected) << c.folder;
    }
}

TEST_F(WorkspaceStep, AWorkspaceThatCannotBeBuiltShowsTheBuildersBoxThenItsOwn) {
    registerLibrary();
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"the program folder is missing", [&] { std::filesystem::remove_all(dir / "program"); }},
        {"a folder stands at the workspace path", [&] { std::filesystem::create_directories(path); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir / "program");
        // Each case starts from a fresh program folder, because the previous case may have removed
        // it or left a folder at the workspace path.
        std::filesystem::create_directories(dir / "program");
        c.arrange();
        boxes.clear();
        pointers.clear();
        // This marker value must survive a failed create untouched.
        globals::WorkspacePath = "unchanged";

        EXPECT_FALSE(workspace::CreateWorkSpace()) << c.what;
        ASSERT_EQ(boxes.size(), 2u) << c.what;
        // The builder reports its own failure with style 16 before CreateWorkSpace adds its box
        // with style 48.
        EXPECT_EQ(boxes[0].style, 16) << "the builder's own box first: " << boxes[0].prompt;
        EXPECT_EQ(boxes[1].prompt, kFailedText);
        EXPECT_EQ(boxes[1].title, "Creating new workspace");
        EXPECT_EQ(boxes[1].style, 48);
        // Even on failure the pointer was first set to 11 and finally put back to 0.
        EXPECT_EQ(pointers.front(), 11) << c.what;
        EXPECT_EQ(pointers.back(), 0) << c.what;
        EXPECT_EQ(globals::WorkspacePath, "unchanged") << c.what;
    }
}

TEST_F(WorkspaceStep, AnOldFileThatCannotBeDeletedIsLoggedWithoutABox) {
    registerLibrary();
    std::ofstream(path) << "old workspace";
    // The old file is made read-only, and the test expects the delete before building to fail on
    // it.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    EXPECT_FALSE(workspace::CreateWorkSpace());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(pointers, std::vector<int>{0}) << "no hourglass before the delete; the pointer is still restored";
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    // Error number 70 is logged with the common tail, and no box is shown for this failure.
    EXPECT_TRUE(lines[0].starts_with("Error No: 70 - Error Msg: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(kLogTail)) << lines[0];
    EXPECT_EQ(read(path), "old workspace") << "the builder never ran";
    // The path stays as the fixture cleared it, because the step stopped before recording it.
    EXPECT_TRUE(globals::WorkspacePath.empty());
}

TEST_F(WorkspaceStep, ASeedingThatFailsIsLoggedKeepsTheBuiltFileAndHoldsNoObject) {
    // No library registered: the first library object cannot be created.
    EXPECT_FALSE(workspace::CreateWorkSpace());
    EXPECT_TRUE(boxes.empty());
    // The builder did run, so the pointer still went to 11 and then back to 0.
    EXPECT_EQ(pointers, (std::vector<int>{11, 0}));
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error No: 429 - Error Msg: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(kLogTail)) << lines[0];
    EXPECT_TRUE(std::filesystem::exists(path));
    // The built file and its recorded path are kept even though seeding failed.
    EXPECT_EQ(globals::WorkspacePath, path);
    // The factory is left as Nothing and no seeding object survives the failure.
    EXPECT_TRUE(globals::ClientFactory.isNothing());
    EXPECT_FALSE(globals::AddressTagsColl);
    ASSERT_FALSE(globals::ManagerPassword.empty());
    // The manager password is set by this point, yet it never appears in the log.
    EXPECT_EQ(read(dir / "program" / "Tessaline.LOG").find(globals::ManagerPassword), std::string::npos);
}

TEST_F(WorkspaceStep, ASeedingStepThatTheWorkspaceRefusesStopsThereAndKeepsTheRowsWritten) {
    registerLibrary();
    // A user name longer than its 50-character column: the manager row is refused.
    setSetting("ManagerUserName", std::string(51, 'u'));
    // The address and phone tags are written before the manager row, so they stay, while the rows
    // after the refused one are never written.
    EXPECT_FALSE(workspace::CreateWorkSpace());
    EXPECT_TRUE(boxes.empty());
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(kLogTail)) << lines[0];
    EXPECT_EQ(rows("SELECT COUNT(*) FROM AddressTags"), (Rows{{"5"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM PhoneTags"), (Rows{{"5"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Managers"), (Rows{{"0"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CompanyInfo"), (Rows{{"0"}}));
    EXPECT_FALSE(globals::CurrentManager);
    EXPECT_FALSE(globals::ManagersColl);
    EXPECT_FALSE(globals::AddressTagsColl);
    // The pointer is restored even though seeding stopped partway.
    EXPECT_EQ(pointers.back(), 0);
}

}  // namespace
