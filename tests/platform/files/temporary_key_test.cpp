// The key behind the codes of this user's temporaries: made once, private, in the data folder;
// taken from another process that made it first; refused where anyone else could read or change it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dir_entries.hpp"
#include "files/io_error.hpp"
#include "files/temporary_key.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace {

using filestest::modeOf;

using testenv::SystemCall;

class TemporaryKey : public ::testing::Test {
protected:
    void TearDown() override { files::setTemporaryKeyFolder({}); }
    fs::path keyFile() const { return dataHome / "tessaline" / files::kTemporaryKeyFile; }
    std::string refusal() {
        try {
            files::temporaryKey();
        } catch (const files::IoError& e) {
            return e.what();
        }
        return {};
    }

    testenv::TempDir dir;
    const fs::path dataHome = dir / "data";
    const testenv::ScopedEnv xdg{"XDG_DATA_HOME", dataHome.string()};
};

TEST_F(TemporaryKey, IsMadeOncePrivateInTheDataFolder) {
    EXPECT_EQ(files::existingTemporaryKey(), nullptr) << "none made before it is needed";
    EXPECT_FALSE(fs::exists(dataHome));
    const std::uint64_t code = files::temporaryKey().code("x");
    EXPECT_EQ(modeOf(keyFile()), 0600u);
    EXPECT_EQ(modeOf(dataHome / "tessaline"), 0700u);
    EXPECT_EQ(modeOf(dataHome), 0700u);
    EXPECT_EQ(fs::file_size(keyFile()), files::CodeKey::kBytes);
    ASSERT_NE(files::existingTemporaryKey(), nullptr);
    EXPECT_EQ(files::existingTemporaryKey()->code("x"), code);

    // The program names its own data folder: a key of its own there.
    files::setTemporaryKeyFolder(dir / "program");
    EXPECT_NE(files::temporaryKey().code("x"), code);
    EXPECT_TRUE(fs::exists(dir / "program" / files::kTemporaryKeyFile));
    files::setTemporaryKeyFolder({});
    EXPECT_EQ(files::temporaryKey().code("x"), code);
}

// Two processes that need the key at once end with one: the one that gave it its name first.
TEST_F(TemporaryKey, TheKeyAnotherProcessMadeFirstIsTheKey) {
    fs::create_directories(dataHome / "tessaline");
    std::string theirs(files::CodeKey::kBytes, '\x5a');
    const testenv::ScopedSystemCallHook theyComeFirst([&](const SystemCall& call) {
        if ((call.kind == SystemCall::RenameNoReplace || call.kind == SystemCall::Link) && call.to &&
            std::string(call.to) == files::kTemporaryKeyFile && !fs::exists(keyFile())) {
            std::ofstream(keyFile(), std::ios::binary) << theirs;
            fs::permissions(keyFile(), fs::perms(0600));
        }
        return 0;
    });
    std::array<std::byte, files::CodeKey::kBytes> bytes{};
    std::memcpy(bytes.data(), theirs.data(), bytes.size());
    EXPECT_EQ(files::temporaryKey().code("x"), files::CodeKey(bytes).code("x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dataHome / "tessaline"), fs::directory_iterator()), 1)
        << "its own draft is gone";
}

TEST_F(TemporaryKey, IsRefusedWhereAnotherCouldReadOrChangeIt) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"readable by others", [&] { fs::permissions(keyFile(), fs::perms(0644)); }, "another user may read or change"},
        {"a link",
         [&] {
             fs::rename(keyFile(), dir / "elsewhere");
             fs::create_symlink(dir / "elsewhere", keyFile());
         },
         "Too many levels of symbolic links"},
        {"cut short", [&] { fs::resize_file(keyFile(), 3); }, "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataHome);
        files::temporaryKey();
        c.make();
        files::setTemporaryKeyFolder({});  // the key is read again
        const std::string said = refusal();
        EXPECT_NE(said.find(keyFile().string()), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(files::existingTemporaryKey(), nullptr);
    }
    if (::geteuid() == 0) {
        fs::remove_all(dataHome);
        files::temporaryKey();
        ASSERT_EQ(::chown(keyFile().c_str(), 65534, 65534), 0);
        files::setTemporaryKeyFolder({});
        EXPECT_NE(refusal().find("another user may read or change"), std::string::npos) << "another user's file";
    }
}

}  // namespace
