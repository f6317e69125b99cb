// The record frame on the company-file records: setter kinds, loaded values, labels and the
// UPDATE statement.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "case_names.hpp"
#include "com/create.hpp"
#include "myob_tables_impl.hpp"
#include "recordlib_test_support.hpp"
#include "vb_error_matchers.hpp"

namespace {

using recordlibtest::create;
using testenv::expectVbError;

// One let on a clsDataFileInformation property and its expected outcome: an error of 0 means the
// stored value is compared, and any other number is the error the let must raise.
struct SetterCase {
    const char* name;
    const char* property;  // of clsDataFileInformation, which has all four setter kinds
    vb::Variant given;
    vb::Variant stored;    // what the getter returns afterwards (when no error)
    // In the cases below, 6 is expected with the description "Overflow" and 13 with "Type
    // Mismatch".
    int32_t error = 0;     // or the error the let raises
};

// Lets gtest print a failing case by name, with the given value's text and its numeric type code.
std::ostream& operator<<(std::ostream& os, const SetterCase& c) {
    return os << c.name << ": " << c.property << " <- '" << c.given.text() << "' (type "
              << static_cast<int>(c.given.type()) << ")";
}

class SetterKinds : public recordlibtest::ScriptedTest, public ::testing::WithParamInterface<SetterCase> {};

// The type is compared apart from the value, so that, for example, TextKeepsANumber proves 42
// stays a number and is not turned into the text "42".
TEST_P(SetterKinds, StoreOrRefuseAsTheirKindSays) {
    const SetterCase& c = GetParam();
    auto record = create<clsDataFileInformation>();
    com::IDispatch* obj = record.get();
    if (c.error == 0) {
        com::let(obj, c.property, c.given);
        EXPECT_EQ(com::get(obj, c.property), c.stored);
        EXPECT_EQ(com::get(obj, c.property).type(), c.stored.type());
        return;
    }
    // Setting "7" first lets the test show that a refused value leaves the previously held value
    // in place.
    com::let(obj, c.property, "7");  // a refused value leaves what was held
    const std::string source = std::string("frmFields.") + c.property + " (clsDataFileInformation." + c.property + ")";
    expectVbError(c.error, [&] { com::let(obj, c.property, c.given); }, source,
                  c.error == 6 ? "Overflow" : "Type Mismatch");
    EXPECT_EQ(com::get(obj, c.property), vb::Variant("7"));
}

// A default Variant is Empty, which the cases keep apart from Null and from "".
const vb::Variant kEmpty;
// A date value that the numeric setter refuses and the date setter keeps.
const vb::Date kDay = vb::Date::fromParts(2004, 8, 1);

// An integer may carry a fraction while it stays in range: -32767.5 is kept, while 32768.5 is
// refused with 6, as is numeric text past the top such as "32769"; numeric and integer setters
// turn Null into "" but refuse "" itself.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, SetterKinds,
    ::testing::Values(
        // text
        SetterCase{"TextNullBecomesEmptyText", "CompanyName", vb::Null, vb::Variant("")},
        SetterCase{"TextKeepsEmptyText", "CompanyName", "", vb::Variant("")},
        SetterCase{"TextKeepsEmpty", "CompanyName", kEmpty, kEmpty},
        SetterCase{"TextKeepsANumber", "CompanyName", 42, vb::Variant(42)},
        // numeric
        SetterCase{"NumericNullBecomesEmptyText", "DriverBuildNumber", vb::Null, vb::Variant("")},
        SetterCase{"NumericRefusesEmptyText", "DriverBuildNumber", "", kEmpty, 13},
        SetterCase{"NumericKeepsEmpty", "DriverBuildNumber", kEmpty, kEmpty},
        SetterCase{"NumericKeepsNumericText", "DriverBuildNumber", "42", vb::Variant("42")},
        SetterCase{"NumericKeepsBlanksAroundANumber", "DriverBuildNumber", " 42 ", vb::Variant(" 42 ")},
        SetterCase{"NumericKeepsADouble", "DriverBuildNumber", 3.5, vb::Variant(3.5)},
        SetterCase{"NumericRefusesText", "DriverBuildNumber", "abc", kEmpty, 13},
        SetterCase{"NumericRefusesGroupSeparators", "DriverBuildNumber", "1,000", kEmpty, 13},
        SetterCase{"NumericRefusesADate", "DriverBuildNumber", vb::Variant(kDay), kEmpty, 13},
        // integer: -32767..32768 pass
        SetterCase{"IntegerNullBecomesEmptyText", "PeriodsPerYear", vb::Null, vb::Variant("")},
        SetterCase{"IntegerKeepsANumber", "PeriodsPerYear", 12, vb::Variant(12)},
        SetterCase{"IntegerKeepsTheHighest", "PeriodsPerYear", 32768, vb::Variant(32768)},
        SetterCase{"IntegerRefusesAboveTheHighest", "PeriodsPerYear", 32769, kEmpty, 6},
        SetterCase{"IntegerKeepsTheLowest", "PeriodsPerYear", -32767, vb::Variant(-32767)},
        SetterCase{"IntegerRefusesMinus32768", "PeriodsPerYear", -32768, kEmpty, 6},
        SetterCase{"IntegerRefusesAFractionAboveTheHighest", "PeriodsPerYear", 32768.5, kEmpty, 6},
        SetterCase{"IntegerKeepsAFractionInRange", "PeriodsPerYear", -32767.5, vb::Variant(-32767.5)},
        SetterCase{"IntegerRefusesNumericTextAboveTheHighest", "PeriodsPerYear", "32769", kEmpty, 6},
        SetterCase{"IntegerRefusesText", "PeriodsPerYear", "abc", kEmpty, 13},
        SetterCase{"IntegerRefusesEmptyText", "PeriodsPerYear", "", kEmpty, 13},
        SetterCase{"IntegerKeepsNumericText", "CurrentFinancialYear", "2004", vb::Variant("2004")},
        // date: anything, Null kept
        SetterCase{"DateKeepsNull", "ConversionDate", vb::Null, vb::Variant(vb::Null)},
        SetterCase{"DateKeepsText", "ConversionDate", "abc", vb::Variant("abc")},
        SetterCase{"DateKeepsADate", "ConversionDate", vb::Variant(kDay), vb::Variant(kDay)}),
    recordlibtest::caseName);

