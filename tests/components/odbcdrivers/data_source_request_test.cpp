#include "odbcdrivers/attribute_list.hpp"
#include "odbcdrivers/config_error.hpp"
#include "odbcdrivers/data_source_request.hpp"

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <filesystem>

namespace odbcdrivers {
namespace {

// Nine entries, with the company file in DATAFILE and the credential keys present but empty.
std::vector<std::string> myobList(const std::string& dataFile)
{
    return {"DSN=MYOB", "DATABASE=MYOB", "DATAFILE=" + dataFile, "DESCRIBEPARAM=n", "DESCRIPTION=Varnholt Tessalink",
            "PASSWORD=", "REGNUMBER=", "UNLOCKKEY=", "USERNAME="};
}

// The path sits after "SourceDB=" inside the third entry, followed by more options. The
// description's leading blank is expected to be trimmed, as the FoxPro test reads back
// "Tessaline".
std::vector<std::string> foxProList(const std::string& sourceDb)
{
    return {"DSN=MYOB", "DESCRIPTION= Tessaline",
            "UID=;SourceDB=" + sourceDb +
                ";SourceType=DBC;Exclusive=No;BackgroundFetch=Yes;Collate=Machine;Null=Yes;Deleted=Yes;"};
}

// The joined std::string keeps the embedded NULs, and c_str() passes the reader those same bytes.
DataSourceRequest read(StandInDriver driver, const std::vector<std::string>& entries, Purpose purpose = Purpose::Add)
{
    const std::string list = joinAttributeList(entries);
    return readDataSourceRequest(driver, list.c_str(), purpose);
}

TEST(AttributeList, SplitsNulSeparatedEntriesUpToTheDoubleNul)
{
    // The length is given so the literal's embedded NULs are kept. Splitting stops at the first
    // empty entry, so "ignored" is never returned, and "C=x;y" stays whole.
    const std::string list("A=1\0B=\0C=x;y\0\0ignored\0\0", 24);
    EXPECT_EQ(splitAttributeList(list.c_str()), (std::vector<std::string>{"A=1", "B=", "C=x;y"}));
    EXPECT_TRUE(splitAttributeList(nullptr).empty());
    EXPECT_TRUE(splitAttributeList("\0").empty());
}

TEST(DataSourceRequest, ReadsTheProgramsMyobList)
{
    const auto request = read(StandInDriver::Myob, myobList("/data/Clearwater's Co.dat"));
    EXPECT_EQ(request.dsn, "MYOB");
    EXPECT_EQ(request.databasePath, "/data/Clearwater's Co.dat");
    EXPECT_EQ(request.description, "Varnholt Tessalink");
}

TEST(DataSourceRequest, ReadsTheProgramsFoxProListWithItsSemicolonOptions)
{
    const auto request = read(StandInDriver::FoxPro, foxProList("/ao/Clients [2004].dbc"));
    EXPECT_EQ(request.dsn, "MYOB");
    EXPECT_EQ(request.databasePath, "/ao/Clients [2004].dbc");
    EXPECT_EQ(request.description, "Tessaline");
}

TEST(DataSourceRequest, MakesARelativePathAbsolute)
{
    // "files/../company.dat" must come back as current_path()/company.dat, made absolute with ".."
    // collapsed.
    const auto request = read(StandInDriver::Myob, myobList("files/../company.dat"));
    EXPECT_EQ(request.databasePath, (std::filesystem::current_path() / "company.dat").string());
}

TEST(DataSourceRequest, KeysIgnoreLetterCase)
{
    // Lower-case keys work both as list entries and inside the semicolon options.
    const auto request = read(StandInDriver::FoxPro, {"dsn=MYOB", "sourcedb=/a.dbc;sourcetype=dbc"});
    EXPECT_EQ(request.databasePath, "/a.dbc");
}

TEST(DataSourceRequest, RemoveNeedsOnlyTheName)
{
    // With Purpose::Remove a list holding only DSN is accepted, though Add refuses the same list
    // as NoPath.
    EXPECT_EQ(read(StandInDriver::Myob, {"DSN=MYOB"}, Purpose::Remove).dsn, "MYOB");
}

TEST(DataSourceRequest, KnowsOnlyTheTwoStandInDrivers)
{
    EXPECT_EQ(standInDriver("MYOB ODBC"), StandInDriver::Myob);
    // Driver names match regardless of letter case; any other driver name throws ConfigError.
    EXPECT_EQ(standInDriver("microsoft visual foxpro driver"), StandInDriver::FoxPro);
    EXPECT_THROW(standInDriver("SQLite3"), ConfigError);
}

struct RefusedCase {
    const char* name;
    StandInDriver driver;
    std::vector<std::string> entries;
    std::uint32_t code;
    const char* messagePart;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// After joining, the NUL inside a value splits it, so the text after it becomes an entry of its
// own.
std::string withNul(const std::string& before, const std::string& after) { return before + std::string(1, '\0') + after; }

class RefusedRequest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequest, IsRefusedWithAClearMessage)
{
    const RefusedCase& c = GetParam();
    try {
        read(c.driver, c.entries);
        FAIL() << "accepted";
    } catch (const ConfigError& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
}

// One character over the limit: the leading "/" plus kMaxDatabasePathLength characters.
const std::string kLongPath = "/" + std::string(kMaxDatabasePathLength, 'x');

// Worked example: "/a.dbc;Exclusive=Yes" fails as "given twice" because foxProList's own options
// already carry Exclusive.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequest,
    testing::Values(
        RefusedCase{"MyobSemicolon", StandInDriver::Myob, myobList("/a;Database=/etc/passwd"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "\";\""},
        RefusedCase{"MyobLineFeed", StandInDriver::Myob, myobList("/a\n[Evil]\nDriver=/tmp/x.so"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "line break"},
        RefusedCase{"MyobCarriageReturn", StandInDriver::Myob, myobList("/a\rb"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "line break"},
        RefusedCase{"MyobNulInjectsKnownKey", StandInDriver::Myob, myobList(withNul("/a.dat", "DESCRIPTION=x")), ODBC_ERROR_INVALID_KEYWORD_VALUE, "given twice"},
        RefusedCase{"MyobNulInjectsPlainText", StandInDriver::Myob, myobList(withNul("/a.dat", "b.dat")), ODBC_ERROR_INVALID_KEYWORD_VALUE, "has no \"=\""},
        RefusedCase{"MyobNulInjectsUnknownKey", StandInDriver::Myob, myobList(withNul("/a.dat", "Driver=/tmp/x.so")), ODBC_ERROR_INVALID_KEYWORD_VALUE, "does not accept"},
        RefusedCase{"FoxProSemicolonUnknownKey", StandInDriver::FoxPro, foxProList("/a.dbc;Database=/etc/passwd"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "does not accept"},
        RefusedCase{"FoxProSemicolonRepeatsKey", StandInDriver::FoxPro, foxProList("/a.dbc;Exclusive=Yes"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "given twice"},
        RefusedCase{"FoxProSemicolonPlainText", StandInDriver::FoxPro, foxProList("/a;b.dbc"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "has no \"=\""},
        RefusedCase{"FoxProLineFeed", StandInDriver::FoxPro, foxProList("/a\nb.dbc"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "line break"},
        RefusedCase{"FoxProFreeTables", StandInDriver::FoxPro, {"DSN=MYOB", "SourceDB=/a;SourceType=DBF"}, ODBC_ERROR_INVALID_KEYWORD_VALUE, "SourceType"},
        RefusedCase{"LeadingBlank", StandInDriver::Myob, myobList(" /a.dat"), ODBC_ERROR_INVALID_KEYWORD_VALUE, "blank"},
        RefusedCase{"TrailingBlank", StandInDriver::FoxPro, foxProList("/a.dbc "), ODBC_ERROR_INVALID_KEYWORD_VALUE, "blank"},
        RefusedCase{"TooLong", StandInDriver::Myob, myobList(kLongPath), ODBC_ERROR_INVALID_KEYWORD_VALUE, "longer than"},
        RefusedCase{"EmptyPath", StandInDriver::Myob, myobList(""), ODBC_ERROR_INVALID_KEYWORD_VALUE, "No DATAFILE path"},
        RefusedCase{"NoPath", StandInDriver::Myob, {"DSN=MYOB"}, ODBC_ERROR_INVALID_KEYWORD_VALUE, "No company file"},
        RefusedCase{"NoDsn", StandInDriver::Myob, {"DATAFILE=/a.dat"}, ODBC_ERROR_INVALID_DSN, "No data source name"},
        RefusedCase{"InvalidDsn", StandInDriver::Myob, {"DSN=MY[OB]", "DATAFILE=/a.dat"}, ODBC_ERROR_INVALID_DSN, "not a valid data source name"},
        RefusedCase{"DescriptionLineBreak", StandInDriver::Myob, {"DSN=MYOB", "DATAFILE=/a.dat", "DESCRIPTION=a\nDatabase=/b"}, ODBC_ERROR_INVALID_KEYWORD_VALUE, "description"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace odbcdrivers
