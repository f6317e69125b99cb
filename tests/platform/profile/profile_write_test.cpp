/*
 * Checks profile::WritePrivateProfileSection, which writes a list of NUL-separated entries into an
 * INI file as one section and returns 1 on success, 0 on failure. An existing section is replaced
 * whole where it stands, keeping the file's line endings, its header spelling and every other
 * line; a missing section is appended and a missing file created. Entries or names that would add
 * lines or headers are refused, and the file stays as it was. Other tests cover permissions,
 * locking, the windows folder and writers on several threads.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "profile/profile.hpp"
#include "system_call_hook.hpp"
#include "test_env.hpp"

using namespace std::string_view_literals;

namespace {

// The [MYOB] section text the program writes into the driver's schema folder.
constexpr std::string_view kMyobSection = "TYPE=MYOB\0CONNECT_STRING=\0SCHEMA_PATH=\0REMARKS=\0\0"sv;

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class ProfileWrite : public ::testing::Test {
protected:
    testenv::TempDir dir;
    // This subfolder does not exist yet, so a bare-name write must create it.
    testenv::ScopedEnv windir{"TESSALINE_WINDIR", (dir / "windows").string()};
    // A full path, so writes here do not go through the windows folder.
    std::filesystem::path file = dir / "oadrd.ini";

    int write(std::string_view section, std::string_view entries) {
        return profile::WritePrivateProfileSection(section, entries, file.string());
    }
};

TEST_F(ProfileWrite, CreatesTheFileWithTheSection) {
    EXPECT_EQ(write("MYOB", kMyobSection), 1);
    // A new file gets LF endings and one line per entry; the double NUL ends the list.
    EXPECT_EQ(testenv::fileText(file), "[MYOB]\nTYPE=MYOB\nCONNECT_STRING=\nSCHEMA_PATH=\nREMARKS=\n");
}

TEST_F(ProfileWrite, ReplacesTheSectionWholeAndKeepsEverythingElse) {
    const std::string before =
        "; schema definitions\r\n"
        "[Other]\r\nA=1\r\n"
        "\r\n"
        "[myob]\r\nOLD=gone\r\n; inner note\r\nTYPE=OLD\r\n"
        "\r\n; the next section\r\n"
        "[Last]\r\nB=2";
    writeText(file, before);
    EXPECT_EQ(write("MYOB", kMyobSection), 1);
    // The header keeps its spelling [myob]; every line inside the old section goes, its comment
    // too, while the blank line and comment before [Last] stay. New lines use the file's CR LF,
    // and the unended B=2 gains one.
    EXPECT_EQ(testenv::fileText(file),
              "; schema definitions\r\n"
              "[Other]\r\nA=1\r\n"
              "\r\n"
              "[myob]\r\nTYPE=MYOB\r\nCONNECT_STRING=\r\nSCHEMA_PATH=\r\nREMARKS=\r\n"
              "\r\n; the next section\r\n"
              "[Last]\r\nB=2\r\n");
    std::string value;
    // [Last] is still found, and the count 1 matches the one character read.
    EXPECT_EQ(profile::GetPrivateProfileString("Last", "B", "", value, 255, file.string()), 1u);
    EXPECT_EQ(value, "2");
}

TEST_F(ProfileWrite, AppendsAMissingSectionAfterALastLineWithoutEnding) {
    writeText(file, "[Other]\nA=1");
    EXPECT_EQ(write("MYOB", "TYPE=MYOB\0\0"sv), 1);
    // The last line is ended before the new section, in the file's own LF style.
    EXPECT_EQ(testenv::fileText(file), "[Other]\nA=1\n[MYOB]\nTYPE=MYOB\n");
}

// A file cut after the CR of its last CR LF: that CR ends the line, so the value keeps what
// it reads as when another section is written after it.
TEST_F(ProfileWrite, AFinalBareCarriageReturnEndsTheLastLine) {
    // In the first two cases the final CR is completed to CR LF and [B] follows in the style of
    // the file's first ending; in the third that final CR is the only ending, and [B] is written
    // with CR LF.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"[A]\r\nk=v\r", "[A]\r\nk=v\r\n[B]\r\nx=1\r\n"},
        {"[A]\nk=v\r", "[A]\nk=v\r\n[B]\nx=1\n"},
        {"[A]\rk=v\r", "[A]\rk=v\r\n[B]\r\nx=1\r\n"},  // a CR alone elsewhere ends nothing
    };
    for (const auto& c : cases) {
        writeText(file, c.before);
        std::string value;
        profile::GetPrivateProfileString("A", "k", "none", value, 255, file.string());
        const std::string expected = value;
        EXPECT_EQ(write("B", "x=1\0\0"sv), 1);
        EXPECT_EQ(testenv::fileText(file), c.after) << c.before;
        profile::GetPrivateProfileString("A", "k", "none", value, 255, file.string());
        EXPECT_EQ(value, expected) << c.before;
    }
    // The final CR is not part of the value: k reads as v.
    writeText(file, "[A]\r\nk=v\r");
    std::string value;
    profile::GetPrivateProfileString("A", "k", "", value, 255, file.string());
    EXPECT_EQ(value, "v");
}

TEST_F(ProfileWrite, EntryListsEndAtTheFirstEmptyEntryOrTheEndOfTheText) {
    // Entries run up to a double NUL or the end of the text, so one trailing NUL or none both
    // work; an empty list still writes the header.
    struct Case {
        std::string_view entries;
        const char* expected;
    } cases[] = {
        {"A=1\0\0B=2\0\0"sv, "[S]\nA=1\n"},
        {"A=1\0B=2"sv, "[S]\nA=1\nB=2\n"},
        {"A=1"sv, "[S]\nA=1\n"},
        {"\0\0"sv, "[S]\n"},
        {""sv, "[S]\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        EXPECT_EQ(write("S", c.entries), 1);
        EXPECT_EQ(testenv::fileText(file), c.expected);
    }
}

// A section name is written without the blanks around it and found the same way, so writing
// it again replaces the section instead of adding another.
TEST_F(ProfileWrite, ASectionNameWithBlanksAroundItIsOneSection) {
    const std::string_view names[] = {" MYOB", "MYOB ", "\tMYOB \t", "  myob  "};
    for (std::string_view name : names) {
        std::filesystem::remove(file);
        EXPECT_EQ(write(name, "TYPE=OLD\0\0"sv), 1) << name;
        EXPECT_EQ(write(name, kMyobSection), 1) << name;
        // The bare name finds the same section, since lookup trims and ignores case.
        EXPECT_EQ(write("MYOB", "TYPE=MYOB\0\0"sv), 1) << name;
        EXPECT_EQ(write(name, "TYPE=NEW\0\0"sv), 1) << name;
        // Four characters from the first non-blank: "\tMYOB \t" gives MYOB, "  myob  " gives myob.
        const std::string trimmed(name.substr(name.find_first_not_of(" \t"), 4));
        // One section remains, spelled as the first write had it after trimming, since a
        // replacement keeps the existing header.
        EXPECT_EQ(testenv::fileText(file), "[" + trimmed + "]\nTYPE=NEW\n") << name;
    }
}

TEST_F(ProfileWrite, RefusesWhatWouldBreakTheFileAndLeavesItAlone) {
    writeText(file, "[MYOB]\nTYPE=MYOB\n");
    struct Case {
        std::string_view section;
        std::string_view entries;
    } cases[] = {
        {"MYOB", "A=1\nB=2\0\0"sv},
        {"MYOB", "A=1\r\0\0"sv},
        {"MYOB", "[Injected]\0\0"sv},
        {"MY]OB", "A=1\0\0"sv},
        {"MY\nOB", "A=1\0\0"sv},
    };
    // Each would add a line or a header: an entry holding LF or CR, an entry starting with '[', or
    // a section name holding ']' or a newline.
    for (const auto& c : cases) EXPECT_EQ(write(c.section, c.entries), 0) << c.entries;
    EXPECT_EQ(testenv::fileText(file), "[MYOB]\nTYPE=MYOB\n");
}

TEST_F(ProfileWrite, FailsWithoutTheFolderOrOnAReadOnlyFile) {
    // A folder in a full path is not created; only the windows folder is.
    EXPECT_EQ(profile::WritePrivateProfileSection("MYOB", kMyobSection, (dir / "missing" / "oadrd.ini").string()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    writeText(file, "[MYOB]\nTYPE=OLD\n");
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(write("MYOB", kMyobSection), 0);
    EXPECT_EQ(testenv::fileText(file), "[MYOB]\nTYPE=OLD\n");

    // The system says the user may not write it (root may write whatever the mode says, so the
    // system is asked rather than the mode read).
    ::chmod(file.c_str(), 0644);
    {
        // While this hook lives, every access check fails with EACCES, so the write is refused
        // even though the mode allows it.
        const testenv::ScopedSystemCallHook refused(testenv::failingEvery(testenv::SystemCall::Access, EACCES));
        EXPECT_EQ(write("MYOB", kMyobSection), 0);
    }
    EXPECT_EQ(testenv::fileText(file), "[MYOB]\nTYPE=OLD\n");
    // A file the refused change made is taken away again.
    const std::filesystem::path made = dir / "made.ini";
    {
        const testenv::ScopedSystemCallHook refused(testenv::failingEvery(testenv::SystemCall::Access, EACCES));
        EXPECT_EQ(profile::WritePrivateProfileSection("MYOB", kMyobSection, made.string()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(made));
}

// Network file systems (NFS, SMB) lock only a file opened for writing: so is the one a change
// locks, whether it is there already or made by the change.
TEST_F(ProfileWrite, LocksTheFileOpenedForWriting) {
    int locks = 0;
    const testenv::ScopedSystemCallHook looking([&](const testenv::SystemCall& call) {
        if (call.kind != testenv::SystemCall::Lock) return 0;
        ++locks;
        // Anything but O_RDWR here means a descriptor opened without write access was locked.
        EXPECT_EQ(::fcntl(call.fd, F_GETFL) & O_ACCMODE, O_RDWR) << "locked: a file not open for writing";
        return 0;
    });
    EXPECT_EQ(write("MYOB", kMyobSection), 1);  // made
    EXPECT_EQ(write("Other", "A=1\0\0"sv), 1);  // there already
    // One lock per write: the first made the file, the second found it.
    EXPECT_EQ(locks, 2);
}

TEST_F(ProfileWrite, KeepsTheFilePermissionsAndLeavesNoTemporaryFile) {
    writeText(file, "[A]\n");
    ::chmod(file.c_str(), 0640);
    EXPECT_EQ(write("MYOB", kMyobSection), 1);
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Masking with 07777 leaves only the permission bits, which must still be 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only oadrd.ini remains: no temporary file, and no windows folder for a write by full path.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ProfileWrite, ABareNameIsWrittenIntoTheWindowsFolderWhichIsCreated) {
    // openrda.ini has no folder, so it goes into dir/windows, which the fixture named but never
    // made.
    EXPECT_EQ(profile::WritePrivateProfileSection("Common", "SchemaPath=/opt/schema\0\0"sv, "openrda.ini"), 1);
    EXPECT_EQ(testenv::fileText(dir / "windows" / "openrda.ini"), "[Common]\nSchemaPath=/opt/schema\n");
}

TEST_F(ProfileWrite, ConcurrentWritersLoseNoSection) {
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            const std::string section = "S" + std::to_string(w);
            for (int r = 0; r < kRounds; ++r) {
                // One NUL and then the end of the text end the list.
                const std::string entries = "Round=" + std::to_string(r) + std::string(1, '\0');
                EXPECT_EQ(write(section, entries), 1);
            }
        });
    }
    for (auto& t : writers) t.join();
    for (int w = 0; w < kWriters; ++w) {
        std::string value;
        profile::GetPrivateProfileString("S" + std::to_string(w), "Round", "", value, 255, file.string());
        // Each section holds its writer's last round, 24, so no writer's rewrite lost another's
        // section.
        EXPECT_EQ(value, std::to_string(kRounds - 1)) << w;
    }
}

}  // namespace
