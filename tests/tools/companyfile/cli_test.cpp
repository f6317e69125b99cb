// The companyfile command line.

#include "sqlite_reader.hpp"
#include "test_env.hpp"

#include <gtest/gtest.h>

namespace {

using namespace companyfile_test;
namespace fs = std::filesystem;

// Path of the companyfile binary in the build's binary folder; testenv::run starts it without a
// shell, so arguments holding an apostrophe or an accent reach it unchanged.
std::string tool() { return testenv::binary("companyfile").string(); }

TEST(CompanyFileCommand, MakesBothKindsOfFile)
{
    testenv::TempDir dir;
    // The company name holds an apostrophe and a non-ASCII letter; the success message must quote
    // it exactly, and the file must store it with the country.
    const auto myob = testenv::run({tool(), "myob", (dir / "c.dat").string(), "--cards", "20", "--seed", "5",
                                    "--company", "Tui's Café", "--country", "NZ"});
    ASSERT_EQ(myob.exitCode, 0) << myob.output;
    EXPECT_EQ(myob.output, "companyfile: made " + (dir / "c.dat").string() +
                               ", a MYOB company file of \"Tui's Café\" (NZ) with 20 cards\n");
    EXPECT_EQ(single(dir / "c.dat", "SELECT COUNT(*) FROM Cards"), "20");
    EXPECT_EQ(single(dir / "c.dat", "SELECT CompanyName || '/' || DataFileCountry FROM DataFileInformation"), "Tui's Café/NZ");

    // With --cp1252-names card 15 of 15 holds the same bytes generate_test expects from
    // windows1252Names, compared through hex() since they are not UTF-8.
    const auto codePage = testenv::run({tool(), "myob", (dir / "cp.dat").string(), "--cards", "15", "--cp1252-names"});
    ASSERT_EQ(codePage.exitCode, 0) << codePage.output;
    EXPECT_EQ(single(dir / "cp.dat", "SELECT hex(LastName) FROM Cards WHERE CardRecordID = 15"),
              "436166E9204DFC6C6C657220962042697374726F");

    // The ao subcommand takes --clients, not --cards, and prints its own kind of message.
    const auto ao = testenv::run({tool(), "ao", (dir / "c.dbc").string(), "--clients", "7"});
    ASSERT_EQ(ao.exitCode, 0) << ao.output;
    EXPECT_EQ(ao.output,
              "companyfile: made " + (dir / "c.dbc").string() + ", an Accountants Office client database with 7 clients\n");
    EXPECT_EQ(single(dir / "c.dbc", "SELECT COUNT(*) FROM clients"), "7");
}

// A second run onto an existing file exits 1, mentions --force and keeps the first file's 2 cards;
// only with --force does it hold 3.
TEST(CompanyFileCommand, ExistingOutputNeedsForce)
{
    testenv::TempDir dir;
    const std::string out = (dir / "c.dat").string();
    ASSERT_EQ(testenv::run({tool(), "myob", out, "--cards", "2"}).exitCode, 0);
    const auto refused = testenv::run({tool(), "myob", out, "--cards", "3"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(single(dir / "c.dat", "SELECT COUNT(*) FROM Cards"), "2");
    ASSERT_EQ(testenv::run({tool(), "myob", out, "--cards", "3", "--force"}).exitCode, 0);
    EXPECT_EQ(single(dir / "c.dat", "SELECT COUNT(*) FROM Cards"), "3");
}

// Each argument list is malformed: no subcommand, an unknown kind, a count that is no number or
// negative, an option ao does not take, or --seed with no value; each must exit 2 and print usage
// text.
TEST(CompanyFileCommand, BadArgumentsShowUsage)
{
    testenv::TempDir dir;
    const std::string out = (dir / "x").string();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {tool()},
             {tool(), "dbf", out},
             {tool(), "myob", out, "--cards", "many"},
             {tool(), "myob", out, "--cards", "-1"},
             {tool(), "ao", out, "--cards", "3"},
             {tool(), "ao", out, "--cp1252-names"},
             {tool(), "myob", out, "--seed"}}) {
        const auto result = testenv::run(args);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find("usage:"), std::string::npos) << result.output;
    }
    // No rejected run may create the output path.
    EXPECT_FALSE(fs::exists(out));
}

} // namespace
