// The collection frame on the company-file collections: the query texts, row loading,
// keys, Item, enumeration, Add and Remove, and how labels pile up.

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "com/create.hpp"
#include "recordlib_test_support.hpp"
#include "vb_error_matchers.hpp"

namespace {

using recordlibtest::create;
using testenv::expectVbError;

// Column order matters: card() writes by index, so 0 is CardRecordID, 2 CardTypeID, 4 LastName, 8
// CurrencyID and 12 to 14 the three CustomList IDs.
const std::vector<std::string> kCardColumns = {
    "CardRecordID", "CardIdentification", "CardTypeID", "Name", "LastName", "FirstName", "IsIndividual",
    "IsInactive", "CurrencyID", "Notes", "Identifiers", "IdentifierID", "CustomList1ID", "CustomList2ID",
    "CustomList3ID", "CustomField1", "CustomField2", "CustomField3", "ChangeControl"};

// Builds one Cards row that lines up with kCardColumns. Every other column holds the text "x", and
// the three CustomList IDs are Null so each load meets Null numeric columns. For example, card(1,
// vb::Null, "abc") gives a Null last name and a currency text that the record's setter refuses.
std::vector<vb::Variant> card(int id, vb::Variant lastName, vb::Variant currency = 0) {
    std::vector<vb::Variant> row(kCardColumns.size(), vb::Variant("x"));
    row[0] = id;
    row[2] = "C";
    row[4] = std::move(lastName);
    row[8] = std::move(currency);
    row[12] = row[13] = row[14] = vb::Null;
    return row;
}

// The trailing space is part of the text sent when neither filter nor sort order is set. The fake
// matches query texts exactly, so it must stay.
const char* kAllCards = "SELECT * FROM Cards ";

// script3 scripts three rows with keys 3, 1 and 2, out of key order, so tests can tell query order
// from key order. The row keyed 1 has a Null last name and the currency "abc".
class CardsCollection : public recordlibtest::ScriptedTest {
protected:
    void script3() {
        script().results[kAllCards] = {kCardColumns, {card(3, "O'Hara"), card(1, vb::Null, "abc"), card(2, "Smith")}};
    }
};

struct QueryCase {
    const char* name;
    std::string filter, sort, query;
};

std::ostream& operator<<(std::ostream& os, const QueryCase& c) { return os << c.name; }

class CardsQueries : public CardsCollection, public ::testing::WithParamInterface<QueryCase> {};

// Only c.query is scripted, and the fake raises on any other text, so a text that differs by a
// single space fails Refresh. The filter getter must also return exactly what was set.
TEST_P(CardsQueries, AppendFilterAndSortOrderAsGiven) {
    const QueryCase& c = GetParam();
    script().results[c.query] = {kCardColumns, {}};
    auto cards = create<clsCardsColl>();
    cards->let_RefreshFilter(c.filter);
    cards->let_SortOrder(c.sort);
    EXPECT_EQ(cards->get_RefreshFilter(), c.filter);
    cards->Refresh();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], c.query);
}

// SortOrderOnly shows that an empty filter still leaves its space, which gives two spaces before
// ORDER BY.
INSTANTIATE_TEST_SUITE_P(
    Texts, CardsQueries,
    ::testing::Values(QueryCase{"Neither", "", "", "SELECT * FROM Cards "},
                      QueryCase{"FilterAndSortOrder", "CardTypeID = 'C'", "LastName",
                                "SELECT * FROM Cards WHERE CardTypeID = 'C' ORDER BY LastName"},
                      QueryCase{"SortOrderOnly", "", "LastName", "SELECT * FROM Cards  ORDER BY LastName"},
                      QueryCase{"FilterOnly", "CardRecordID = 7", "", "SELECT * FROM Cards WHERE CardRecordID = 7"}),
    recordlibtest::caseName);

TEST_F(CardsCollection, HoldsEveryRowInQueryOrderWithNullAsEmptyText) {
    script3();
    auto cards = create<clsCardsColl>();
    cards->Refresh();
    ASSERT_EQ(cards->get_Count(), 3);
    auto first = cards->get_Item(1);
    EXPECT_EQ(first->get_CardRecordID(), vb::Variant(3));
    EXPECT_EQ(first->get_LastName(), vb::Variant("O'Hara"));
    EXPECT_EQ(first->get_CustomList1ID(), vb::Variant(""));  // a Null numeric column
    EXPECT_FALSE(first->get_mbLoading());
    auto second = cards->get_Item(2);
    EXPECT_EQ(second->get_LastName(), vb::Variant(""));       // a Null text column
    EXPECT_TRUE(second->get_CurrencyID().isEmpty());           // refused by its setter, row still held
    EXPECT_EQ(second->get_CardTypeID(), vb::Variant("C"));

    // Enumeration yields Variants holding the record objects, and CardRecordID is read by name
    // through late binding.
    std::vector<vb::Variant> ids;
    for (const vb::Variant& item : com::enumerate(cards.get())) ids.push_back(com::get(item.object(), "CardRecordID"));
    EXPECT_EQ(ids, (std::vector<vb::Variant>{3, 1, 2}));
    // One close for one Refresh: the collection closes the recordset it opened once its rows are
    // loaded.
    EXPECT_EQ(script().recordsetsClosed, 1);
    // The default member is Item.
    EXPECT_EQ(com::get(com::getDefault(cards.get(), {3}).object(), "LastName"), vb::Variant("Smith"));
}

