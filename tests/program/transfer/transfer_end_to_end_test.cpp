// Whole transfers as the transfer page runs them: a generated company file staged into a real
// workspace and exported into a private contacts folder through the registered Outlook
// stand-in, with counts, folders, filter, duplicate rules and the settings written.

#include <gmock/gmock.h>

#include <map>
#include <set>

#include "state/globals.hpp"
#include "tessadeck/replace_all.hpp"
#include "transfer/staging.hpp"
#include "transfer/transfer_run.hpp"
#include "transfer_fixture.hpp"
#include "vb/hooks.hpp"

namespace transfertest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kCards = 40;

// The four counters the transfer leaves in globals, compared as one value so that a failed
// expectation shows all four at once; the defaulted == compares them field by field.
struct Counts {
    int total, transferred, updated, rejected;
    bool operator==(const Counts&) const = default;
};
// Read straight after a run, so each expectation below is checked against that run's counts only;
// the second runs show that the values do not add up across runs.
Counts counters() {
    return {globals::CardsTotal, globals::CardsTransferred, globals::ContactsUpdated, globals::CardsRejected};
}
// Found by googletest through argument-dependent lookup, so a failed EXPECT_EQ on Counts prints
// the named fields and not raw bytes.
void PrintTo(const Counts& c, std::ostream* os) {
    *os << "{total " << c.total << ", transferred " << c.transferred << ", updated " << c.updated << ", rejected "
        << c.rejected << "}";
}

class WholeTransfer : public TransferTest {
protected:
    // Counts the cards not marked inactive; `where` is bracketed so that an OR inside it cannot
    // escape the IsInactive test, and the default "1 = 1" counts every active card. For example,
    // active("CardTypeID = 'C'") gives the active customers.
    int active(const std::string& where = "1 = 1") {
        return sourceCount("SELECT COUNT(*) FROM Cards WHERE IsInactive <> 'Y' AND (" + where + ")");
    }
};

TEST_F(WholeTransfer, StagesEveryCardSavesTheActiveOnesAndStoresTheSettings) {
    makeCompanyFile(kCards);
    connect();
    runTransfer();

    const int activeCards = active();
    // Asserted first: were every card active, transferred would equal total and the test could not
    // tell staging every card from saving the active ones.
    ASSERT_LT(activeCards, kCards) << "the generated file should hold inactive cards";
    EXPECT_EQ(counters(), (Counts{kCards, activeCards, 0, 0}));
    EXPECT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_TRUE(boxes.empty()) << prompts().front();
    EXPECT_EQ(globals::CardDeck->get_Count(), kCards);
    EXPECT_EQ(items(contactsFolder()).size(), static_cast<size_t>(activeCards));

    EXPECT_EQ(setting("LastUpdate"), "07-Mar-2004");
    EXPECT_EQ(setting("LastName"), "Harbourline Traders Pty Ltd");
    EXPECT_EQ(setting("CompanyfilePath"), companyFile);

    // The pauses the run asks for, in order, as the fixture records them.
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{1000, 500, 500, 1000}));
    EXPECT_EQ(display.range, std::make_pair(0, 100));
    EXPECT_EQ(display.shown, 1);
    EXPECT_THAT(display.captions, Contains("Preparing Contact 40 of 40."));
    EXPECT_THAT(display.captions, Contains("Created New Folders in Contacts"));
    // The page's last caption says "Contacts Added" where the log says "Cards Added"; both
    // wordings are checked.
    EXPECT_EQ(display.captions.back(), "Transfer Complete 40 of 40 Contacts Added.");
    EXPECT_EQ(display.progress.back(), 100.0f);
    const auto log = logLines();
    EXPECT_THAT(log, Contains("Transfer Complete 40 of 40 Cards Added."));
    EXPECT_THAT(log, Contains("Opening Folder : Contacts"));
}

// A duplicate rule as passed to connect, with the counts expected under it. Example with A = 30
// active cards under rule "2": stillActive is 29, so 29 transferred, 30 updated, 0 + 1 rejected,
// and 30 + 0 × 29 = 30 items.
struct RuleCase {
    const char* rule;
    // As multiples of the active cards A: transferred, updated, rejected, items after the run.
    int transferred, updated, rejected, items;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << "rule " << c.rule; }

