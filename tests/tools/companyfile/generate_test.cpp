/*
 * Calls generateMyob and generateAo directly, then reads each written file back through the SQLite
 * helpers of sqlite_reader.hpp to check column layouts against the schema tables, row counts, the
 * fixed cards, the cases a transfer must meet, Windows-1252 names, sameness per seed and the
 * refusals. Each test writes into its own TempDir, so names never collide between tests and every
 * file goes when the folder does. myobFile builds a company file from a card count and a seed
 * alone. everyRow joins whole tables in rowid order, so two files can be compared row by row.
 */
#include "companyfile/generate.hpp"
#include "companyfile/schema.hpp"
#include "sqlite_reader.hpp"
#include "test_env.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace {

using namespace companyfile;
using namespace companyfile_test;
namespace fs = std::filesystem;

// Reads in binary mode, so no newline translation happens and two files compare byte for byte.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each table's rows are appended in turn, every column, ordered by rowid so the order rows were
// inserted in decides the comparison; the table name is double-quoted as an identifier.
Rows everyRow(const fs::path& file, const std::vector<std::string>& tables)
{
    Rows all;
    for (const auto& table : tables) {
        const Rows rows = readRows(file, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

// Every other option keeps its MyobOptions default, overwrite included, so `name` must not exist
// yet within `dir`; the path is returned so a test can query it at once.
fs::path myobFile(const testenv::TempDir& dir, const std::string& name, std::uint32_t cards, std::uint64_t seed)
{
    MyobOptions options;
    options.cards = cards;
    options.seed = seed;
    generateMyob(dir / name, options);
    return dir / name;
}

TEST(CompanyFile, HasTheColumnsOfTheThreeTablesInOrder)
{
    testenv::TempDir dir;
    const fs::path file = myobFile(dir, "c.dat", 5, 1);
    for (const Table* table : {&cardsTable(), &addressTable(), &dataFileInformationTable()}) {
        std::vector<std::string> expected;
        for (const Column& column : table->columns)
            expected.emplace_back(column.name);
        EXPECT_EQ(columnNames(file, std::string(table->name)), expected) << table->name;
    }
    EXPECT_EQ(cardsTable().columns.size(), 19u);
    EXPECT_EQ(addressTable().columns.size(), 21u);
    EXPECT_EQ(dataFileInformationTable().columns.size(), 24u);
    EXPECT_EQ(columnNames(file, "Cards").front(), "CardRecordID");
    EXPECT_EQ(columnNames(file, "DataFileInformation").back(), "ChangeControl");
}

// The company name holds an apostrophe, an ampersand and double quotes, and must come back
// exactly; the last check finds no Address row pointing at a card that does not exist.
TEST(CompanyFile, HoldsTheAskedCardsAndOneInformationRow)
{
    testenv::TempDir dir;
    MyobOptions options;
    options.cards = 300;
    options.companyName = "O'Reilly & \"Sons\"";
    options.country = "NZ";
    generateMyob(dir / "c.dat", options);
    const fs::path file = dir / "c.dat";

    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM Cards"), "300");
    EXPECT_EQ(single(file, "SELECT COUNT(DISTINCT CardRecordID) FROM Cards"), "300");
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM DataFileInformation"), "1");
    EXPECT_EQ(single(file, "SELECT CompanyName FROM DataFileInformation"), "O'Reilly & \"Sons\"");
    EXPECT_EQ(single(file, "SELECT DataFileCountry FROM DataFileInformation"), "NZ");
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM Address WHERE CardRecordID NOT IN (SELECT CardRecordID FROM Cards)"), "0");
}

// At 400 cards and seed 3 each condition must match at least one card: all four card types,
// individuals and companies, inactive ones, last names with an apostrophe, a double quote, a
// comma, or a non-ASCII letter (its length in characters differs from its length in bytes), and
// notes both NULL and empty.
TEST(CompanyFile, CoversTheCasesTheTransferMustHandle)
{
    testenv::TempDir dir;
    const fs::path file = myobFile(dir, "c.dat", 400, 3);
    EXPECT_EQ(single(file, "SELECT group_concat(t) FROM (SELECT DISTINCT CardTypeID t FROM Cards ORDER BY t)"), "C,E,P,S");
    for (const char* condition :
         {"IsIndividual = 'Y'", "IsIndividual = 'N'", "IsInactive = 'Y'", "IsInactive = 'N'", "LastName LIKE '%''%'",
          "LastName LIKE '%\"%'", "LastName LIKE '%,%'", "length(LastName) <> length(CAST(LastName AS BLOB))",
          "Notes IS NULL", "Notes = ''", "CustomField1 <> ''"})
        EXPECT_NE(single(file, std::string("SELECT COUNT(*) FROM Cards WHERE ") + condition), "0") << condition;
    // Address rows likewise: location 1 and higher ones, optional fields filled, a CR LF inside a
    // street, and the country New Zealand.
    for (const char* condition : {"Location = 1", "Location > 1", "Phone2 <> ''", "Fax <> ''", "ContactName <> ''",
                                  "Street LIKE '%' || char(13, 10) || '%'", "Country = 'New Zealand'"})
        EXPECT_NE(single(file, std::string("SELECT COUNT(*) FROM Address WHERE ") + condition), "0") << condition;
    // A card without any address, and one whose only address is not at location 1.
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM Address WHERE CardRecordID = 8"), "0");
    // Card 5 has one address, at location 2 only.
    EXPECT_EQ(single(file, "SELECT group_concat(Location) FROM Address WHERE CardRecordID = 5"), "2");
    // Location 1 after another location of the same card.
    EXPECT_EQ(single(file, "SELECT group_concat(Location) FROM (SELECT Location FROM Address WHERE CardRecordID = 6 ORDER BY AddressID)"),
              "2,1,3");

    // Card 7's note is kLongNoteLength characters, over 40,000, with an apostrophe within its last
    // 40.
    const std::string memo = single(file, "SELECT Notes FROM Cards WHERE CardRecordID = 7");
    EXPECT_EQ(memo.size(), kLongNoteLength);
    EXPECT_GT(memo.size(), 40'000u);
    EXPECT_NE(memo.find('\'', memo.size() - 40), std::string::npos);
}

// Real company files hold texts longer than 50 characters in every field a transfer stages:
// the fixed cards have them, and so do random cards.
TEST(CompanyFile, TextsAreAsLongAsRealCompanyFilesHoldThem)
{
    // Card kLongTextsCard (13) holds kLongStreet, whose 59 characters are pinned, and each listed
    // column passes 50 characters.
    testenv::TempDir dir;
    const fs::path file = myobFile(dir, "c.dat", 400, 3);
    const std::string card = std::to_string(kLongTextsCard);
    EXPECT_EQ(single(file, "SELECT Street FROM Address WHERE CardRecordID = " + card), kLongStreet);
    EXPECT_EQ(std::string(kLongStreet).size(), 59u);
    for (const char* column : {"Street", "Email", "WWW", "ContactName", "Salutation", "Phone1"})
        EXPECT_GT(std::stoi(single(file, std::string("SELECT length(") + column + ") FROM Address WHERE CardRecordID = " + card)), 50)
            << column;
    EXPECT_GT(std::stoi(single(file, "SELECT length(LastName) FROM Cards WHERE CardRecordID = " + card)), 50);
    // The three custom fields joined with ", " pass 50 characters, as the header says of joined
    // fields.
    EXPECT_GT(std::stoi(single(file, "SELECT length(CustomField1 || ', ' || CustomField2 || ', ' || CustomField3) FROM Cards"
                                     " WHERE CardRecordID = " + card)),
              50);
    // kMultiLineStreetCard (14) keeps its three street lines in Street, separated by CR LF, and
    // the third line alone in StreetLine3.
    EXPECT_EQ(single(file, "SELECT Street FROM Address WHERE CardRecordID = " + std::to_string(kMultiLineStreetCard)),
              "Unit 4B, Level 2\r\nThe Rialto South Tower\r\n525 Collins Street");
    EXPECT_EQ(single(file, "SELECT StreetLine3 FROM Address WHERE CardRecordID = " + std::to_string(kMultiLineStreetCard)),
              "525 Collins Street");

    // Random cards beyond the fixed ones: long e-mail and web addresses, office streets, all
    // three custom fields.
    for (const char* condition :
         {"length(Email) > 50", "length(WWW) > 40", "Street LIKE 'Level %, Suite %, %'", "Email LIKE '%.%@%'"})
        EXPECT_NE(single(file, std::string("SELECT COUNT(*) FROM Address WHERE CardRecordID > 15 AND ") + condition), "0")
            << condition;
    // CardRecordID > 15 leaves out the fixed cards, the highest being kCodePageCard (15), so these
    // matches come from random cards alone.
    EXPECT_NE(single(file, "SELECT COUNT(*) FROM Cards WHERE CardRecordID > 15 AND CustomField1 <> '' AND CustomField2 <> ''"
                           " AND CustomField3 <> ''"),
              "0");
}

// Two files with the same count and seed, with and without windows1252Names; the code-page name is
// compared through hex() because its Windows-1252 bytes are not UTF-8 text.
TEST(CompanyFile, NamesInWindows1252OnlyWhenAskedAndOnlyWhereTheCodePageHasTheLetters)
{
    testenv::TempDir dir;
    const fs::path utf8 = myobFile(dir, "utf8.dat", 20, 3);
    MyobOptions options;
    options.cards = 20;
    options.seed = 3;
    options.windows1252Names = true;
    generateMyob(dir / "cp1252.dat", options);
    const fs::path cp1252 = dir / "cp1252.dat";

    const std::string codePageCard = " WHERE CardRecordID = " + std::to_string(kCodePageCard);
    EXPECT_EQ(single(utf8, "SELECT LastName FROM Cards" + codePageCard), kCodePageName);
    // "Caf\xE9 M\xFCller \x96 Bistro"
    EXPECT_EQ(single(cp1252, "SELECT hex(LastName) FROM Cards" + codePageCard), "436166E9204DFC6C6C657220962042697374726F");
    // Name is converted as well as LastName.
    EXPECT_EQ(single(cp1252, "SELECT hex(Name) FROM Cards" + codePageCard), "436166E9204DFC6C6C657220962042697374726F");
    // Siobhán O'Hara (card 1), and her salutation, which is no name.
    EXPECT_EQ(single(cp1252, "SELECT hex(FirstName) FROM Cards WHERE CardRecordID = 1"), "53696F6268E16E");
    // The salutation holds the first name but stays UTF-8, as only name fields are converted.
    EXPECT_EQ(single(cp1252, "SELECT Salutation FROM Address WHERE CardRecordID = 1 AND Location = 1"), "Dear Siobhán");
    // Letters Windows-1252 does not have stay UTF-8 (card 10).
    EXPECT_EQ(single(cp1252, "SELECT LastName FROM Cards WHERE CardRecordID = 10"), "山田");
    // Everything else is the same file.
    EXPECT_EQ(everyRow(utf8, {"Address"}).size(), everyRow(cp1252, {"Address"}).size());
    // GLOB '*[^ -~]*' matches a name with any character outside space to tilde, so NOT GLOB keeps
    // the all-ASCII last names, which must be the same in both files.
    EXPECT_EQ(single(utf8, "SELECT group_concat(LastName) FROM Cards WHERE LastName NOT GLOB '*[^ -~]*'"),
              single(cp1252, "SELECT group_concat(LastName) FROM Cards WHERE LastName NOT GLOB '*[^ -~]*'"));
}

// Seed 42 twice must give the same rows and the same bytes; seed 43 must differ in at least one
// row.
TEST(CompanyFile, SameSeedGivesTheSameContentAndOtherSeedsDiffer)
{
    testenv::TempDir dir;
    const std::vector<std::string> tables{"Cards", "Address", "DataFileInformation"};
    const fs::path a = myobFile(dir, "a.dat", 500, 42);
    const fs::path b = myobFile(dir, "b.dat", 500, 42);
    const fs::path c = myobFile(dir, "c.dat", 500, 43);
    EXPECT_EQ(everyRow(a, tables), everyRow(b, tables));
    // Equal rows alone would let the files differ in what SQLite stores around them.
    EXPECT_EQ(fileBytes(a), fileBytes(b));
    EXPECT_NE(everyRow(a, tables), everyRow(c, tables));
}

// Zero cards is accepted, and the DataFileInformation row is still written.
TEST(CompanyFile, ZeroCardsStillHasTheInformationRow)
{
    testenv::TempDir dir;
    const fs::path file = myobFile(dir, "empty.dat", 0, 1);
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM Cards"), "0");
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM DataFileInformation"), "1");
}

// Without overwrite, writing onto an existing file throws GenerationError and leaves its 3 cards;
// with overwrite the file holds 4.
TEST(CompanyFile, RefusesToOverwriteUnlessAsked)
{
    testenv::TempDir dir;
    const fs::path file = myobFile(dir, "c.dat", 3, 1);
    MyobOptions options;
    options.cards = 4;
    EXPECT_THROW(generateMyob(file, options), GenerationError);
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM Cards"), "3");
    options.overwrite = true;
    generateMyob(file, options);
    EXPECT_EQ(single(file, "SELECT COUNT(*) FROM Cards"), "4");
    // One entry left shows the temporary file was renamed into place, not left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file left";
}

// A company name with a newline, kMaxRows + 1 cards and a missing parent folder each throw
// GenerationError.
TEST(CompanyFile, RefusesBadOptions)
{
    testenv::TempDir dir;
    MyobOptions badName;
    badName.companyName = "Two\nLines";
    EXPECT_THROW(generateMyob(dir / "a.dat", badName), GenerationError);
    MyobOptions tooMany;
    tooMany.cards = kMaxRows + 1;
    EXPECT_THROW(generateMyob(dir / "b.dat", tooMany), GenerationError);
    EXPECT_THROW(generateMyob(dir / "no-such-folder" / "c.dat", MyobOptions{}), GenerationError);
    // No failed run leaves a partial or temporary file behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// 108 columns, none with an upper-case letter, with spot checks at both ends and at indices 24 and
// 64, the latter "group", which only works quoted.
TEST(ClientDatabase, HasTheHundredAndEightLowerCaseColumns)
{
    testenv::TempDir dir;
    AoOptions options;
    options.clients = 50;
    generateAo(dir / "c.dbc", options);
    const auto names = columnNames(dir / "c.dbc", "clients");
    ASSERT_EQ(names.size(), 108u);
    EXPECT_EQ(names.front(), "clientcode");
    EXPECT_EQ(names[24], "balmonth");
    EXPECT_EQ(names[64], "group");
    EXPECT_EQ(names.back(), "agentcd");
    for (const auto& name : names)
        EXPECT_EQ(name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;

    EXPECT_EQ(single(dir / "c.dbc", "SELECT COUNT(*) FROM clients"), "50");
    // Client codes are unique even ignoring case.
    EXPECT_EQ(single(dir / "c.dbc", "SELECT COUNT(DISTINCT lower(clientcode)) FROM clients"), "50");
    // Status flags left Null, as client databases hold them: client 5's Non_client, and the
    // Tax_client of client 6, who is no prospect.
    EXPECT_EQ(single(dir / "c.dbc", "SELECT group_concat(id_client || ':' || ifnull(non_client, 'null') || ','"
                                    " || ifnull(tax_client, 'null')) FROM clients WHERE non_client IS NULL OR tax_client IS NULL"),
              "5:null,1,6:0,null");
    // Client 1's surname holds an apostrophe.
    EXPECT_EQ(single(dir / "c.dbc", "SELECT surname FROM clients WHERE id_client = 1"), "O'Sullivan");
    // Both individuals ('I') and other business structures occur.
    EXPECT_NE(single(dir / "c.dbc", "SELECT COUNT(*) FROM clients WHERE busstruct = 'I'"), "0");
    EXPECT_NE(single(dir / "c.dbc", "SELECT COUNT(*) FROM clients WHERE busstruct <> 'I'"), "0");
}

// As for company files: seed 9 twice gives the same rows, seed 10 differs; bytes are not compared
// here.
TEST(ClientDatabase, SameSeedGivesTheSameContent)
{
    testenv::TempDir dir;
    AoOptions options;
    options.clients = 200;
    options.seed = 9;
    generateAo(dir / "a.dbc", options);
    generateAo(dir / "b.dbc", options);
    options.seed = 10;
    generateAo(dir / "c.dbc", options);
    EXPECT_EQ(everyRow(dir / "a.dbc", {"clients"}), everyRow(dir / "b.dbc", {"clients"}));
    EXPECT_NE(everyRow(dir / "a.dbc", {"clients"}), everyRow(dir / "c.dbc", {"clients"}));
}

} // namespace