// Items are numbered from 1 to Count, so with three rows both 0 and 4 raise error 9. The
// collection's own source text gets " (clsCardsColl.Item)" appended.
TEST_F(CardsCollection, ItemOutsideTheHeldRangeCarriesTheItemLabel) {
    script3();
    auto cards = create<clsCardsColl>();
    cards->Refresh();
    expectVbError(9, [&] { cards->get_Item(0); }, "Tessadeck (clsCardsColl.Item)");
    expectVbError(9, [&] { cards->get_Item(4); }, "Tessadeck (clsCardsColl.Item)");
}

// The second Refresh finds no rows and drops the three it held. It still closes its recordset, so
// the close count reaches 2.
TEST_F(CardsCollection, NoRowsEmptiesTheCollection) {
    script3();
    auto cards = create<clsCardsColl>();
    cards->Refresh();
    cards->let_RefreshFilter("1 = 0");
    script().results["SELECT * FROM Cards WHERE 1 = 0"] = {kCardColumns, {}};
    cards->Refresh();
    EXPECT_EQ(cards->get_Count(), 0);
    EXPECT_EQ(script().recordsetsClosed, 2);
}

// Rows are keyed by CardRecordID. The third row repeats key 1 and raises 457, so rows 1 and 2 stay
// held and row 4 is never read.
TEST_F(CardsCollection, ARepeatedKeyEndsRefreshKeepingTheRowsBefore) {
    script().results[kAllCards] = {kCardColumns, {card(1, "A"), card(2, "B"), card(1, "C"), card(4, "D")}};
    auto cards = create<clsCardsColl>();
    expectVbError(457, [&] { cards->Refresh(); }, "Tessadeck (clsCardsColl.Refresh)");
    EXPECT_EQ(cards->get_Count(), 2);
}

// A failed query clears the rows held before. The error keeps its number, its "ODBC" source and
// its description, with the Refresh label added.
TEST_F(CardsCollection, AFilterTheSourceRefusesEndsRefreshEmpty) {
    script3();
    auto cards = create<clsCardsColl>();
    cards->Refresh();
    cards->let_RefreshFilter("nonsense (");
    script().failures.emplace("SELECT * FROM Cards WHERE nonsense (", vb::Error(3146, "ODBC", "syntax error"));
    expectVbError(3146, [&] { cards->Refresh(); }, "ODBC (clsCardsColl.Refresh)", "syntax error");
    EXPECT_EQ(cards->get_Count(), 0);
}

// A filter that is empty or only spaces returns False before any statement is sent, so no
// unfiltered DELETE can run.
TEST_F(CardsCollection, RemoveWithABlankFilterDoesNothing) {
    auto cards = create<clsCardsColl>();
    EXPECT_FALSE(cards->Remove(""));
    EXPECT_FALSE(cards->Remove("   "));
    EXPECT_TRUE(sent().empty());
}

// The filter is placed verbatim after "WHERE ", so its own leading space gives two spaces. Remove
// then refreshes with the collection's current (empty) filter, which reloads the three scripted
// rows.
TEST_F(CardsCollection, RemoveDeletesThenRefreshes) {
    script3();
    auto cards = create<clsCardsColl>();
    EXPECT_TRUE(cards->Remove(" CardRecordID = 5"));
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[0], "DELETE FROM Cards WHERE  CardRecordID = 5");
    EXPECT_EQ(sent()[1], kAllCards);
    EXPECT_EQ(cards->get_Count(), 3);
}

// The first case fails inside the refresh that follows the delete: the Refresh label is added
// first and the Delete label after it. The second case fails the DELETE itself, so only the Delete
// label appears and no refresh is attempted.
TEST_F(CardsCollection, LabelsPileUpInnermostFirst) {
    auto cards = create<clsCardsColl>();
    script().failures.emplace(kAllCards, vb::Error(3146, "ODBC", "lost"));
    expectVbError(3146, [&] { cards->Remove("CardRecordID = 5"); }, "ODBC (clsCardsColl.Refresh) (clsCards.Delete)", "lost");

    script().failures.emplace("DELETE FROM Cards WHERE x", vb::Error(3146, "ODBC", "refused"));
    const size_t before = sent().size();
    expectVbError(3146, [&] { cards->Remove("x"); }, "ODBC (clsCards.Delete)");
    EXPECT_EQ(sent().size(), before + 1);  // no refresh after a refused delete
}