// Runs once per RuleCase given by the instantiation below.
class SecondRun : public WholeTransfer, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SecondRun, AppliesTheDuplicateRuleToEveryContactOfTheFirstRun) {
    const RuleCase c = GetParam();
    makeCompanyFile(kCards);
    connect("15", c.rule);
    runTransfer();
    const int a = active();
    // One active card goes inactive before the second run: under "2" it is re-mapped but not
    // saved, and counted both updated and rejected; under "1" and "0" it is rejected.
    sourceSql("UPDATE Cards SET IsInactive = 'Y' WHERE CardRecordID = (SELECT MIN(CardRecordID) FROM Cards WHERE IsInactive <> 'Y')");

    connect("15", c.rule);
    runTransfer();
    const int stillActive = a - 1;
    // The updated count is a multiple of a, not of stillActive, because the card gone inactive is
    // counted as updated as well.
    Counts expected{kCards, c.transferred * stillActive, c.updated * a, c.rejected * stillActive};
    expected.rejected += 1;  // the card gone inactive, which has a duplicate under every rule
    if (std::string(c.rule) == "1") expected.rejected = 1;
    EXPECT_EQ(counters(), expected);
    // The first run leaves a contacts; under rule "1" every still-active card adds one beside its
    // duplicate, so with a = 30 there are 30 + 29 = 59 items.
    EXPECT_EQ(items(contactsFolder()).size(), static_cast<size_t>(a + c.items * stillActive));
    EXPECT_TRUE(globals::TransferCompleted);
}

// Each test is named after its rule: Rule2, Rule1 and Rule0, which are valid googletest names
// because the rules are digits.
INSTANTIATE_TEST_SUITE_P(Rules, SecondRun,
                         ::testing::Values(RuleCase{"2", 1, 1, 0, 0},  // replaced in place
                                           RuleCase{"1", 1, 0, 0, 1},  // saved beside the duplicate
                                           RuleCase{"0", 0, 0, 1, 0}), // rejected, nothing saved
                         [](const auto& info) { return std::string("Rule") + info.param.rule; });

TEST_F(WholeTransfer, FoldersPerTypeAndTheFilterDecideWhereEachCardGoes) {
    makeCompanyFile(kCards);
    connect("12", "2", "1");  // customers and suppliers, one folder per type
    runTransfer();

    const int customers = active("CardTypeID = 'C'");
    const int suppliers = active("CardTypeID = 'S'");
    ASSERT_GT(customers, 0);
    ASSERT_GT(suppliers, 0);
    EXPECT_EQ(counters(), (Counts{kCards, customers + suppliers, 0, 0}));
    EXPECT_EQ(items(subFolder("MYOB Customers")).size(), static_cast<size_t>(customers));
    EXPECT_EQ(items(subFolder("MYOB Suppliers")).size(), static_cast<size_t>(suppliers));
    // With one folder per type every card lands in a subfolder, so the top contacts folder stays
    // empty.
    EXPECT_TRUE(items(contactsFolder()).empty());
    const Dispatch folders = Dispatch(com::get(contactsFolder().get(), "Folders").object());
    // Two folders, and not one per card type, shows that the filter decides which type folders are
    // made.
    EXPECT_EQ(com::get(folders.get(), "Count").toLong(), 2) << "only the selected types' folders are created";
    // User2 carries the card's type after "MYOB": S for suppliers here, C for the customer below.
    for (const Dispatch& item : items(subFolder("MYOB Suppliers"))) EXPECT_EQ(prop(item, "User2"), "MYOBS");

    // Filter 1 (employees) later: the employees' folder is created, the others reused.
    connect("1", "2", "1");
    runTransfer();
    EXPECT_EQ(items(subFolder("MYOB Employees")).size(), static_cast<size_t>(active("CardTypeID = 'E'")));
    // Only the employees are transferred on this run, even though the customers and suppliers are
    // already in their folders.
    EXPECT_EQ(counters().transferred, active("CardTypeID = 'E'"));
}

