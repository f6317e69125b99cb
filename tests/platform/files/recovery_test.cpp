// What a killed writer leaves is put right by the next holder of its lock: its own temporaries go,
// the file its save displaced goes, and another program's file that a swap parked under a
// temporary's name goes back to its name, or stays where it is, named, when that cannot be done
// without losing something newer. Each state a kill can leave is made here with the real calls,
// the kill standing in as a temporary let go without its destructor's clean-up.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/recovery.hpp"
#include "files/replace.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::entriesOf;
using testenv::SystemCall;

bool isCard(std::string_view target) { return target.ends_with(".vcf"); }

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
    }
    void TearDown() override { ::close(dirFd); }

    // Another program's write of `text` to `name`: a file written beside it and renamed over it.
    void theyWrite(const std::string& name, const std::string& text) {
        std::ofstream(dir / ".their-editor") << text;
        fs::rename(dir / ".their-editor", dir / name);
    }
    files::FileStamp stampOf(const std::string& name) { return *files::FileStamp::of((dir / name).string()); }
    std::string text(const std::string& name) { return testenv::fileText(dir / name); }
    files::Recovery recover() { return files::recoverStaleTemporaries(dirFd, isCard); }

    testenv::TempDir dir;
    int dirFd = -1;
};

TEST_F(Recovery, RemovesAKilledWritersOwnTemporariesAndTouchesNothingElse) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::Temporary t = files::writeTemporary(dirFd, dir.path(), "dead.vcf", "left behind", 0600);
        ::_exit(0);  // dies holding it: no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    const files::Temporary other = files::writeTemporary(dirFd, dir.path(), "registry.reg", "held", 0600);
    std::ofstream(dir / ".plain.vcf.tmp-0123456789ab") << "written by hand";
    std::ofstream(dir / "kept.vcf") << "an item";
    std::ofstream(dir / ".kept.vcf") << "hidden, not a temporary";
    fs::create_directory(dir / ".dir.vcf.tmp-0123456789ab");
    std::ofstream(dir / "outside") << "a link's target";
    fs::create_symlink(dir / "outside", dir / ".link.vcf.tmp-0123456789ab");
    const std::vector<std::string> before = entriesOf(dir.path());

    const files::Recovery recovered = recover();
    EXPECT_EQ(recovered.removed, 2u);
    EXPECT_TRUE(recovered.restored.empty());
    EXPECT_TRUE(recovered.keptAside.empty());
    std::vector<std::string> expected;
    for (const std::string& name : before) {
        if (!name.starts_with(".dead.vcf.tmp-") && name != ".plain.vcf.tmp-0123456789ab") expected.push_back(name);
    }
    EXPECT_EQ(entriesOf(dir.path()), expected);
    EXPECT_TRUE(fs::exists(dir / other.name())) << "a target the caller does not want is not its to touch";
    EXPECT_TRUE(fs::is_symlink(dir / ".link.vcf.tmp-0123456789ab"));
    EXPECT_EQ(recover().removed, 0u);
}

// Each case: a save of "card.vcf" built on the file "basis", killed at one point of its swap
// (what `killed` does, with the real calls), perhaps followed by what others did meanwhile; then
// what the recovery did and what the folder holds.
TEST_F(Recovery, PutsBackWhateverAKilledSwapParkedAndRemovesOnlyWhatWasItsOwn) {
    struct Case {
        const char* name;
        std::function<void(files::Temporary& save, const files::FileStamp& basis)> killed;
        std::function<void()> meanwhile;  // before the recovery
        testenv::SystemCallHook duringRecovery;
        std::string atTheName;  // what "card.vcf" holds afterwards ("" for nothing)
        std::size_t removed;
        bool restored;
        const char* keptAside;  // what the reason says, or null when nothing is kept
        std::string keptText = "theirs";  // what the file kept aside holds
    };
    using Hook = testenv::SystemCallHook;
    const auto swap = [](files::Temporary& save, const files::FileStamp& basis) {
        ASSERT_EQ(files::exchange(save, basis), files::Exchanged::Swapped);
    };
    const auto theirsBeforeTheSwap = [&](files::Temporary& save, const files::FileStamp& basis) {
        theyWrite("card.vcf", "theirs");
        swap(save, basis);
    };
    const Hook none = [](const SystemCall&) { return 0; };
    const std::vector<Case> cases = {
        {"before the swap",
         [](files::Temporary& save, const files::FileStamp& basis) {
             const testenv::ScopedSystemCallHook swapFails(testenv::failingEvery(SystemCall::RenameExchange, EIO));
             EXPECT_THROW(files::exchange(save, basis), files::IoError);
         },
         {}, none, "basis", 1, false, nullptr},
        {"after the swap displaced the basis", swap, {}, none, "ours", 1, false, nullptr},
        {"after the swap displaced their file", theirsBeforeTheSwap, {}, none, "theirs", 0, true, nullptr},
        {"after the swap displaced their file, the name removed since", theirsBeforeTheSwap,
         [&] { fs::remove(dir / "card.vcf"); }, none, "theirs", 0, true, nullptr},
        {"after the swap displaced their file, a newer one at the name since", theirsBeforeTheSwap,
         [&] { theyWrite("card.vcf", "newer"); }, none, "newer", 0, false, "has been changed since"},
        {"after the swap displaced their file, an older one at the name since", theirsBeforeTheSwap,
         [&] {
             theyWrite("card.vcf", "older");
             fs::last_write_time(dir / "card.vcf", fs::last_write_time(dir / "card.vcf") - std::chrono::hours(1));
         },
         none, "theirs", 0, false, "superseded", "older"},
        {"after the swap displaced their file, a newer one arriving as it is put back", theirsBeforeTheSwap, {},
         [&, written = false](const SystemCall& call) mutable {
             if (call.kind == SystemCall::RenameExchange && !written) {
                 written = true;
                 theyWrite("card.vcf", "newer");
             }
             return 0;
         },
         "newer", 0, false, "has been changed since"},
        {"after the swap displaced their file, the swap back failing", theirsBeforeTheSwap, {},
         testenv::failingEvery(SystemCall::RenameExchange, EIO), "ours", 0, false, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : entriesOf(dir.path())) fs::remove(dir / name);
        std::ofstream(dir / "card.vcf") << "basis";
        const files::FileStamp basis = stampOf("card.vcf");
        files::Temporary save = files::writeTemporary(dirFd, dir.path(), "card.vcf", "ours", 0600);
        c.killed(save, basis);
        const std::string parked = save.name();
        save.keep();
        if (c.meanwhile) c.meanwhile();

        files::Recovery recovered;
        {
            const testenv::ScopedSystemCallHook hook(c.duringRecovery);
            recovered = recover();
        }
        EXPECT_EQ(text("card.vcf"), c.atTheName);
        EXPECT_EQ(recovered.removed, c.removed);
        EXPECT_EQ(recovered.restored, c.restored ? std::vector<std::string>{"card.vcf"} : std::vector<std::string>{});
        if (c.keptAside) {
            ASSERT_EQ(recovered.keptAside.size(), 1u);
            EXPECT_EQ(recovered.keptAside[0].name, parked);
            EXPECT_EQ(recovered.keptAside[0].target, "card.vcf");
            EXPECT_NE(recovered.keptAside[0].reason.find(c.keptAside), std::string::npos) << recovered.keptAside[0].reason;
            EXPECT_EQ(text(parked), c.keptText) << "kept where the next recovery finds it";
        } else {
            EXPECT_TRUE(recovered.keptAside.empty());
            EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"card.vcf"});
        }
    }
}

}  // namespace
