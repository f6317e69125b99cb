/*
 * Checks how profile::GetPrivateProfileString finds a value in an INI file: sections and keys
 * match without regard to case or surrounding blanks, values lose their blanks and one pair of
 * matching quotes, and whatever is not found gives the default. Each test works in a fresh
 * temporary folder that TESSALINE_WINDIR names, so a bare file name resolves there. The returned
 * count is checked against the string, which is cut to the buffer size in characters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "profile/profile.hpp"
#include "test_env.hpp"

namespace {

// Binary mode, so CR LF endings in the text reach the file unchanged.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class ProfileRead : public ::testing::Test {
protected:
    testenv::TempDir dir;
    // A bare name such as openrda.ini resolves inside the temporary folder for the life of each
    // test.
    testenv::ScopedEnv windir{"TESSALINE_WINDIR", dir.path().string()};

    std::string read(std::string_view section, std::string_view key, std::string_view def = "NotFound",
                     std::uint32_t size = 255, std::string_view file = "openrda.ini") {
        // Starts non-empty, so every expectation also proves the call overwrote the string.
        std::string value = "stale";
        const auto count = profile::GetPrivateProfileString(section, key, def, value, size, file);
        // Holds only for ASCII values; the Müller case below counts characters, not bytes.
        EXPECT_EQ(count, static_cast<std::uint32_t>(value.size())) << "ASCII value: count equals bytes";
        return value;
    }
};

TEST_F(ProfileRead, FindsValuesAsTheDriverFileHoldsThem) {
    writeText(dir / "openrda.ini",
              "; driver settings\r\n"
              "[Other]\r\nSchemaPath=/wrong\r\n"
              "[ common ]\r\n"
              "  schemapath =  /opt/driver/schema  \r\n"
              "Quoted=\"  spaced  \"\r\n"
              "Single='x'\r\n"
              "Half=\"x\r\n"
              "Empty=\r\n"
              "NoEquals\r\n"
              "; Commented=1\r\n"
              "[Common]\r\nSchemaPath=/second-section-is-ignored\r\n");
    // For example " Common\t" and " SchemaPath " match "[ common ]" and "schemapath" after
    // trimming and case folding. Half keeps its lone quote, Empty gives "" rather than the
    // default, and comment lines and lines without '=' are never keys. A key found in the first
    // [Common] is not taken from the second.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Common", "SchemaPath", "/opt/driver/schema"},
        {"COMMON", "SCHEMAPATH", "/opt/driver/schema"},
        {" Common\t", " SchemaPath ", "/opt/driver/schema"},
        {"Common", "Quoted", "  spaced  "},
        {"Common", "Single", "x"},
        {"Common", "Half", "\"x"},
        {"Common", "Empty", ""},
        {"Common", "NoEquals", "NotFound"},
        {"Common", "; Commented", "NotFound"},
        {"Common", "Missing", "NotFound"},
        {"Missing", "SchemaPath", "NotFound"},
        {"Other", "SchemaPath", "/wrong"},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileRead, MissingFileGivesTheDefaultWithoutItsTrailingBlanks) {
    EXPECT_EQ(read("Common", "SchemaPath"), "NotFound");
    EXPECT_EQ(read("Common", "SchemaPath", "Default  "), "Default");
    EXPECT_EQ(read("Common", "SchemaPath", ""), "");
    // An empty file name is not an error; it too yields the default.
    EXPECT_EQ(read("Common", "SchemaPath", "x", 255, ""), "x");
}

TEST_F(ProfileRead, TruncatesToTheBufferCountingCharacters) {
    writeText(dir / "openrda.ini", "[Common]\nSchemaPath=/opt/schema\nName=Müller\n");
    // The size leaves room for a terminator: size 5 keeps four characters, "/opt", and sizes 1 and
    // 0 both give "".
    EXPECT_EQ(read("Common", "SchemaPath", "NotFound", 5), "/opt");
    EXPECT_EQ(read("Common", "SchemaPath", "NotFound", 1), "");
    EXPECT_EQ(read("Common", "SchemaPath", "NotFound", 0), "");
    // The default is cut by the same rule: size 4 gives "Not".
    EXPECT_EQ(read("Common", "Missing", "NotFound", 4), "Not");

    std::string value;
    // Müller is six characters but seven bytes in UTF-8, and the count is 6.
    EXPECT_EQ(profile::GetPrivateProfileString("Common", "Name", "", value, 255, "openrda.ini"), 6u);
    EXPECT_EQ(value, "Müller");
    // Size 3 keeps two characters, so the cut falls after the whole two-byte ü.
    EXPECT_EQ(profile::GetPrivateProfileString("Common", "Name", "", value, 3, "openrda.ini"), 2u);
    EXPECT_EQ(value, "Mü");
}

TEST_F(ProfileRead, BareNamesLiveInTheWindowsFolderAndPathsAreUsedAsGiven) {
    std::filesystem::create_directory(dir / "schema");
    writeText(dir / "schema" / "oadrd.ini", "[MYOB]\nTYPE=MYOB\n");
    EXPECT_EQ(read("MYOB", "TYPE", "", 255, (dir / "schema" / "oadrd.ini").string()), "MYOB");
    // Without a folder the name is looked up in the windows folder, which has no oadrd.ini.
    EXPECT_EQ(read("MYOB", "TYPE", "none", 255, "oadrd.ini"), "none");
    EXPECT_EQ(profile::resolveProfilePath("openrda.ini"), dir / "openrda.ini");
}

TEST(ProfileWindowsFolder, FollowsTheEnvironment) {
    // With TESSALINE_WINDIR unset, the folder comes from XDG_CONFIG_HOME or HOME.
    testenv::ScopedEnv noWindir("TESSALINE_WINDIR", std::nullopt);
    {
        testenv::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(profile::windowsFolder(), std::filesystem::path("/cfg/tessaline/windows"));
    }
    testenv::ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
    testenv::ScopedEnv home("HOME", "/home/someone");
    // Without XDG_CONFIG_HOME, HOME/.config takes its place.
    EXPECT_EQ(profile::windowsFolder(), std::filesystem::path("/home/someone/.config/tessaline/windows"));
    testenv::ScopedEnv windir("TESSALINE_WINDIR", "/win");
    // When set, TESSALINE_WINDIR is the folder itself, with nothing appended.
    EXPECT_EQ(profile::windowsFolder(), std::filesystem::path("/win"));
}

}  // namespace

namespace {

// A FIFO under an INI file's name is no INI file: reading gives the default and writing fails,
// at once, where a blocking open would wait for the other end for ever.
TEST_F(ProfileRead, AFifoInPlaceOfTheFileIsNeverWaitedOn) {
    ASSERT_EQ(::mkfifo((dir / "openrda.ini").c_str(), 0600), 0);
    ::alarm(30);  // a wait ends the test process instead of hanging it
    EXPECT_EQ(read("Common", "SchemaPath"), "NotFound");
    // Writing returns 0 rather than putting a file in the FIFO's place.
    EXPECT_EQ(profile::WritePrivateProfileSection("Common", "SchemaPath=/x", "openrda.ini"), 0);
    ::alarm(0);
    // The FIFO is still there.
    EXPECT_FALSE(std::filesystem::is_regular_file(dir / "openrda.ini"));
}

}  // namespace
