// The export's folder step over a contacts folder whose Items or Folders cannot be read (which
// the address book's own folders never refuse): every look-up it skips past is logged with the
// folder and the store's error, and the targets left unset keep that error as their cause.

#include <gmock/gmock.h>

#include "com/declare.hpp"
#include "com/object.hpp"
#include "transfer/folder_targets.hpp"
#include "transfer_fixture.hpp"

#define FAKE_FOLDER_MEMBERS(X)                   \
    X(GET, Name, std::string, NONE)              \
    X(GET, Items, vb::Variant, NONE)             \
    X(GET, Folders, vb::Variant, NONE)

struct _FakeContactsFolder;
COM_INTERFACE(_FakeContactsFolder, "{5B3E2A71-0C4D-4F6E-9A1B-7C2D3E4F5A60}", FAKE_FOLDER_MEMBERS)

namespace transfertest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::int32_t kPermissionDenied = 70;

// A contacts folder whose Items and Folders raise "Permission denied".
class RefusingFolder final : public com::Object<RefusingFolder, _FakeContactsFolder> {
public:
    std::string get_Name() override { return "Contacts"; }
    vb::Variant get_Items() override { vb::RaiseError(kPermissionDenied, "Contacts", "Permission denied"); }
    vb::Variant get_Folders() override { vb::RaiseError(kPermissionDenied, "Contacts", "Permission denied"); }
};

struct StepCase {
    const char* name;
    bool perKindFolders;
    std::vector<std::string> logged;  // the log lines of the step, in order
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class RefusedFolderStep : public TransferTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RefusedFolderStep, LogsEverySkippedLookUpAndKeepsItAsTheCause) {
    const StepCase& c = GetParam();
    const auto folder = com::make<RefusingFolder>();
    const transfer::FolderTargets targets = transfer::OpenFolderTargets(
        *static_cast<com::IDispatch*>(folder->self().get()), "Contacts", c.perKindFolders, false, {true, true, true, true});

    EXPECT_EQ(logLines(), c.logged);
    for (const transfer::FolderTarget& target : targets) {
        EXPECT_FALSE(target.items);
        ASSERT_TRUE(target.cause);
        EXPECT_EQ(target.cause->number(), kPermissionDenied);
        EXPECT_THAT(target.cause->description(), HasSubstr("Permission denied"));
    }
}

std::string skipped(const std::string& what) {
    return "Could not " + what + ", skipped: Permission denied (Error No: 70)";
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedFolderStep,
    ::testing::Values(StepCase{"OneFolder", false, {skipped("open the items of the folder \"Contacts\"")}},
                      StepCase{"FolderPerKind",
                               true,
                               {skipped("look up the folder \"MYOB Customers\" in Contacts"),
                                skipped("look up the folder \"MYOB Suppliers\" in Contacts"),
                                skipped("look up the folder \"MYOB Employees\" in Contacts"),
                                skipped("look up the folder \"MYOB Personal\" in Contacts")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace transfertest
