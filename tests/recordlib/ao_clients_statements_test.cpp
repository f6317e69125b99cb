// The client record's Update and Add: the exact statements, what counts as changed, how
// non-text values are written, refused values, and the errors and connections of each call.

#include <gtest/gtest.h>

#include <algorithm>

#include "ao_clients_fixture.hpp"
#include "case_names.hpp"
#include "com/create.hpp"
#include "vb_error_matchers.hpp"

namespace {

using recordlibtest::create;
using testenv::expectVbError;

// kEmpty is the Empty value, not the empty text; the cases below use it to show that Empty counts
// as equal to "" in a text column and to 0 in a numeric one.
const vb::Variant kEmpty;
// kDay has no time part and is written as {d '2004-07-01'}, while kMoment carries 09:05:30 and is
// written as {ts '2004-07-01 09:05:30'}.
const vb::Date kDay = vb::Date::fromParts(2004, 7, 1);
const vb::Date kMoment = vb::Date::fromParts(2004, 7, 1, 9, 5, 30);

// A record loaded with ClientID A12 and `loaded` in `property`, then set to `current`.
com::ComPtr<_clsAOClients> loadedRecord(const char* property, const vb::Variant& loaded, const vb::Variant& current) {
    auto record = create<clsAOClients>();
    // While loading, each let sets both the current and the loaded value, and the loaded ClientID
    // A12 becomes the key in the WHERE clause.
    record->let_mbLoading(true);
    record->let_ClientID("A12");
    com::let(record.get(), property, loaded);
    // With loading off, the next let changes only the current value, so Update compares `current`
    // against `loaded` for this one property.
    record->let_mbLoading(false);
    com::let(record.get(), property, current);
    return record;
}

class ClientUpdate : public recordlibtest::ScriptedTest {};

TEST_F(ClientUpdate, WritesTheChangedColumnsForTheLoadedKey) {
    auto record = create<clsAOClients>();
    record->let_mbLoading(true);
    record->let_ClientID("A12");
    record->let_Surname("Smith");
    record->let_Balmonth(3);
    record->let_Current(1);
    record->let_Tel_bus("02 9999 0000");
    record->let_mbLoading(false);
    record->let_Surname("O'Brien");
    record->let_Balmonth(6);
    // A numeric column set to the empty text after a loaded 1 counts as changed and is written as
    // NULL.
    record->let_Current("");
    record->let_Tel_bus("02 9999 0000");  // the same text again: unchanged

    // Only the three changed columns appear, in member order. The text is quoted with its
    // apostrophe doubled, and Tel_bus is left out.
    EXPECT_TRUE(record->Update());
    const std::string expected =
        "UPDATE clients SET surname = 'O''Brien', balmonth = 6, current = NULL  WHERE 1 = 1 AND clientid = 'A12' ";
    EXPECT_EQ(sent(), (std::vector<std::string>{expected}));
    EXPECT_EQ(script().openNow, 0) << "the call's own connection is released";

    EXPECT_TRUE(record->Update());  // the loaded values are unchanged: the same statement again
    EXPECT_EQ(sent(), (std::vector<std::string>{expected, expected}));
}

// The loaded and current value of one property, and the SET assignment Update is expected to write
// for them.
struct ChangeCase {
    const char* name;
    const char* property;
    vb::Variant loaded, current;
    std::string assignment;  // "" when the column is not changed
};

std::ostream& operator<<(std::ostream& os, const ChangeCase& c) {
    return os << c.name << ": " << c.property << " '" << c.loaded.text() << "' -> '" << c.current.text() << "'";
}

class ClientChanges : public recordlibtest::ScriptedTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ClientChanges, AssignOnlyWhatChanged) {
    const ChangeCase& c = GetParam();
    auto record = loadedRecord(c.property, c.loaded, c.current);
    // When nothing differs, Update returns False without opening a connection, which is checked
    // through log entries that start with "OpenConnection".
    if (c.assignment.empty()) {
        EXPECT_FALSE(record->Update()) << "nothing to write: nothing is sent";
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(std::none_of(script().log.begin(), script().log.end(),
                                 [](const std::string& l) { return l.starts_with("OpenConnection"); }));
        return;
    }
    EXPECT_TRUE(record->Update());
    EXPECT_EQ(sent(), (std::vector<std::string>{"UPDATE clients SET " + c.assignment +
                                                "  WHERE 1 = 1 AND clientid = 'A12' "}));
}

