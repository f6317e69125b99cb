// The attribute lists and the schema section, byte for byte.

#include "datasource/attribute_lists.hpp"

#include <gtest/gtest.h>

#include <string>

#include "datasource/company_file_checks.hpp"

namespace {

using namespace std::string_literals;

// Each entry ends in a NUL and the list ends with one more, so the s suffix is needed to keep the
// embedded NULs inside the expected string.
TEST(MyobAttributeList, HoldsTheNineEntriesWithTheTrimmedPathAndEndsWithTwoNuls) {
    struct Case {
        std::string typed;
        std::string dataFile;
    } cases[] = {
        {"/data/Harbourline.dat", "/data/Harbourline.dat"},
        {"  /data/Harbourline.dat  ", "/data/Harbourline.dat"},
        {"/data/two words/Clearwater Pty.prm", "/data/two words/Clearwater Pty.prm"},
        {"\t/data/tab.dat", "\t/data/tab.dat"},  // only blanks are trimmed
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string expected = "DSN=MYOB\0DATABASE=MYOB\0DATAFILE="s + c.dataFile +
                                     "\0DESCRIBEPARAM=n\0DESCRIPTION=Varnholt Tessalink\0"
                                     "PASSWORD=\0REGNUMBER=\0UNLOCKKEY=\0USERNAME=\0\0"s;
        EXPECT_EQ(datasource::MyobAttributeList(c.typed), expected) << "[" << c.typed << "]";
    }
}

TEST(AOAttributeList, HoldsThreeEntriesWithTheUntrimmedPathInTheOptions) {
    // Unlike the first list, this path goes into the options exactly as typed, spaces and letter
    // case included.
    for (const std::string path : {"/data/Clients.dbc", " /data/Clients.DBC ", ""}) {
        const std::string expected = "DSN=MYOB\0DESCRIPTION= Tessaline\0UID=;SourceDB="s + path +
                                     ";SourceType=DBC;Exclusive=No;BackgroundFetch=Yes;Collate=Machine;"
                                     "Null=Yes;Deleted=Yes;\0\0"s;
        EXPECT_EQ(datasource::AOAttributeList(path), expected) << "[" << path << "]";
    }
}

TEST(SchemaSectionEntries, AreTheFourLinesOfTheMyobSection) {
    // The expected four entries are NUL-separated and end with a second NUL, all compared as one
    // std::string.
    EXPECT_EQ(std::string(datasource::SchemaSectionEntries()),
              "TYPE=MYOB\0CONNECT_STRING=\0SCHEMA_PATH=\0REMARKS=\0\0"s);
}

// The suffix must be .dbc at the very end, in any letter case; a trailing space or an extra letter
// defeats it, and dbc without its dot does not count.
TEST(IsAOCompanyFile, IsADotDbcEndingInAnyLetterCase) {
    struct Case {
        const char* path;
        bool ao;
    } cases[] = {
        {"/data/Clients.dbc", true},
        {"/data/Clients.DBC", true},
        {"/data/Clients.Dbc", true},
        {"Clients.dBC", true},
        {".dbc", true},
        {"/data/Harbour.dat", false},
        {"/data/Harbour.prm", false},
        {"/data/Harbour.pls", false},
        {"/data/Clients.dbc ", false},
        {"/data/Clients.dbcx", false},
        {"dbc", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(datasource::IsAOCompanyFile(c.path), c.ao) << "[" << c.path << "]";
}

}  // namespace