// Empty properties such as FirstName are left out of the column list, and the quote in a text is
// doubled. The collection holds the very object passed in, not a copy.
TEST_F(CardsCollection, AddInsertsTheNonEmptyValuesAndHoldsTheCallersRecord) {
    auto cards = create<clsCardsColl>();
    auto newCard = create<clsCards>();
    newCard->let_CardRecordID(12);
    newCard->let_CardTypeID("C");
    newCard->let_LastName("O'Hara");
    newCard->let_FirstName("");
    EXPECT_TRUE(cards->Add(newCard));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], "INSERT INTO Cards (CardRecordID, CardTypeID, LastName) VALUES(12, 'C', 'O''Hara')");
    ASSERT_EQ(cards->get_Count(), 1);
    EXPECT_EQ(cards->get_Item(1), newCard);

    // The row is written, but a key already held is refused.
    expectVbError(457, [&] { cards->Add(newCard); }, "Tessadeck (clsCardsColl.Add)");
    // The INSERT for the repeated key is still sent before the key check refuses it. The count
    // stays 1.
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(cards->get_Count(), 1);

    // Numeric texts go in as the numbers they spell (2^53 + 1 would become ...992 in a double).
    auto big = create<clsCards>();
    // A numeric text is written as it is spelled once its spaces are trimmed. " 1.50 " goes in as
    // 1.50 with its trailing zero, and the large key keeps its last digit.
    big->let_CardRecordID("9007199254740993");
    big->let_CurrencyID(" 1.50 ");
    EXPECT_TRUE(cards->Add(big));
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent()[2], "INSERT INTO Cards (CardRecordID, CurrencyID) VALUES(9007199254740993, 1.50)");
}

// openNow counts the connections the fake holds open. Each collection opens one on creation and
// closes it on release, and the remaining one still works.
TEST_F(CardsCollection, EachCollectionHasItsOwnConnection) {
    auto a = create<clsCardsColl>();
    auto b = create<clsCardsColl>();
    EXPECT_EQ(script().openNow, 2);
    a.reset();
    EXPECT_EQ(script().openNow, 1);
    script3();
    b->Refresh();
    EXPECT_EQ(b->get_Count(), 3);
}

// onClose runs while the connection is closing. AddRef followed by Release returns the count at
// that moment, so 1 means the collection had already released every card it held.
TEST_F(CardsCollection, ReleaseLetsGoOfItsCardsBeforeClosingItsConnection) {
    script3();
    auto cards = create<clsCardsColl>();
    cards->Refresh();
    com::ComPtr<_clsCards> card = cards->get_Item(1);
    uint32_t referencesAtClose = 0;
    script().onClose = [&] {
        card->AddRef();
        referencesAtClose = card->Release();
    };
    cards.reset();
    EXPECT_EQ(referencesAtClose, 1u) << "only ours: the collection let go of its cards first";
}

// Creation fails with the connection's Class_Initialize label, not a collection label, because the
// open happens while the connection initializes.
TEST_F(CardsCollection, CreationFailsWithTheConnectionsError) {
    script().openFailure = vb::Error(3151, "ODBC", "no data source");
    expectVbError(3151, [] { create<clsCardsColl>(); }, "ODBC (clsMYOBConn.Class_Initialize)");
}

const std::vector<std::string> kAddressColumns = {
    "AddressID", "CardRecordID", "Location", "Street", "City", "State", "Postcode", "Country", "Phone1", "Phone2",
    "Phone3", "Fax", "Email", "WWW", "Salutation", "ContactName", "StreetLine1", "StreetLine2", "StreetLine3",
    "StreetLine4", "ChangeControl"};