TEST_F(WholeTransfer, MapsACardPropertyByProperty) {
    makeCompanyFile(5);
    // The first card becomes an individual customer whose last name holds a double quote, and the
    // last card becomes a company supplier with an empty street and empty phone. Each card's
    // address row is replaced, so every mapped field comes from one known row.
    sourceSql(
        "UPDATE Cards SET CardTypeID = 'C', CardIdentification = 'CUS000001', LastName = 'O\"Brien', FirstName = 'Anna',"
        " IsIndividual = 'Y', IsInactive = 'N', Notes = 'Pays late', IdentifierID = 'ab', CustomField1 = 'Gold',"
        " CustomField2 = '', CustomField3 = 'North', ChangeControl = 'CC1' WHERE CardRecordID = (SELECT MIN(CardRecordID) FROM Cards);"
        "DELETE FROM Address WHERE CardRecordID = (SELECT MIN(CardRecordID) FROM Cards);"
        "INSERT INTO Address (AddressID, CardRecordID, Location, Street, City, State, Postcode, Country, Phone1, Phone2,"
        " Phone3, Fax, Email, WWW, Salutation, ContactName) VALUES (9001, (SELECT MIN(CardRecordID) FROM Cards), 1,"
        " '1 Quay St', 'Auckland', 'Auckland', '1010', 'New Zealand', '09 111', '021 222', '', '09 333', 'anna@example.nz',"
        " 'www.obrien.example', 'Dear Anna', 'Ignored');"
        "UPDATE Cards SET CardTypeID = 'S', LastName = 'Acme Supplies', FirstName = '', IsIndividual = 'N', IsInactive = 'N',"
        " IdentifierID = '', CustomField1 = '', CustomField2 = '', CustomField3 = ''"
        " WHERE CardRecordID = (SELECT MAX(CardRecordID) FROM Cards);"
        "DELETE FROM Address WHERE CardRecordID = (SELECT MAX(CardRecordID) FROM Cards);"
        "INSERT INTO Address (AddressID, CardRecordID, Location, Street, City, State, Postcode, Country, Phone1, ContactName)"
        " VALUES (9002, (SELECT MAX(CardRecordID) FROM Cards), 1, '', 'Perth', 'WA', '6000', 'Australia', '', 'Bo Diaz')");
    connect();
    runTransfer();
    const Dispatch contacts = contactsFolder();

    const Dispatch anna = itemWhere(contacts, "User1", "CUS000001");
    ASSERT_TRUE(anna);
    EXPECT_EQ(prop(anna, "User3"), "O'BA001");
    EXPECT_EQ(prop(anna, "User2"), "MYOBC");
    EXPECT_EQ(prop(anna, "WebPage"), "www.obrien.example");
    EXPECT_EQ(prop(anna, "Email1Address"), "anna@example.nz");
    EXPECT_EQ(prop(anna, "FirstName"), "Anna");
    // The double quote of the card's name reaches the contact as an apostrophe, as the expected
    // key above shows too.
    EXPECT_EQ(prop(anna, "LastName"), "O'Brien");
    EXPECT_EQ(prop(anna, "FullName"), "Anna O'Brien");
    EXPECT_EQ(prop(anna, "HomeAddressStreet"), "1 Quay St");
    EXPECT_EQ(prop(anna, "HomeAddressCity"), "Auckland");
    EXPECT_EQ(prop(anna, "HomeAddressState"), "Auckland");
    // The blank before the country is expected: a country other than Australia keeps a leading
    // blank, while the Australian supplier below gets an empty country.
    EXPECT_EQ(prop(anna, "HomeAddressCountry"), " New Zealand");
    EXPECT_EQ(prop(anna, "HomeAddressPostalCode"), "1010");
    // An individual's mailing address is the home one (1); the company's below is the business one
    // (2), matching which address fields each gets.
    EXPECT_EQ(com::get(anna.get(), "SelectedMailingAddress").toLong(), 1);
    EXPECT_EQ(prop(anna, "HomeTelephoneNumber"), "09 111");
    EXPECT_EQ(prop(anna, "MobileTelephoneNumber"), "021 222");
    EXPECT_EQ(prop(anna, "BusinessFaxNumber"), "09 333");
    // Phone3 is empty in the source, so this field is empty too, unlike the company's business
    // phone below.
    EXPECT_EQ(prop(anna, "OtherTelephoneNumber"), "");
    EXPECT_EQ(prop(anna, "Body"), "\r\n-!MYOB NOTES!-\r\nPays late");
    // Only the custom fields that are not empty are joined, so the empty CustomField2 leaves no
    // blank entry between Gold and North.
    EXPECT_EQ(prop(anna, "User4"), "Gold, North");
    // The categories are each IdentifierID letter upper-cased, followed by CustomField3 and
    // CustomField1 in that order.
    EXPECT_EQ(prop(anna, "Categories"), "A, B, North, Gold");

    const Dispatch acme = itemWhere(contacts, "CompanyName", "Acme Supplies");
    ASSERT_TRUE(acme);
    EXPECT_EQ(prop(acme, "FullName"), "Bo Diaz");  // the address row's contact person
    EXPECT_EQ(prop(acme, "FileAs"), "Acme Supplies");
    // An empty street becomes "N/A" and an empty phone "(none)" for a company, where the
    // individual's empty Phone3 stayed empty.
    EXPECT_EQ(prop(acme, "BusinessAddressStreet"), "N/A");
    EXPECT_EQ(prop(acme, "BusinessAddressState"), "WA");
    EXPECT_EQ(prop(acme, "BusinessAddressCountry"), "");
    EXPECT_EQ(prop(acme, "BusinessTelephoneNumber"), "(none)");
    EXPECT_EQ(com::get(acme.get(), "SelectedMailingAddress").toLong(), 2);
    // No IdentifierID letters and no custom fields leave the categories empty.
    EXPECT_EQ(prop(acme, "Categories"), "");
    EXPECT_EQ(prop(acme, "User3"), "AcmB005");

    // Re-mapped under rule "2" with new notes: one notes section, the user's text kept.
    com::let(anna.get(), "Body", vb::Variant("Met at the fair\r\n-!MYOB NOTES!-\r\nold"));
    com::call(anna.get(), "Save");
    sourceSql("UPDATE Cards SET Notes = 'Pays on time' WHERE CardRecordID = (SELECT MIN(CardRecordID) FROM Cards)");
    connect("15", "2");
    runTransfer();
    EXPECT_EQ(prop(itemWhere(contactsFolder(), "User1", "CUS000001"), "Body"),
              "Met at the fair\r\n-!MYOB NOTES!-\r\nPays on time");
}