// A plain test, so it resets the fake data-access layer itself; it checks the labels for classes
// other than clsDataFileInformation, and its second check leaves the description unchecked.
TEST(SetterLabels, NameTheRecordClassAndProperty) {
    fakedao::reset();
    auto cards = create<clsCards>();
    expectVbError(13, [&] { cards->let_CurrencyID("abc"); }, "frmFields.CurrencyID (clsCards.CurrencyID)",
                  "Type Mismatch");
    auto address = create<clsAddress>();
    expectVbError(13, [&] { address->let_AddressID(""); }, "frmFields.AddressID (clsAddress.AddressID)");
}

// Loaded values, seen on the implementation (no member of the interface returns them).
TEST(LoadedValues, FollowEverySuccessfulLetWhileLoading) {
    // Built as the implementation class so that state() is reachable.
    auto record = com::make<tessadeck::myob::CardsRecord>();
    auto& state = record->state();
    using Col = tessadeck::myob::CardsCol;

    // Outside loading, a let changes only the current value; the loaded value stays Empty.
    record->let_CardRecordID(5);  // not loading
    EXPECT_EQ(state.current(Col::CardRecordID), vb::Variant(5));
    EXPECT_TRUE(state.loaded(Col::CardRecordID).isEmpty());

    // While mbLoading is true, every let that succeeds also sets the loaded value, with Null
    // stored as "" as it is in the current value; the refused CurrencyID let sets neither.
    record->let_mbLoading(true);
    record->let_CardRecordID(12);
    record->let_LastName(vb::Null);
    EXPECT_THROW(record->let_CurrencyID("abc"), vb::Error);
    record->let_mbLoading(false);
    EXPECT_EQ(state.loaded(Col::CardRecordID), vb::Variant(12));
    EXPECT_EQ(state.loaded(Col::LastName), vb::Variant(""));
    EXPECT_TRUE(state.loaded(Col::CurrencyID).isEmpty());
    EXPECT_TRUE(state.current(Col::CurrencyID).isEmpty());

    // Once loading ends, later lets change only the current value, and the loaded 12 stays; Update
    // selects its row by that loaded value.
    record->let_CardRecordID(13);
    EXPECT_EQ(state.current(Col::CardRecordID), vb::Variant(13));
    EXPECT_EQ(state.loaded(Col::CardRecordID), vb::Variant(12));
}