// Text columns compare with letter case and quote whatever they hold. Numeric columns compare by
// value, but a number against numeric text differs. Numeric text is written without its blanks,
// with an exponent worked out ("1e3" gives 1000) and otherwise digit for digit ("0012.50"). True
// is written as -1.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, ClientChanges,
    ::testing::Values(
        ChangeCase{"LetterCaseCounts", "Surname", "smith", "Smith", "surname = 'Smith'"},
        ChangeCase{"SameText", "Surname", "Smith", "Smith", ""},
        ChangeCase{"EmptiedTextStaysQuoted", "Surname", "Smith", "", "surname = ''"},
        ChangeCase{"EmptyEqualsEmptyText", "Surname", "", kEmpty, ""},
        ChangeCase{"NumberInATextColumnQuoted", "Surname", "x", 42, "surname = '42'"},
        ChangeCase{"NumberBesideTextDiffers", "Current", 6, "6", "current = 6"},
        ChangeCase{"NumbersCompareByValue", "Current", 6, 6.0, ""},
        ChangeCase{"EmptyEqualsZero", "Current", kEmpty, 0, ""},
        ChangeCase{"EmptiedNumberIsNull", "Current", 1, kEmpty, "current = NULL"},
        ChangeCase{"NumericTextWithoutBlanks", "Id_client", 5, " 7 ", "id_client = 7"},
        ChangeCase{"NumericTextExponentWorkedIn", "Gstfiling", 1, "1e3", "gstfiling = 1000"},
        ChangeCase{"NumericTextBigIntegerDigitForDigit", "Id_client", 5, "12345678901234567890",
                   "id_client = 12345678901234567890"},
        ChangeCase{"NumericTextTrailingZerosKept", "Current", 1, "0012.50", "current = 0012.50"},
        ChangeCase{"NegativeFraction", "Balmonth", 3, -2.5, "balmonth = -2.5"},
        ChangeCase{"BooleanAsMinusOne", "Current", 0, true, "current = -1"},
        ChangeCase{"MomentAsTimestamp", "Startdate", vb::Variant(kDay), vb::Variant(kMoment),
                   "startdate = {ts '2004-07-01 09:05:30'}"},
        ChangeCase{"ChangeFromNull", "Writedate", vb::Null, vb::Variant(kDay), "writedate = {d '2004-07-01'}"},
        ChangeCase{"ChangeToNull", "Writedate", vb::Variant(kDay), vb::Null, "writedate = NULL"},
        ChangeCase{"NullToNull", "Writedate", vb::Null, vb::Null, ""},
        ChangeCase{"TextInAnUncheckedColumnQuoted", "Photo", "", "it's; DROP TABLE clients",
                   "photo = 'it''s; DROP TABLE clients'"},
        ChangeCase{"ChangedKeyStillSelectsByTheLoadedOne", "ClientID", "A12", "B7", "clientid = 'B7'"}),
    recordlibtest::caseName);

TEST_F(ClientUpdate, QuotesTheLoadedKeyAndTreatsANeverLoadedRecordAsAllChanged) {
    auto quoted = create<clsAOClients>();
    quoted->let_mbLoading(true);
    quoted->let_ClientID("O'K");
    quoted->let_mbLoading(false);
    // The loaded key O'K is written as 'O''K' in the WHERE clause, so a key cannot end the quoted
    // text.
    quoted->let_Sex("F");
    quoted->Update();

    auto fresh = create<clsAOClients>();
    // A record that was never loaded has every loaded value Empty. Each property set to something
    // that differs from Empty is written, and the key is the empty text.
    fresh->let_Surname("S");
    fresh->let_Current(0);  // equals Empty: not changed
    fresh->Update();
    EXPECT_EQ(sent(), (std::vector<std::string>{"UPDATE clients SET sex = 'F'  WHERE 1 = 1 AND clientid = 'O''K' ",
                                                "UPDATE clients SET surname = 'S'  WHERE 1 = 1 AND clientid = '' "}));
}