// A company file of more than a thousand cards with the bench's naming (every name its own):
// User3 repeats every thousand contact numbers, and cards 1001 to 1050 are made to share the
// three letters and the initial of cards 1 to 50, so fifty pairs share their User3; companies
// share contact persons, so FullName repeats too. Into an empty book every active card gets
// a contact of its own; a second transfer into the same book creates none and updates each
// card's own contact (each card's mobile number is changed between the two).
TEST_F(WholeTransfer, EveryActiveCardKeepsAContactOfItsOwnTwiceOverOneBook) {
    makeCompanyFile(1050);
    // Cards 1 to 50 become active individuals (with a first name of Kim where they had none), and
    // cards 1001 to 1050 copy their twin's first name and the first three letters of its last
    // name; each mobile number names its card, so a contact updated from the wrong card shows a
    // wrong number.
    sourceSql("UPDATE Cards SET IsIndividual = 'Y', IsInactive = 'N',"
              " FirstName = CASE WHEN FirstName = '' THEN 'Kim' ELSE FirstName END WHERE CardRecordID <= 50;"
              "UPDATE Cards SET IsIndividual = 'Y', IsInactive = 'N',"
              " LastName = (SELECT substr(t.LastName, 1, 3) FROM Cards t WHERE t.CardRecordID = Cards.CardRecordID - 1000)"
              "   || 'twin ' || CardRecordID,"
              " FirstName = (SELECT t.FirstName FROM Cards t WHERE t.CardRecordID = Cards.CardRecordID - 1000)"
              " WHERE CardRecordID > 1000;"
              "UPDATE Address SET Phone2 = 'first ' || CardRecordID WHERE Location = 1");
    // Each active card by its name (LastName for a person, CompanyName for a company) and the
    // mobile number its contact must carry.
    const auto expected = [&] {
        // Keyed by "person " or "company " and the name, with double quotes turned into
        // apostrophes as the transfer stores them, so the keys match the contacts' names.
        std::map<std::string, std::string> cards;
        for (const auto& row : sourceRows(
                 "SELECT c.LastName, c.IsIndividual, COALESCE((SELECT a.Phone2 FROM Address a"
                 " WHERE a.CardRecordID = c.CardRecordID AND a.Location = 1), '') FROM Cards c WHERE c.IsInactive <> 'Y'"))
            cards[(row[1] == "N" ? "company " : "person ") + transfer::quotesToApostrophes(row[0])] = row[2];
        return cards;
    };
    const auto stored = [&] {
        std::map<std::string, std::string> contacts;
        std::set<std::string> keys;
        // emplace fails on a second contact of the same name, so a card that got two contacts is
        // reported here, not merely miscounted.
        for (const Dispatch& item : items(contactsFolder())) {
            const std::string company = prop(item, "CompanyName");
            const std::string name = company.empty() ? "person " + prop(item, "LastName") : "company " + company;
            EXPECT_TRUE(contacts.emplace(name, prop(item, "MobileTelephoneNumber")).second) << "two contacts of " << name;
            keys.insert(prop(item, "User3"));
        }
        // The fifty twin pairs share a User3, so there are at least fifty fewer distinct keys than
        // contacts; for example, 1000 contacts allow at most 950 keys.
        EXPECT_LE(keys.size() + 50, contacts.size()) << "cards whose User3 is another card's";
        return contacts;
    };

    connect("15", "2");
    runTransfer();
    const int a = active();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_EQ(counters(), (Counts{1050, a, 0, 0}));
    // The maps are compared whole: the same names, one contact each, each with its own card's
    // mobile number.
    EXPECT_EQ(stored(), expected());

    // Each mobile number changes, so the second comparison shows every card updated its own
    // contact and not its twin's.
    sourceSql("UPDATE Address SET Phone2 = 'second ' || CardRecordID WHERE Location = 1");
    connect("15", "2");
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    const Counts second = counters();
    // Every active card is transferred again, yet the comparison below shows no new contacts were
    // made.
    EXPECT_EQ(second.transferred, a);
    // Inactive cards may find a contact by FullName; they are counted updated and rejected.
    EXPECT_EQ(second.updated - second.rejected, a);
    EXPECT_EQ(stored(), expected());
}

