/*
 * Exercises the shell FileSystemObject in a fresh temporary folder that holds one read-only file.
 * It covers telling files from folders, appending lines ended by CR LF, deleting files, and the
 * numbered vb::Error each failure raises, mostly with FileSystemObject as its source. A system
 * call hook fakes a full disk, and alarm ends the process if opening a FIFO ever blocks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/file_system_object.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"
#include "vb_error_matchers.hpp"

namespace {

// Members are initialized in declaration order, so dir exists before log and readOnly build their
// paths inside it; the log file itself is not created here.
class FileSystemObject : public ::testing::Test {
protected:
    testenv::TempDir dir;
    shell::FileSystemObject fso;
    std::string log = (dir / "Tessaline.LOG").string();
    std::string readOnly = (dir / "readonly.txt").string();

    // Mode 0444 makes readOnly a file the process may read but not open for writing.
    void SetUp() override {
        std::ofstream(readOnly) << "kept";
        ::chmod(readOnly.c_str(), 0444);
    }
};

TEST_F(FileSystemObject, TellsFilesFromFolders) {
    struct Case {
        std::string path;
        bool folder;
        bool file;
    } cases[] = {
        {dir.path().string(), true, false},
        {readOnly, false, true},
        {(dir / "missing").string(), false, false},
        {(dir / "missing" / "x").string(), false, false},
        {"", false, false},
        // A NUL would cut the name short at the system call and name the file before it.
        {readOnly + std::string(1, '\0') + "DSN=X", false, false},
        {dir.path().string() + std::string(1, '\0'), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fso.FolderExists(c.path), c.folder) << c.path;
        EXPECT_EQ(fso.FileExists(c.path), c.file) << c.path;
    }
    // A NUL inside a path raises 52 on open and on delete rather than acting on the name before
    // the NUL.
    const std::string withNul = log + std::string(1, '\0') + "x";
    testenv::expectVbError(52, [&] { fso.OpenTextFile(withNul, shell::IOMode::ForAppending, true); });
    testenv::expectVbError(52, [&] { fso.DeleteFile(readOnly + std::string(1, '\0')); });
    EXPECT_FALSE(fso.FileExists(log));  // nothing was created under the cut-short name
}

// WriteLine ends each line with CR LF, so the empty call writes a bare CR LF, and a second Close
// does no harm. Reopening with create false appends to the file, non-ASCII text is written as
// given, and a write after Close raises 52.
TEST_F(FileSystemObject, AppendsLinesEndedByCrLfCreatingTheFile) {
    {
        auto stream = fso.OpenTextFile(log, shell::IOMode::ForAppending, true);
        stream.WriteLine("first");
        stream.WriteLine();
        stream.Close();
        stream.Close();
    }
    auto again = fso.OpenTextFile(log, shell::IOMode::ForAppending, false);
    again.WriteLine("Grüße");
    again.Close();
    EXPECT_EQ(testenv::fileText(log), "first\r\n\r\nGrüße\r\n");
    testenv::expectVbError(52, [&] { again.WriteLine("after close"); }, "FileSystemObject");
}

// A missing file with create off gives 53, and a file in a missing folder gives 76 whether create
// is on or off. The read-only file and a folder give 70, and the empty path gives 5. None of these
// creates or changes a file.
TEST_F(FileSystemObject, OpeningForAppendingFailsWithTheRuntimesNumbers) {
    struct Case {
        std::string path;
        bool create;
        int number;
    } cases[] = {
        {(dir / "missing.txt").string(), false, 53},
        {(dir / "missing" / "x.txt").string(), true, 76},
        {(dir / "missing" / "x.txt").string(), false, 76},
        {readOnly, true, 70},
        {dir.path().string(), true, 70},
        {"", true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testenv::expectVbError(c.number, [&] { fso.OpenTextFile(c.path, shell::IOMode::ForAppending, c.create); },
                               "FileSystemObject");
    }
    EXPECT_FALSE(fso.FileExists((dir / "missing.txt").string()));
    EXPECT_EQ(testenv::fileText(readOnly), "kept");
}

// A symbolic link in the file's place is never followed, whether its target exists or not: the
// file it points at is neither written nor created, and the error names the link.
TEST_F(FileSystemObject, OpeningForAppendingRefusesASymbolicLink) {
    const std::filesystem::path target = dir / "elsewhere.txt";
    const std::filesystem::path missingTarget = dir / "never-created.txt";
    std::ofstream(target) << "kept";
    std::filesystem::create_symlink(target, dir / "link.LOG");
    std::filesystem::create_symlink(missingTarget, dir / "dangling.LOG");
    for (const char* name : {"link.LOG", "dangling.LOG"}) {
        for (const bool create : {true, false}) {
            SCOPED_TRACE(std::string(name) + (create ? " created" : ""));
            const std::string path = (dir / name).string();
            try {
                fso.OpenTextFile(path, shell::IOMode::ForAppending, create);
                ADD_FAILURE() << "opened through the link";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_EQ(e.source(), "FileSystemObject");
                EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
                EXPECT_NE(e.description().find("symbolic link"), std::string::npos) << e.description();
            }
        }
    }
    EXPECT_EQ(testenv::fileText(target), "kept");
    EXPECT_FALSE(std::filesystem::exists(missingTarget));
}

TEST_F(FileSystemObject, AFullDiskIsReportedWhenWriting) {
    auto stream = fso.OpenTextFile(log, shell::IOMode::ForAppending, true);
    // Until full goes out of scope, each write system call fails with ENOSPC. The stream was
    // opened before that, so only WriteLine fails, raising 61.
    const testenv::ScopedSystemCallHook full(testenv::failingEvery(testenv::SystemCall::Write, ENOSPC));
    testenv::expectVbError(61, [&] { stream.WriteLine("x"); }, "FileSystemObject");
}

// A FIFO or a device where the log belongs is refused at once: opened for appending, a FIFO
// without a reader would keep the program waiting for ever.
TEST_F(FileSystemObject, AnythingButARegularFileIsRefusedWithoutAWait) {
    const std::string fifo = (dir / "fifo.LOG").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(30);  // a wait ends the test process instead of hanging it
    // /dev/null is a device, and so not a regular file either. Both it and the FIFO are refused
    // with 75 whether create is on or off.
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        for (const bool create : {true, false}) {
            SCOPED_TRACE(path + (create ? " created" : ""));
            try {
                fso.OpenTextFile(path, shell::IOMode::ForAppending, create);
                ADD_FAILURE() << "opened";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.number(), 75);
                EXPECT_NE(e.description().find(path + " is not a regular file"), std::string::npos) << e.description();
            }
        }
    }
    ::alarm(0);
}

// Once the plain file is deleted, deleting it again gives 53, a path through a missing folder
// gives 76 and the read-only file gives 70. A folder is not a file, so it also gives 53, and the
// empty path gives 5. The read-only file and the folder remain.
TEST_F(FileSystemObject, DeletesPlainFilesOnly) {
    std::ofstream(log) << "x";
    fso.DeleteFile(log);
    EXPECT_FALSE(fso.FileExists(log));
    struct Case {
        std::string path;
        int number;
    } cases[] = {
        {log, 53},
        {(dir / "missing" / "x").string(), 76},
        {readOnly, 70},
        {dir.path().string(), 53},
        {"", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testenv::expectVbError(c.number, [&] { fso.DeleteFile(c.path); }, "FileSystemObject");
    }
    EXPECT_TRUE(fso.FileExists(readOnly));
    EXPECT_TRUE(fso.FolderExists(dir.path().string()));
}

}  // namespace