TEST_F(ClientUpdate, RefusesAValueThatCannotBeWrittenBeforeSendingAnything) {
    // An object held in the unchecked Photo column has no SQL form. Both Update and Add raise
    // error 13 before any statement is sent or any connection is opened.
    auto record = loadedRecord("Photo", kEmpty, vb::Variant(static_cast<com::IDispatch*>(tessadeck::NewCollection().get())));
    expectVbError(13, [&] { record->Update(); }, "Tessadeck (Clients.Update)", "Type Mismatch");
    expectVbError(13, [&] { record->Add(); }, "Tessadeck (Clients_s.Insert)", "Type Mismatch");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(script().openNow, 0);
}

TEST_F(ClientUpdate, PassesTheDataSourcesRefusalWithTheMembersLabel) {
    auto record = loadedRecord("Surname", "a", "b");
    const std::string update = "UPDATE clients SET surname = 'b'  WHERE 1 = 1 AND clientid = 'A12' ";
    // The failure is keyed by the exact statement text. The data source's error number and
    // description pass through, and the member's label is added to the source.
    script().failures.emplace(update, vb::Error(3146, "ODBC", "ODBC--call failed."));
    expectVbError(3146, [&] { record->Update(); }, "ODBC (Clients.Update)", "ODBC--call failed.");

    // Add lists only the non-blank columns, here the loaded key and the current surname.
    script().failures.emplace("INSERT INTO clients (clientid, surname) VALUES('A12', 'b')",
                              vb::Error(3146, "ODBC", "ODBC--call failed."));
    expectVbError(3146, [&] { record->Add(); }, "ODBC (Clients_s.Insert)");
    EXPECT_EQ(script().openNow, 0);

    // When the connection cannot be opened, the source shows the connection class's initialisation
    // followed by the member's label.
    script().openFailure = vb::Error(3151, "ODBC", "no data source");
    expectVbError(3151, [&] { record->Update(); }, "ODBC (clsMYOBConn.Class_Initialize) (Clients.Update)");
}

class ClientInsert : public recordlibtest::ScriptedTest {};

TEST_F(ClientInsert, ListsTheNonBlankColumnsInMemberOrder) {
    auto record = create<clsAOClients>();
    // The properties are set out of member order, yet the INSERT below lists clientcode before
    // surname, because columns follow member order.
    record->let_Surname("O'Brien");
    record->let_Clientcode("C1");
    record->let_Balmonth(6);
    EXPECT_TRUE(record->Add());

    auto more = create<clsAOClients>();
    more->let_Clientcode("C2");
    more->let_FirstName("   ");           // blanks only: a quoted text of blanks
    more->let_Title(vb::Null);            // Null is stored as "": left out
    more->let_Current(0);                 // a number 0 is not blank
    more->let_Tax_client(true);
    more->let_Startdate(vb::Variant(kDay));
    more->let_Photo("abc");               // a text that is not a number, quoted
    more->let_Id_client(" 12 ");
    EXPECT_TRUE(more->Add());

    // In the second INSERT, Title is left out because Null was stored as "". The blanks-only first
    // name is still quoted, the date becomes {d '2004-07-01'}, 0 and True are written as 0 and -1,
    // and " 12 " is written as 12.
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "INSERT INTO clients (clientcode, surname, balmonth) VALUES('C1', 'O''Brien', 6)",
                          "INSERT INTO clients (clientcode, firstname, startdate, current, tax_client, photo, id_client) "
                          "VALUES('C2', '   ', {d '2004-07-01'}, 0, -1, 'abc', 12)"}));
    EXPECT_EQ(script().openNow, 0);
}

TEST_F(ClientInsert, AnEmptyRecordSendsNothing) {
    auto record = create<clsAOClients>();
    // Only the empty text is set, so every column is blank: Add returns False and sends nothing.
    record->let_Surname("");
    EXPECT_FALSE(record->Add());
    EXPECT_TRUE(sent().empty());
}

}  // namespace