// The inputs the card and its address get, then the state, country and categories the contact must
// show.
struct PackedCase {
    const char* name;
    const char* identification;
    const char* www;
    const char* state;
    const char* country;
    const char* changeControl;
    const char* letters;
    const char* stateOut;
    const char* countryOut;
    const char* categories;
};
void PrintTo(const PackedCase& c, std::ostream* os) { *os << c.name; }

class PackedValues : public WholeTransfer, public ::testing::WithParamInterface<PackedCase> {};

// Values holding the packed fields' separator or escape character reach the contact exactly, as
// values without them always did (the blank before a foreign country is the country's).
TEST_P(PackedValues, ReachTheContactExactly) {
    const PackedCase& c = GetParam();
    makeCompanyFile(2);
    // Makes a SQL literal by doubling single quotes: O'B becomes 'O''B'.
    const auto quoted = [](const char* text) { return "'" + tessadeck::ReplaceAll(text, "'", "''") + "'"; };
    // Only card 1 is shaped; the custom fields are emptied so that the categories come from the
    // IdentifierID letters alone.
    sourceSql("UPDATE Cards SET CardTypeID = 'C', IsIndividual = 'Y', IsInactive = 'N', CustomField1 = '',"
              " CustomField2 = '', CustomField3 = '', CardIdentification = " + quoted(c.identification) +
              ", ChangeControl = " + quoted(c.changeControl) + ", IdentifierID = " + quoted(c.letters) +
              " WHERE CardRecordID = 1;"
              "DELETE FROM Address WHERE CardRecordID = 1;"
              "INSERT INTO Address (AddressID, CardRecordID, Location, Street, City, State, Postcode, Country, WWW)"
              " VALUES (9001, 1, 1, '1 Quay St', 'Auckland', " + quoted(c.state) + ", '1010', " + quoted(c.country) +
              ", " + quoted(c.www) + ")");
    connect();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    // Found by User1, so the identification itself, comma or backslash and all, must reach the
    // contact unchanged.
    const Dispatch item = itemWhere(contactsFolder(), "User1", c.identification);
    ASSERT_TRUE(item);
    EXPECT_EQ(prop(item, "User2"), "MYOBC");
    EXPECT_EQ(prop(item, "WebPage"), c.www);
    EXPECT_EQ(prop(item, "HomeAddressState"), c.stateOut);
    EXPECT_EQ(prop(item, "HomeAddressCountry"), c.countryOut);
    EXPECT_EQ(prop(item, "Categories"), c.categories);
}

