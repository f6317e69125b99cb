// Why a company file cannot be opened, in plain words: each kind of file a user may pick by
// mistake, made for real, and the refusals only the system can give (no permission, for a test
// run as root too) made by the files layer's system calls.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "datasource/company_file_problem.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

namespace {

namespace fs = std::filesystem;

// Opening in binary mode keeps CR LF as written, and the default mode empties any existing file.
// The stream is a temporary, so it is flushed and closed before the call returns.
void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// sqlite3_open creates the file when it is missing, and all the statements run in one exec call.
// An ASSERT in a void helper returns only from the helper, so a failed open skips the rest here
// but not the test's own check.
void database(const fs::path& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The file is closed even after a failed exec, so it is not held open when CompanyFileProblem
    // reads it.
    sqlite3_close(db);
}

// One row of the table-driven test: a path below a fresh temporary folder, how to make what lies
// there, and the exact sentence expected.
struct ProblemCase {
    const char* name;
    const char* file;                               // below the test's folder
    std::function<void(const fs::path& file)> make;  // nothing: no file is made
    const char* problem;                            // "" for none
};
// gtest prints a parameter with this overload in failure messages, so a failure shows the case
// name instead of the raw bytes of the struct and its std::function.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class CompanyFileProblem : public ::testing::TestWithParam<ProblemCase> {};

// Each case gets its own TempDir, so a file made for one case never lies in the path of another.
TEST_P(CompanyFileProblem, IsToldInPlainWords) {
    const ProblemCase& c = GetParam();
    testenv::TempDir dir;
    const fs::path file = dir / c.file;
    // make runs after the folder exists; for BelowAFile it writes the parent "notes.txt" as a
    // file, so the chosen path runs through a file.
    if (c.make) c.make(file);
    // The result is compared with the exact sentence, so any change to the wording must be made in
    // this table too.
    EXPECT_EQ(datasource::CompanyFileProblem(file.string()), c.problem);
}

// The last argument names each instantiated test after its case, so every name must be unique and
// a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Datasource, CompanyFileProblem,
    ::testing::Values(
        ProblemCase{"NotThere", "Harbour.dat", nullptr, "it is not there"},
        ProblemCase{"InAFolderNotThere", "gone/Harbour.dat", nullptr, "it is not there"},
        ProblemCase{"BelowAFile", "notes.txt/Harbour.dat",
                    [](const fs::path& file) { write(file.parent_path(), "notes"); },
                    "a part of its path is a file, not a folder"},
        ProblemCase{"AFolder", "Harbour.dat", [](const fs::path& file) { fs::create_directory(file); },
                    "it is a folder, not a file"},
        // Never opened: a pipe would keep the reader waiting for a writer.
        ProblemCase{"APipe", "Harbour.dat", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
                    "it is not a file but a device, a pipe or a socket"},
        ProblemCase{"AnEmptyFile", "Harbour.dat", [](const fs::path& file) { write(file, ""); },
                    "it is empty (0 bytes), not a company file"},
        ProblemCase{"ATextFile", "Harbour.dat",
                    [](const fs::path& file) { write(file, "Name,Phone\r\nAnn Lee,555 0100\r\n\tOffice: Zürich\n"); },
                    "it is a text file, not a company file"},
        ProblemCase{"AnotherKindOfFile", "Harbour.dat",
                    [](const fs::path& file) { write(file, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
                    "it is not a company file (not a database)"},
        ProblemCase{"AnEmptyDatabase", "Harbour.dat",
                    [](const fs::path& file) { database(file, "PRAGMA user_version = 1"); },
                    "it is an empty database (it holds no table), not a company file"},
        ProblemCase{"AnotherDatabase", "Harbour.dat",
                    [](const fs::path& file) { database(file, "CREATE TABLE Cards (CardID INTEGER)"); },
                    "it is a database but not a company file (it holds no table DataFileInformation)"},
        ProblemCase{"ADamagedDatabase", "Harbour.dat",
                    [](const fs::path& file) {
                        // The 16-byte header with its NUL plus 4080 filler bytes make 4096 bytes:
                        // the start claims a database, but the bytes after it do not form a valid
                        // one.
                        write(file, std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a'));
                    },
                    "it is damaged, not a company file"},
        // A company file as far as its tables show: the cause lies elsewhere.
        ProblemCase{"ACompanyFile", "Harbour.dat",
                    [](const fs::path& file) {
                        // With DataFileInformation present the tables look like a company file, so
                        // no problem is reported and the expected text is "".
                        database(file, "CREATE TABLE DataFileInformation (CompanyName TEXT); CREATE TABLE Cards (x)");
                    },
                    ""}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// An empty path is told as no choice at all. The length 11 keeps the embedded NUL, which a
// constructor from a C string would cut off after "/tmp".
TEST(CompanyFileProblemText, AnEmptyNameOrANulIsNoFile) {
    EXPECT_EQ(datasource::CompanyFileProblem(""), "no company file was chosen");
    EXPECT_EQ(datasource::CompanyFileProblem(std::string("/tmp\0/x.dat", 11)),
              "its name holds a NUL character, which no file name holds");
}

// Refusals the system gives a user other than root, made by the files layer for any user.
TEST(CompanyFileProblemText, WithoutPermissionItSaysWhoseFileItIsAndItsMode) {
    testenv::TempDir dir;
    const fs::path file = dir / "Harbour.dat";
    write(file, "SQLite format 3");
    ::chmod(file.c_str(), 0640);
    // The effective user's login name is looked up, because the expected sentence names the file's
    // owner, and the file was just made by this process.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    {
        // The hook fails every Open with EACCES, so the refusal also happens when the test runs as
        // root. The sentence then gives the owner and the mode 0640 set above.
        testenv::ScopedSystemCallHook refuse(testenv::failingEvery(testenv::SystemCall::Open, EACCES));
        EXPECT_EQ(datasource::CompanyFileProblem(file.string()),
                  "you may not read it (it belongs to " + std::string(me->pw_name) + ", mode 0640)");
    }
    // The first hook ended with its scope. Now the status lookup fails with EACCES instead, which
    // is told as a folder on the path that may not be looked into.
    testenv::ScopedSystemCallHook refuse(testenv::failingEvery(testenv::SystemCall::StatAt, EACCES));
    EXPECT_EQ(datasource::CompanyFileProblem(file.string()), "you may not look into a folder on its path");
}

TEST(CompanyFileProblemText, TheLogLineNamesTheFileAndTheCause) {
    // The log line is the fixed prefix, the path, a colon and then the cause unchanged.
    EXPECT_EQ(datasource::CompanyFileProblemLine("/home/ann/Harbour.dat", "it is not there"),
              "Cannot open the company file /home/ann/Harbour.dat: it is not there");
}

}  // namespace
