// The workspace file holds every contact: it and the files the engine keeps beside it are
// made readable and writable by their owner alone, whatever the process's umask lets through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "workspace_fixture.hpp"

namespace daotest {
namespace {

// The permission bits of `path`, or -1 when there is no such file.
int modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

class FileModes : public ::testing::Test {
protected:
    void SetUp() override { previousMask_ = ::umask(022); }  // the usual mask: world-readable files
    void TearDown() override { ::umask(previousMask_); }
    testenv::TempDir dir;

private:
    mode_t previousMask_ = 0;
};

TEST_F(FileModes, WorkspaceAndItsLogAndSharedMemoryAreTheOwnersAlone) {
    const std::string path = (dir / "myContacts.wks").string();
    buildWorkspace(path);
    auto db = dao::engine().OpenDatabase(path, false, false, connectString());
    db->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(path + suffix), 0600) << suffix;
    db->Close();
}

TEST_F(FileModes, AFileMadeAnewWhileTheOldIsOpenKeepsItsJournalTheOwnersAlone) {
    const std::string path = (dir / "myContacts.wks").string();
    buildWorkspace(path);
    auto old = dao::engine().OpenDatabase(path, false, false, connectString());
    std::filesystem::remove(path);
    buildWorkspace(path);  // keeps a rollback journal beside the old file's live log
    auto fresh = dao::engine().OpenDatabase(path, false, false, connectString());
    auto ws = dao::engine().Workspaces(0);
    ws->BeginTrans();  // the journal exists while a transaction writes
    fresh->Execute("INSERT INTO Contacts (FirstName) VALUES('Ann')");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(path + "-journal"), 0600);
    ws->CommitTrans(0);
    fresh->Close();
    old->Close();
}

}  // namespace
}  // namespace daotest