// The name generator uses each case's name, which must therefore be a valid test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackedValues,
    ::testing::Values(PackedCase{"Plain", "CUS000001", "www.example.com", "Auckland", "New Zealand", "ab", "xy",
                                 "Auckland", " New Zealand", "X, Y"},
                      PackedCase{"Commas", "CUS,001", "https://example.com/?a=1,2", "Region, North", "New Zealand", "ab,cd",
                                 "xy", "Region, North", " New Zealand", "X, Y"},
                      PackedCase{"CommaInAnAustralianState", "C,", ",", "Region, North", "Australia", ",", ",",
                                 "Region, North", "", ","},
                      PackedCase{"Backslashes", "CUS\\001\\", "\\\\server\\share", "A\\, B", "Fiji\\", "\\",
                                 "x\\", "A\\, B", " Fiji\\", "X, \\"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeTransfer, AccountantsOfficeClientsGoToTheirFolderAndRepeatByClientCode) {
    const std::string dbc = (dir / "clients.dbc").string();
    // A client database of twelve clients, passed to the run in place of a company file.
    makeClientDatabase(12, dbc);
    connect("15", "0", "1");
    runTransfer(dbc);
    // Shows the first prompt, if any, when the run does not complete.
    EXPECT_TRUE(globals::TransferCompleted) << (boxes.empty() ? "" : prompts().front());
    EXPECT_EQ(counters(), (Counts{12, 12, 0, 0}));
    const auto clients = items(subFolder("AO Clients"));
    // Every client goes to the one clients' folder, whatever the folder-per-type setting.
    ASSERT_EQ(clients.size(), 12u);
    for (const Dispatch& item : clients) EXPECT_THAT(prop(item, "User2"), HasSubstr("MYOB"));
    EXPECT_EQ(setting("LastName"), "Accountants Office");
    EXPECT_EQ(setting("CompanyfilePath"), dbc);
    EXPECT_EQ(display.captions[0], "Opening Accountants Office Client file");
    EXPECT_THAT(display.captions, Contains("Preparing Client 12 of 12."));
    const Dispatch folders = Dispatch(com::get(contactsFolder().get(), "Folders").object());
    EXPECT_EQ(com::get(folders.get(), "Count").toLong(), 1) << "only the clients' folder is created";

    connect("15", "0", "1");
    runTransfer(dbc);
    // Under rule "0" each client is rejected because its earlier contact is found by its code, so
    // nothing is saved twice.
    EXPECT_EQ(counters(), (Counts{12, 0, 0, 12})) << "each client's code finds its earlier contact";
    EXPECT_EQ(items(subFolder("AO Clients")).size(), 12u);
}

// Client codes that are empty, differ only in letter case or hold a comma: every client reaches
// the transfer, its whole code in User2, and keeps a contact of its own, also on a second transfer into the same book, which updates
// each client's own contact (each client's mobile number changes between the two).
TEST_F(WholeTransfer, EveryClientKeepsAContactOfItsOwnWhateverItsCode) {
    const std::string dbc = (dir / "clients.dbc").string();
    makeClientDatabase(8, dbc);
    // Codes that differ only in case, two empty codes and two codes with commas; every client must
    // still get a contact of its own.
    const std::vector<std::string> codes = {"ab", "AB", "", "", "Ab", "ab,1", "ab,2", "B000008"};
    std::multiset<std::pair<std::string, std::string>> expected;
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        // Cleared each run so that only that run's mobile numbers are expected.
        expected.clear();
        for (size_t i = 0; i < codes.size(); ++i) {
            const std::string mobile = std::string(run) + " " + std::to_string(i + 1);
            sourceSql("UPDATE clients SET clientcode = '" + codes[i] + "', tel_mob = '" + mobile +
                          "' WHERE rowid = " + std::to_string(i + 1),
                      dbc);
            // A multiset, because the two empty codes give the same "MYOB" User2 with different
            // mobile numbers.
            expected.emplace("MYOB" + codes[i], mobile);
        }
        connect("15", "2");
        runTransfer(dbc);
        ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
        const bool again = std::string(run) == "second";
        // On the second run all eight are transferred and all eight counted as updated, with none
        // rejected.
        EXPECT_EQ(counters(), (Counts{8, 8, again ? 8 : 0, 0}));
        std::multiset<std::pair<std::string, std::string>> stored;
        for (const Dispatch& item : items(contactsFolder()))
            stored.emplace(prop(item, "User2"), prop(item, "MobileTelephoneNumber"));
        EXPECT_EQ(stored, expected);
    }
}