class RecordUpdate : public recordlibtest::ScriptedTest {};

// Values that are empty text are left out of SET, so FirstName "" and Notes, whose Null became "",
// do not appear, while CurrencyID 0 does; text is quoted with its apostrophes doubled, numbers go
// bare, and two spaces come before WHERE.
TEST_F(RecordUpdate, WritesNonEmptyValuesAndSelectsTheRowByTheLoadedKey) {
    auto card = create<clsCards>();
    card->let_mbLoading(true);
    card->let_CardRecordID(12);
    card->let_mbLoading(false);
    card->let_CardTypeID("C");
    card->let_LastName("O'Hara");
    card->let_CurrencyID(0);
    card->let_FirstName("");
    card->let_Notes(vb::Null);
    EXPECT_TRUE(card->Update());
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0],
              "UPDATE Cards SET CardRecordID = 12, CardTypeID = 'C', LastName = 'O''Hara', CurrencyID = 0  "
              "WHERE 1 = 1 AND CardRecordID = 12 ");

    // A changed key is written into the row that has the loaded one; each Update has its own connection.
    card->let_CardRecordID(99);
    EXPECT_TRUE(card->Update());
    // The first 35 characters are exactly "UPDATE Cards SET CardRecordID = 99,".
    EXPECT_EQ(sent()[1].substr(0, 35), "UPDATE Cards SET CardRecordID = 99,");
    EXPECT_TRUE(sent()[1].ends_with("  WHERE 1 = 1 AND CardRecordID = 12 ")) << sent()[1];
    // One connection is closed per Update, and none is left open afterwards.
    EXPECT_EQ(std::count(script().log.begin(), script().log.end(), "Close connection"), 2);
    EXPECT_EQ(script().openNow, 0);
}

// Each table selects its row by its own key column, using the loaded value: AddressID for Address
// and CompanyName for DataFileInformation.
TEST_F(RecordUpdate, AddressAndCompanyRowsFollowTheirOwnKeys) {
    auto address = create<clsAddress>();
    address->let_mbLoading(true);
    address->let_AddressID(12);
    address->let_Location(1);
    address->let_Street("O'Hara Lane");
    address->let_mbLoading(false);
    address->Update();

    auto company = create<clsDataFileInformation>();
    company->let_mbLoading(true);
    company->let_CompanyName("Smith Partners");
    company->let_PeriodsPerYear(12);
    company->let_DataFileCountry("AU");
    company->let_mbLoading(false);
    company->Update();

    auto fresh = create<clsDataFileInformation>();  // never loaded: selects the rows with an empty name
    fresh->let_CompanyName("O'Neil & Co");
    fresh->let_CurrentFinancialYear(0);
    // CurrentFinancialYear 0 is written, while the WHERE compares CompanyName with '' because no
    // name was ever loaded.
    fresh->Update();

    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent()[0], "UPDATE Address SET AddressID = 12, Location = 1, Street = 'O''Hara Lane'  WHERE 1 = 1 AND AddressID = 12 ");
    EXPECT_EQ(sent()[1],
              "UPDATE DataFileInformation SET CompanyName = 'Smith Partners', PeriodsPerYear = 12, DataFileCountry = 'AU'  "
              "WHERE 1 = 1 AND CompanyName = 'Smith Partners' ");
    EXPECT_EQ(sent()[2],
              "UPDATE DataFileInformation SET CompanyName = 'O''Neil & Co', CurrentFinancialYear = 0  "
              "WHERE 1 = 1 AND CompanyName = '' ");
}

// A value let into one property, with the assignment that Update must write for it, or "" when
// Update must refuse it with the given error.
struct BareCase {
    const char* name;
    const char* property;
    vb::Variant value;
    std::string written;  // the assignment, or "" when refused with `error`
    int32_t error = 13;
};

std::ostream& operator<<(std::ostream& os, const BareCase& c) { return os << c.name; }

class BareValues : public recordlibtest::ScriptedTest, public ::testing::WithParamInterface<BareCase> {};

