// The file on disk: where it lives, that reads leave no trace, and that concurrent writers
// through separate handles lose nothing.

#include "files/temporary_key.hpp"
#include "files/temporary.hpp"
#include "temp_registry.hpp"

#include "vb/error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


using registry::Registry;
using registry::Root;

namespace {

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The path is kept between handles while the environment stays, so each step changes one
// variable from the step before and must still be answered afresh.
TEST_F(TempRegistryTest, FileComesFromTheEnvironment) {
    const std::string named = (folder_ / "named.reg").string();
    const std::string config = (folder_ / "config").string();
    const std::string home = (folder_ / "home").string();
    const std::string otherHome = (folder_ / "other").string();
    struct Step {
        const char* registry;
        const char* xdg;
        const char* homeVar;
        std::filesystem::path expected;
    };
    const Step steps[] = {
        {named.c_str(), config.c_str(), home.c_str(), named},
        {"", config.c_str(), home.c_str(), folder_ / "config/tessaline/registry.reg"},
        {nullptr, config.c_str(), home.c_str(), folder_ / "config/tessaline/registry.reg"},
        {nullptr, nullptr, home.c_str(), folder_ / "home/.config/tessaline/registry.reg"},
        {nullptr, "relative/config", home.c_str(), folder_ / "home/.config/tessaline/registry.reg"},
        {nullptr, "relative/config", otherHome.c_str(), folder_ / "other/.config/tessaline/registry.reg"},
        {nullptr, config.c_str(), otherHome.c_str(), folder_ / "config/tessaline/registry.reg"},
        {named.c_str(), config.c_str(), otherHome.c_str(), named},
    };
    for (const Step& step : steps) {
        ScopedEnv registryVar("TESSALINE_REGISTRY", step.registry);
        ScopedEnv xdg("XDG_CONFIG_HOME", step.xdg);
        ScopedEnv homeVar("HOME", step.homeVar);
        SCOPED_TRACE(step.expected.string());
        EXPECT_EQ(Registry().file(), step.expected);
    }
}

TEST_F(TempRegistryTest, WriteCreatesFoldersAndReadsCreateNothing) {
    const auto nested = folder_ / "a" / "b" / "registry.reg";
    Registry reg(nested);
    EXPECT_EQ(reg.readValue(Root::LocalMachine, "K", "v"), std::nullopt);
    EXPECT_FALSE(reg.keyExists(Root::LocalMachine, "K"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "a"));

    reg.writeValue(Root::LocalMachine, "K", "v", "x");
    EXPECT_EQ(Registry(nested).readValue(Root::LocalMachine, "k", "V"), "x");
    // Only the file and its lock remain: no temporary file is left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(nested.parent_path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST_F(TempRegistryTest, RewriteKeepsThePermissions) {
    Registry reg(file_);
    reg.writeValue(Root::CurrentUser, "K", "v", "1");
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    reg.writeValue(Root::CurrentUser, "K", "v", "2");
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A writer killed between creating its temporary file and renaming it leaves the file behind.
// Writers make their temporary files only while they hold the lock, so every one found by a
// writer holding the lock is stale: the next write removes those it can prove its own, and
// nothing else, however much a name looks like theirs.
TEST_F(TempRegistryTest, AWriteRemovesStaleTemporaryFilesOfItsOwn) {
    std::vector<std::string> stale;
    {
        const int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        for (int i = 0; i < 3; ++i) {
            files::Temporary left = files::writeTemporary(files::temporaryKey(), dirFd, folder_, "registry.reg", "partial", 0600);
            stale.push_back(left.name());
            left.release();  // as a killed writer leaves it
        }
        ::close(dirFd);
    }
    const char* others[] = {
        ".registry.reg.tmp-abc123def456",   // a name temporaries had before they were tagged
        ".registry.reg.tmp-abc12",          // too short for a temporary file's name
        ".registry.reg.tmp-ABC123DEF456",   // not a name a temporary is given
        ".other.reg.tmp-abc123def456",      // another file's
        "registry.reg.tmp-abc123def456",    // not hidden
        ".registry.reg.bak",
        ".registry.reg.backup",             // a user's copy
    };
    for (const char* name : others) std::ofstream(folder_ / name) << "keep";
    std::filesystem::create_directory(folder_ / ".registry.reg.tmp-dir123dir456");

    Registry reg(file_);
    EXPECT_EQ(reg.readValue(Root::CurrentUser, "K", "v"), std::nullopt);
    for (const std::string& name : stale) EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << "a read removed " << name;
    reg.writeValue(Root::CurrentUser, "K", "v", "1");
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder_ / name)) << name;
    for (const char* name : others) EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / ".registry.reg.tmp-dir123dir456"));
}

// A write that fails (here on a damaged file) leaves everything as it found it.
TEST_F(TempRegistryTest, AFailedWriteRemovesNothing) {
    writeFile("not a registry file\n");
    std::ofstream(folder_ / ".registry.reg.tmp-abc123def456") << "partial";
    EXPECT_THROW(Registry(file_).writeValue(Root::CurrentUser, "K", "v", "1"), vb::Error);
    EXPECT_TRUE(std::filesystem::exists(folder_ / ".registry.reg.tmp-abc123def456"));
}

constexpr int kWriters = 6;
constexpr int kValuesEach = 15;

void writeShare(const std::filesystem::path& file, int writer) {
    Registry reg(file);  // a handle of its own, as a separate process or caller would have
    for (int i = 0; i < kValuesEach; ++i)
        reg.writeValue(Root::LocalMachine, "Shared\\W" + std::to_string(writer % 2),
                       "w" + std::to_string(writer) + "_" + std::to_string(i), std::to_string(writer * 1000 + i));
}

void expectEveryShare(const std::filesystem::path& file) {
    Registry reg(file);
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(reg.readValue(Root::LocalMachine, "shared\\w" + std::to_string(writer % 2),
                                    "W" + std::to_string(writer) + "_" + std::to_string(i)),
                      std::to_string(writer * 1000 + i))
                << writer << " " << i;
}

TEST_F(TempRegistryTest, ConcurrentProcessesLoseNothing) {
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                writeShare(file_, writer);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expectEveryShare(file_);
}

}  // namespace

// A FIFO where the registry file (or its lock) belongs is refused at once, naming it: a blocking
// open of it would wait for a writer for ever.
TEST_F(TempRegistryTest, AFifoInPlaceOfTheFileIsAnErrorNotAWait) {
    ::alarm(30);  // a wait ends the test process instead of hanging it
    for (const std::filesystem::path& fifo : {file_, std::filesystem::path(file_.string() + ".lock")}) {
        SCOPED_TRACE(fifo.string());
        std::filesystem::remove(fifo);  // the lock file an earlier write made
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        for (const bool write : {false, true}) {
            try {
                Registry reg(file_);
                if (write) {
                    reg.writeValue(Root::CurrentUser, "K", "v", "1");
                } else {
                    reg.readValue(Root::CurrentUser, "K", "v");
                }
                ADD_FAILURE() << "no error";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_NE(e.description().find(fifo.string() + "\": not a regular file"), std::string::npos)
                    << e.description();
            }
        }
        std::filesystem::remove(fifo);
    }
    ::alarm(0);
}