TEST_F(WholeTransfer, AnEmptyCompanyFileCompletesWithNothingWritten) {
    // No cards at all: the run must still complete and end its progress at 100.
    makeCompanyFile(0);
    connect();
    runTransfer();
    EXPECT_TRUE(globals::TransferCompleted);
    EXPECT_EQ(counters(), (Counts{0, 0, 0, 0}));
    EXPECT_EQ(display.captions.back(), "Transfer Complete 0 of 0 Contacts Added.");
    EXPECT_EQ(display.progress.back(), 100.0f);
    EXPECT_THAT(logLines(), Contains("Transfer Complete 0 of 0 Cards Added."));
    EXPECT_TRUE(items(contactsFolder()).empty());
}

TEST_F(WholeTransfer, AFullNameMatchIsTheDuplicateWhenTheKeyFindsNone) {
    makeCompanyFile(10);
    // Every card is made active so that all ten get contacts.
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    runTransfer();
    for (const Dispatch& item : items(contactsFolder())) {
        // Breaks the key each contact was found by, so the second run can only match by FullName.
        com::let(item.get(), "User3", vb::Variant("moved"));
        com::call(item.get(), "Save");
    }
    connect("15", "0");
    runTransfer();
    // All ten found again by FullName are rejected under rule "0", and no extra contacts are
    // written.
    EXPECT_EQ(counters(), (Counts{10, 0, 0, 10}));
    EXPECT_EQ(items(contactsFolder()).size(), 10u);
    EXPECT_THAT(logLines(), ::testing::Not(Contains(HasSubstr("Write Failed"))));
}

TEST_F(WholeTransfer, AClientCodeWithADoubleQuoteFindsItsEarlierContact) {
    const std::string dbc = (dir / "clients.dbc").string();
    makeClientDatabase(3, dbc);
    // A double quote is put at the head of every client code.
    sourceSql("UPDATE clients SET clientcode = 'Q\"' || clientcode", dbc);
    connect("15", "0");
    runTransfer(dbc);
    ASSERT_EQ(counters(), (Counts{3, 3, 0, 0})) << (boxes.empty() ? "" : prompts().front());
    // The quote is stored in User2 as it is, not turned into an apostrophe.
    for (const Dispatch& item : items(contactsFolder())) EXPECT_THAT(prop(item, "User2"), HasSubstr("MYOBQ\""));

    connect("15", "0");
    runTransfer(dbc);
    // The second run finds each earlier contact despite the quote, so all three are rejected.
    EXPECT_EQ(counters(), (Counts{3, 0, 0, 3}));
    EXPECT_EQ(items(contactsFolder()).size(), 3u);
}

TEST_F(WholeTransfer, CancelDuringTheReadEndsBeforeOutlookIsOpened) {
    makeCompanyFile(10);
    connect();
    int yields = 0;
    // Counts the yields the run makes; the fourth sets the cancel flag the session watches.
    vb::setDoEventsHook([&] {
        if (++yields == 4) cancelled = true;  // after the card tables are read and the first card staged
    });
    runTransfer();
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete read from MYOB Workspace."));
    EXPECT_EQ(boxes[0].style, 16);
    EXPECT_EQ(boxes[0].title, "Tessaline");
    // Only the first card was staged before the cancel was seen.
    EXPECT_EQ(globals::CardDeck->get_Count(), 1);
    // Passes when the contacts folder was never made, or was made but left empty.
    EXPECT_FALSE(std::filesystem::exists(contactsDir) && !items(contactsFolder()).empty());
    // No settings are written on a cancelled read.
    EXPECT_EQ(setting("LastName"), "");
}

TEST_F(WholeTransfer, CancelDuringTheExportKeepsWhatWasSavedAndWritesNoSettings) {
    makeCompanyFile(10);
    sourceSql("UPDATE Cards SET IsInactive = 'N'");
    connect();
    // Confirmed while the third card is written: that card finishes, the export stops.
    display.onCaption = [&](const std::string& caption) {
        if (caption == "Transferring Contact 3 of 10.") cancelled = true;
    };
    runTransfer();
    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(prompts(), ElementsAre("Failed to complete transfer to Microsoft Outlook."));
    // Three cards are saved and counted; the other seven are never reached.
    EXPECT_EQ(counters(), (Counts{10, 3, 0, 0}));
    EXPECT_EQ(items(contactsFolder()).size(), 3u);
    // The settings are written only after a completed export.
    EXPECT_EQ(setting("LastUpdate"), "");
}

}  // namespace
}  // namespace transfertest