// These properties accept the values when they are let; the refusal comes only at Update, which
// then sends nothing and leaves no connection open.
TEST_P(BareValues, OnlyNumbersAndDatesGoBare) {
    const BareCase& c = GetParam();
    auto company = create<clsDataFileInformation>();
    // Let by name, so each value passes through the property's own setter first.
    com::let(company.get(), c.property, c.value);
    if (c.written.empty()) {
        expectVbError(c.error, [&] { company->Update(); }, "Tessadeck (clsDataFileInformation.Update)",
                      c.error == 6 ? "Overflow" : "Type Mismatch");
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(script().openNow, 0);
        return;
    }
    company->Update();
    ASSERT_EQ(sent().size(), 1u);
    // The record is never loaded, so every statement selects the row with an empty CompanyName.
    EXPECT_EQ(sent()[0], "UPDATE DataFileInformation SET " + c.written + "  WHERE 1 = 1 AND CompanyName = '' ");
}

// As the cases show, " 42 " loses its blanks, "1e3" becomes 1000, "+0012.50" loses its sign but
// keeps its zeros, infinity is refused with 6, a date with no time goes out as {d ...} and one
// with a time as {ts ...}; a date column takes a number bare but refuses every text, even numeric
// text.
INSTANTIATE_TEST_SUITE_P(
    Formats, BareValues,
    ::testing::Values(
        BareCase{"NumericTextWithoutBlanks", "DriverBuildNumber", " 42 ", "DriverBuildNumber = 42"},
        BareCase{"NumericTextExponentWorkedIn", "DriverBuildNumber", "1e3", "DriverBuildNumber = 1000"},
        // a numeric text is written digit for digit, never through a double
        BareCase{"NumericTextBigIntegerDigitForDigit", "DriverBuildNumber", "12345678901234567890",
                 "DriverBuildNumber = 12345678901234567890"},
        BareCase{"NumericTextTrailingZerosKept", "DriverBuildNumber", "+0012.50", "DriverBuildNumber = 0012.50"},
        BareCase{"DoubleInvariant", "DriverBuildNumber", 2.5, "DriverBuildNumber = 2.5"},
        BareCase{"InfinityRefused", "DriverBuildNumber", std::numeric_limits<double>::infinity(), "", 6},
        BareCase{"DayAsDateEscape", "ConversionDate", vb::Variant(vb::Date::fromParts(2004, 8, 1)),
                 "ConversionDate = {d '2004-08-01'}"},
        BareCase{"MomentAsTimestampEscape", "LastBackupDate", vb::Variant(vb::Date::fromParts(2004, 8, 1, 13, 5, 9)),
                 "LastBackupDate = {ts '2004-08-01 13:05:09'}"},
        BareCase{"NumberInADateColumn", "LastPurgeDate", 38200, "LastPurgeDate = 38200"},
        BareCase{"SqlInADateColumnRefused", "LastPurgeDate", "1 = 1; DROP TABLE Cards", ""},
        BareCase{"DateTextInADateColumnRefused", "ConversionDate", "2004-08-01", ""},
        BareCase{"NumericTextInADateColumnRefused", "LastPurgeDate", "38200", ""},
        BareCase{"ExponentTextInADateColumnRefused", "LastBackupDate", " 1e3 ", ""}),
    recordlibtest::caseName);

// CardRecordID was set outside loading, so its loaded value is empty and nothing follows
// "CardRecordID =" in the statement; the scripted failure is keyed on that exact text.
TEST_F(RecordUpdate, FailuresCarryTheUpdateLabel) {
    auto card = create<clsCards>();
    card->let_CardRecordID(1);
    script().failures.emplace("UPDATE Cards SET CardRecordID = 1  WHERE 1 = 1 AND CardRecordID =  ",
                              vb::Error(3146, "ODBC", "syntax error"));
    // The fake's error keeps its number and description, and the Update label is added after its
    // source; the connection is still closed.
    expectVbError(3146, [&] { card->Update(); }, "ODBC (clsCards.Update)", "syntax error");
    EXPECT_EQ(script().openNow, 0);

    script().openFailure = vb::Error(3151, "ODBC", "no data source");
    // When opening fails, the connection class's label comes first and the Update label is added
    // after it.
    expectVbError(3151, [&] { card->Update(); }, "ODBC (clsMYOBConn.Class_Initialize) (clsCards.Update)");
}

}  // namespace