// A plain TEST, so the fake is reset by hand. Both rows are keyed 7, so Refresh stops at the
// second with 457 and one row remains. Location's text "abc" is refused and left empty, a Null
// City becomes empty text, and an AddressID of 0 counts as a value and is inserted.
TEST(AddressCollection, KeysByAddressIdAndLabelsWithItsOwnNames) {
    fakedao::reset();
    std::vector<vb::Variant> row(kAddressColumns.size(), vb::Null);
    row[0] = 7;
    row[1] = 3;
    row[2] = "abc";
    row[3] = "1 Main St";
    auto second = row;
    second[0] = 7;
    fakedao::script().results["SELECT * FROM Address "] = {kAddressColumns, {row, second}};
    auto addresses = create<clsAddressColl>();
    expectVbError(457, [&] { addresses->Refresh(); }, "Tessadeck (clsAddressColl.Refresh)");
    ASSERT_EQ(addresses->get_Count(), 1);
    auto a = addresses->get_Item(1);
    EXPECT_TRUE(a->get_Location().isEmpty());
    EXPECT_EQ(a->get_Street(), vb::Variant("1 Main St"));
    EXPECT_EQ(a->get_City(), vb::Variant(""));
    EXPECT_EQ(a->get_CardRecordID(), vb::Variant(3));

    auto fresh = create<clsAddress>();
    fresh->let_AddressID(0);
    fresh->let_Street("O'Hara Lane");
    EXPECT_TRUE(addresses->Add(fresh));
    EXPECT_EQ(fakedao::sent().back(), "INSERT INTO Address (AddressID, Street) VALUES(0, 'O''Hara Lane')");
    expectVbError(9, [&] { addresses->get_Item(3); }, "Tessadeck (clsAddressColl.Item)");
    EXPECT_FALSE(addresses->Remove(" "));
}

const std::vector<std::string> kCompanyColumns = {
    "CompanyName", "Address", "Phone", "ABN", "ABNBranch", "ACN", "SalesTaxNumber", "PayeeNumber",
    "CurrentFinancialYear", "LastMonthInFinancialYear", "ConversionDate", "PeriodsPerYear", "BankCode", "BankID",
    "BSBCode", "BankAccountNumber", "BankAccountName", "IsSelfBalancing", "LastPurgeDate", "LastBackupDate",
    "DatabaseVersion", "DataFileCountry", "DriverBuildNumber", "ChangeControl"};

// This collection holds rows without keys, so two identical rows and two Adds of the same object
// all succeed, giving 2 rows and then 4.
TEST(DataFileInformationCollection, HoldsRowsWithoutKeysAndSkipsNullDates) {
    fakedao::reset();
    std::vector<vb::Variant> row(kCompanyColumns.size(), vb::Null);
    row[0] = "Smith Partners";
    row[10] = vb::Variant(vb::Date::fromParts(2004, 7, 1));
    row[11] = 40000;  // beyond the integer range: left empty, the row still held
    row[21] = "AU";
    fakedao::script().results["SELECT * FROM DataFileInformation "] = {kCompanyColumns, {row, row}};
    auto info = create<clsDataFileInformationColl>();
    info->Refresh();
    ASSERT_EQ(info->get_Count(), 2);  // a repeated company name is no duplicate
    auto first = info->get_Item(1);
    EXPECT_EQ(first->get_CompanyName(), vb::Variant("Smith Partners"));
    EXPECT_EQ(first->get_DataFileCountry(), vb::Variant("AU"));
    EXPECT_TRUE(first->get_PeriodsPerYear().isEmpty());
    EXPECT_TRUE(first->get_LastPurgeDate().isEmpty());      // Null date: never set
    EXPECT_EQ(first->get_Address(), vb::Variant(""));       // Null text: empty text
    EXPECT_EQ(first->get_ConversionDate(), vb::Variant(vb::Date::fromParts(2004, 7, 1)));

    auto added = create<clsDataFileInformation>();
    added->let_CompanyName("Smith Partners");
    added->let_PeriodsPerYear(12);
    EXPECT_TRUE(info->Add(added));
    EXPECT_TRUE(info->Add(added));
    EXPECT_EQ(fakedao::sent().back(), "INSERT INTO DataFileInformation (CompanyName, PeriodsPerYear) VALUES('Smith Partners', 12)");
    EXPECT_EQ(info->get_Count(), 4);

    // The setter accepts a text date, but Add raises 13 before building any statement. Nothing is
    // sent and the count stays at 4.
    added->let_LastBackupDate("yesterday");
    const size_t before = fakedao::sent().size();
    expectVbError(13, [&] { info->Add(added); }, "Tessadeck (clsDataFileInformationColl.Add)", "Type Mismatch");
    EXPECT_EQ(fakedao::sent().size(), before);
    EXPECT_EQ(info->get_Count(), 4);

    // The delete succeeds, then the refresh after it fails, so the labels pile up Refresh first,
    // then Delete.
    fakedao::script().failures.emplace("SELECT * FROM DataFileInformation ", vb::Error(3146, "ODBC", "gone"));
    expectVbError(3146, [&] { info->Remove("CompanyName = 'x'"); },
                  "ODBC (clsDataFileInformationColl.Refresh) (clsDataFileInformation.Delete)");
}

}  // namespace
