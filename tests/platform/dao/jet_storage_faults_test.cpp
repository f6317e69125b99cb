// What the workspace says when the disk under it fills up or fails: Jet's number, with a
// description that gives the cause and names the file, whether the failure meets a statement
// on its own or a batch's commit while cards are staged, or the building and first opening of
// a new workspace (never "Unrecognized database format" for a file that could not be read).
// Nothing committed before the failure is lost, and the workspace works again once the disk
// does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "faulty_storage.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

using Fault = FaultyStorage::Fault;

class StorageFaults : public WorkspaceTest {
public:
    // Made before the workspace is, so that every file of it goes through the faulty storage.
    FaultyStorage storage;
    using WorkspaceTest::db;
    using WorkspaceTest::path;
    using WorkspaceTest::reopen;
};

struct FaultCase {
    const char* name;
    Fault fault;
    std::function<void(StorageFaults&)> meet;  // arms the fault and meets it
    int32_t number;
    const char* cause;  // what the description says besides Jet's text and the file
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class StorageFault : public StorageFaults, public ::testing::WithParamInterface<FaultCase> {
public:
    void insert(const char* name) { db->Execute(std::string("INSERT INTO Contacts (FirstName) VALUES('") + name + "')"); }
    int32_t contacts() { return scalar("SELECT COUNT(*) FROM Contacts").toLong(); }
};

TEST_P(StorageFault, SaysWhatFailedAndWhere) {
    const FaultCase& c = GetParam();
    insert("Before");
    try {
        c.meet(*this);
        ADD_FAILURE() << "nothing was raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), c.number) << e.description();
        EXPECT_NE(e.number(), 3343);
        EXPECT_NE(e.description().find(c.cause), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("myContacts.wks'"), std::string::npos) << e.description();
    }
    storage.arm(Fault::None);
    if (!db) db = reopen();
    EXPECT_EQ(scalar("SELECT FirstName FROM Contacts WHERE ContactID = 1").toString(), "Before");
    insert("After");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Contacts WHERE FirstName = 'After'").toLong(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Workspace, StorageFault,
    ::testing::Values(
        FaultCase{"DiskFullUnderAStatement", Fault::DiskFull,
                  [](StorageFaults& t) {
                      t.storage.arm(Fault::DiskFull);
                      t.db->Execute("INSERT INTO Contacts (FirstName) VALUES('Lost')");
                  },
                  3026, "Not enough space on disk. The disk is full"},
        FaultCase{"IoErrorUnderAStatement", Fault::WriteError,
                  [](StorageFaults& t) {
                      t.storage.arm(Fault::WriteError);
                      t.db->Execute("INSERT INTO Contacts (FirstName) VALUES('Lost')");
                  },
                  3043, "Disk or network error. I/O error on '"},
        FaultCase{"DiskFullAtABatchsCommit", Fault::DiskFull,
                  [](StorageFaults& t) {
                      dao::StatementBatch batch(t.path);
                      t.db->Execute("INSERT INTO Contacts (FirstName) VALUES('Lost')");
                      t.storage.arm(Fault::DiskFull);
                      batch.commit();
                  },
                  3026, "The disk is full"},
        FaultCase{"IoErrorOpeningANewWorkspace", Fault::ReadError,
                  [](StorageFaults& t) {
                      t.db->Close();
                      t.db.reset();
                      t.storage.arm(Fault::ReadError);
                      t.reopen();
                  },
                  3043, "Input/output error"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Building a workspace on a full disk fails with the cause; no file that cannot hold the
// workspace's catalog is left to be taken for one.
TEST_F(StorageFaults, ANewWorkspaceOnAFullDiskSaysSo) {
    const std::string fresh = (dir / "fresh" ".wks").string();
    storage.arm(Fault::DiskFull);
    try {
        dao::engine().CreateDatabase(fresh, kLocale);
        ADD_FAILURE() << "nothing was raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 3026) << e.description();
        EXPECT_NE(e.description().find("The disk is full: '" + fresh + "'"), std::string::npos) << e.description();
    }
}

}  // namespace
}  // namespace daotest
