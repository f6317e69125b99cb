// A read answers from the file as it is now, whatever changed it since the last read: this
// process or another, through the registry or around it, in place or by replacing the file.
// Each case reads once (so that the parse is kept), changes the file, and reads again.

#include "temp_registry.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using registry::Registry;
using registry::Root;

namespace {

std::string regText(const std::string& value) {
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"v\"=\"" + value + "\"\r\n";
}

// Runs `body` in a forked child and waits for it; true when it exited with 0.
bool inChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            body();
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Change {
    const char* name;
    // Changes the file from holding "before" to holding "after" (or to no file: nullopt).
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& folder)> apply;
    std::optional<std::string> after;
};
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class ChangeSeen : public TempRegistryTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangeSeen, TheNextReadAnswersFromTheChangedFile) {
    writeFile(regText("before"));
    Registry reg(file_);
    ASSERT_EQ(reg.readValue(Root::LocalMachine, "K", "v"), "before");
    ASSERT_EQ(reg.readValue(Root::LocalMachine, "K", "v"), "before");
    GetParam().apply(file_, folder_);
    EXPECT_EQ(reg.readValue(Root::LocalMachine, "K", "v"), GetParam().after);
    EXPECT_EQ(Registry(file_).readValue(Root::LocalMachine, "K", "v"), GetParam().after) << "through a new handle";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeSeen,
    ::testing::Values(
        Change{"WrittenThroughAnotherHandle",
               [](const auto& file, const auto&) { Registry(file).writeValue(Root::LocalMachine, "K", "v", "after!"); },
               "after!"},
        Change{"WrittenByAnotherProcess",
               [](const auto& file, const auto&) {
                   ASSERT_TRUE(inChild([&] { Registry(file).writeValue(Root::LocalMachine, "K", "v", "after!"); }));
               },
               "after!"},
        // Same size, so nothing but the bytes tells the two apart.
        Change{"RewrittenInPlace", [](const auto& file, const auto&) { std::ofstream(file, std::ios::binary) << regText("after!"); },
               "after!"},
        Change{"ReplacedByRename",
               [](const auto& file, const auto& folder) {
                   std::ofstream(folder / "new.reg", std::ios::binary) << regText("after!");
                   std::filesystem::rename(folder / "new.reg", file);
               },
               "after!"},
        Change{"Removed", [](const auto& file, const auto&) { std::filesystem::remove(file); }, std::nullopt},
        Change{"MovedAwayAndAnotherMovedIn",
               [](const auto& file, const auto& folder) {
                   std::filesystem::rename(file, folder / "old.reg");
                   std::ofstream(folder / "new.reg", std::ios::binary) << regText("after!");
                   std::filesystem::rename(folder / "new.reg", file);
               },
               "after!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path is a symbolic link, pointed at another file between the reads.
TEST_F(TempRegistryTest, ALinkPointedElsewhereIsFollowedAfresh) {
    const auto first = folder_ / "first.reg", second = folder_ / "second.reg";
    std::ofstream(first, std::ios::binary) << regText("first");
    std::ofstream(second, std::ios::binary) << regText("second");
    std::filesystem::create_symlink(first, file_);
    Registry reg(file_);
    ASSERT_EQ(reg.readValue(Root::LocalMachine, "K", "v"), "first");
    std::filesystem::remove(file_);
    std::filesystem::create_symlink(second, folder_ / "link");
    std::filesystem::rename(folder_ / "link", file_);
    EXPECT_EQ(reg.readValue(Root::LocalMachine, "K", "v"), "second");
}

}  // namespace
