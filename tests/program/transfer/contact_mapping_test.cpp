// The mapping of one staged card onto one contact item of the Outlook stand-in, case by case:
// names of individuals and companies, the duplicate key, addresses and the mailing selector,
// phones by tag, the notes section and the rebuilt categories, re-mapping onto an item that
// already holds values, and contact numbers past 16 bits.

#include <gmock/gmock.h>

#include <utility>
#include <vector>

#include "transfer/contact_mapping.hpp"
#include "transfer/staging.hpp"
#include "transfer_fixture.hpp"
#include "vb/strings.hpp"

namespace transfertest {
namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

// Values of one card, by default the individual Anna Smithers with contact number 1234; each
// helper below changes only the fields its rows test. ScalarFieldsAndTheKey shows the
// identification's second and third fields coming out as User1 and WebPage, and the email, written
// to the card's MiddleName, coming out as Email1Address.
struct CardValues {
    bool individual = true;
    std::string first = "Anna";
    std::string last = "Smithers";
    int contactId = 1234;
    std::string identification = "C,CUS000001,www.example.com";
    std::string email = "anna@example.com";
    // Comma-separated names: the mapping copies the whole text to User4 and adds its parts to
    // Categories in reverse order behind the letters, so "Gold, North" gives "North, Gold".
    std::string accountName;
    // Letters after "CC1," become single upper-case categories placed first, so "CC1,ab" gives "A,
    // B"; the default has no letters.
    std::string accountBsb = "CC1,";
    std::string notes;
    std::vector<std::pair<int, std::string>> addresses;  // tag position, Mailing
    std::vector<std::pair<int, std::string>> phones;     // tag position, number
};

// One row of the table: a card, the properties set on the item before mapping, and the properties
// to check afterwards; properties not listed are never compared.
struct MappingCase {
    const char* name;
    CardValues card;
    Props before;    // the item's properties before the mapping
    Props expected;  // the item's properties after it
    // In the rows that check it: 0 when only the tag-3 address is marked, 2 when the tag-2 address
    // is marked, and 3 when tags 5 and 4 are both marked.
    int selectedMailingAddress = -1;  // -1: not checked
};
// Test listings and failures show the case by its name, not its bytes.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

// A workspace for its tags, cards made as a read phase makes them, and new items to map onto.
class MappingFixture : public TransferTest {
protected:
    // The base setup runs first, then a company file with one card is made and the test connects,
    // all before any card or item is built.
    void SetUp() override {
        TransferTest::SetUp();
        makeCompanyFile(1);
        connect();
    }

    // Builds a card through the same setters and tagging calls a read phase uses, so the mapping
    // gets the card shape it gets in a transfer. Each address and phone is tagged by its position
    // number, and both collections are attached even when empty.
    com::ComPtr<_clsLyrCard> cardOf(const CardValues& values) {
        auto card = transfer::newCard();
        card->let_Identification(vb::Variant(values.identification));
        card->let_AccountBSB(vb::Variant(values.accountBsb));
        card->let_AccountName(vb::Variant(values.accountName));
        card->let_LastName(vb::Variant(values.last));
        card->let_FirstName(vb::Variant(values.first));
        card->let_IsIndividual(values.individual);
        card->let_ClientNotes(vb::Variant(values.notes));
        card->let_MiddleName(vb::Variant(values.email));
        // The contact number goes in as a 32-bit variant, so numbers up to 2147483647 reach the
        // mapping unchanged.
        card->let_ContactID(vb::Variant(std::int32_t{values.contactId}));
        auto addresses = transfer::newAddressColl();
        for (const auto& [tag, mailing] : values.addresses) {
            auto address = transfer::newAddress();
            transfer::tagAddress(*address, tag);
            // Each field carries its tag so it can be traced to its Outlook address: for tag 1 the
            // expected row reads Street 1, City 1 and Zip 1.
            address->let_Street(vb::Variant("Street " + std::to_string(tag)));
            address->let_City(vb::Variant("City " + std::to_string(tag)));
            // The country holds "State n,Country"; WorkAddressMarkedForMail expects tag 1 to give
            // HomeAddressState "State 1" and HomeAddressCountry "Country", so the mapping splits
            // this text at the comma.
            address->let_Country(vb::Variant("State " + std::to_string(tag) + ",Country"));
            address->let_Zip(vb::Variant("Zip " + std::to_string(tag)));
            address->let_Mailing(vb::Variant(mailing));
            addresses->Add(address);
        }
        card->set_AddressColl(addresses);
        auto phones = transfer::newPhoneColl();
        for (const auto& [tag, number] : values.phones) {
            auto phone = transfer::newPhone();
            transfer::tagPhone(*phone, tag);
            phone->let_PhoneNum(vb::Variant(number));
            phones->Add(phone);
        }
        card->set_PhonesColl(phones);
        return card;
    }

    // Adds an unsaved contact to the folder's Items and sets the before properties on it, so a row
    // can start from values left by an earlier transfer or by the user.
    Dispatch newItem(const Props& before) {
        const Dispatch all = Dispatch(com::get(contactsFolder().get(), "Items").object());
        const Dispatch item = Dispatch(com::call(all.get(), "Add", {vb::Variant(std::int32_t{2})}).object());
        for (const auto& [name, value] : before) com::let(item.get(), name, vb::Variant(value));
        return item;
    }
};

class ContactMapping : public MappingFixture, public ::testing::WithParamInterface<MappingCase> {};

// Maps once, then checks each listed property; streaming the name makes a failing line show which
// property differs.
TEST_P(ContactMapping, SetsTheItemsProperties) {
    const MappingCase& c = GetParam();
    const auto card = cardOf(c.card);
    const Dispatch item = newItem(c.before);
    transfer::objMapOutlookContact(*card, *item);
    for (const auto& [name, value] : c.expected) EXPECT_EQ(prop(item, name), value) << name;
    if (c.selectedMailingAddress >= 0) {
        EXPECT_EQ(com::get(item.get(), "SelectedMailingAddress").toLong(), c.selectedMailingAddress);
    }
}

// A company card: the name passed in is its contact person and LastName holds the company. The
// rows show "n/a" treated as no contact person (FullName falls back to the company, FirstName and
// LastName left empty), "" also giving the company as FullName, and "N/A" kept as a name, so the
// check is case-sensitive.
CardValues company(std::string first) {
    CardValues s;
    s.individual = false;
    s.first = std::move(first);
    s.last = "Acme Supplies";
    return s;
}
CardValues individual(std::string first, std::string last, int contactId) {
    CardValues s;
    s.first = std::move(first);
    s.last = std::move(last);
    s.contactId = contactId;
    return s;
}
// Each "with" helper starts from the default individual and changes one part, so a row's
// expectations follow from that part alone.
CardValues withAddresses(std::vector<std::pair<int, std::string>> addresses) {
    CardValues s;
    s.addresses = std::move(addresses);
    return s;
}
CardValues withPhones(std::vector<std::pair<int, std::string>> phones) {
    CardValues s;
    s.phones = std::move(phones);
    return s;
}
CardValues withNotes(std::string notes) {
    CardValues s;
    s.notes = std::move(notes);
    return s;
}
// Sets the account name and appends the category letters to "CC1,".
CardValues withCategories(std::string accountName, std::string letters) {
    CardValues s;
    s.accountName = std::move(accountName);
    s.accountBsb = "CC1," + letters;
    return s;
}

// Separates the user's own text in Body from the program's notes section. The mapping writes the
// user's text, CRLF, this marker, CRLF, then the notes; empty notes drop the marker and everything
// after it, but keep the user's text and its line break.
const std::string kMarker = "-!MYOB NOTES!-";

// User3 is built from up to three letters of LastName, the first letter of FirstName and the
// contact number's last three digits. For example, 1234 gives "Smi"+"A"+"234", Li with no first
// name and 1000 gives "Li000", 5 gives "005" and 40123 gives "123". User2 "MYOBC" matches "MYOB"
// followed by the identification's first field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactMapping,
    ::testing::Values(
        MappingCase{"ScalarFieldsAndTheKey",
                    individual("Anna", "Smithers", 1234),
                    {},
                    {{"Email1Address", "anna@example.com"},
                     {"WebPage", "www.example.com"},
                     {"User1", "CUS000001"},
                     {"User2", "MYOBC"},
                     {"User3", "SmiA234"},
                     {"FirstName", "Anna"},
                     {"LastName", "Smithers"},
                     {"FullName", "Anna Smithers"}}},
        MappingCase{"KeyOfAShortNameWithoutFirstName",
                    individual("", "Li", 1000),
                    {},
                    {{"User3", "Li000"}, {"FullName", "Li"}, {"LastName", "Li"}}},
        MappingCase{"KeyOfASmallContactNumber", individual("Anna", "Smithers", 5), {}, {{"User3", "SmiA005"}}},
        // Contact numbers past 16 bits: the key keeps its form, the rest of the mapping goes on.
        MappingCase{"KeyOfAContactNumberPastSixteenBits",
                    individual("Anna", "Smithers", 40123),
                    {},
                    {{"User3", "SmiA123"}, {"FullName", "Anna Smithers"}, {"LastName", "Smithers"}}},
        MappingCase{"KeyOfTheLargestContactNumber",
                    individual("Anna", "Smithers", 2147483647),
                    {},
                    {{"User3", "SmiA647"}, {"FullName", "Anna Smithers"}}},
        MappingCase{"CompanyWithoutContactPerson",
                    company("n/a"),
                    {},
                    {{"CompanyName", "Acme Supplies"}, {"FullName", "Acme Supplies"}, {"FirstName", ""}, {"LastName", ""}}},
        MappingCase{"CompanyWithEmptyFirstName", company(""), {}, {{"FullName", "Acme Supplies"}}},
        MappingCase{"CompanyWithContactPerson",
                    company("Bo Diaz"),
                    {},
                    {{"CompanyName", "Acme Supplies"}, {"FullName", "Bo Diaz"}}},
        MappingCase{"CompanyWhoseContactIsNamedNAInCapitals", company("N/A"), {}, {{"FullName", "N/A"}}},
        MappingCase{"PostBoxAddressIsNotWritten",
                    withAddresses({{3, "YES"}}),
                    {},
                    {{"HomeAddressStreet", ""}, {"BusinessAddressStreet", ""}, {"OtherAddressStreet", ""}},
                    0},
        MappingCase{"WorkAddressMarkedForMail",
                    withAddresses({{1, "NO"}, {2, "YES"}}),
                    {},
                    {{"HomeAddressStreet", "Street 1"},
                     {"HomeAddressCity", "City 1"},
                     {"HomeAddressState", "State 1"},
                     {"HomeAddressCountry", "Country"},
                     {"HomeAddressPostalCode", "Zip 1"},
                     {"BusinessAddressStreet", "Street 2"},
                     {"BusinessAddressPostalCode", "Zip 2"}},
                    2},
        MappingCase{"OtherAddressMarkedForMail",
                    withAddresses({{5, "YES"}, {4, "YES"}}),
                    {},
                    {{"OtherAddressStreet", "Street 5"}, {"OtherAddressState", "State 5"}},
                    3},
        MappingCase{"PhonesByTag",
                    withPhones({{4, "021"}, {2, "09 2"}, {1, "09 1"}, {5, "09 5"}, {3, "09 3"}}),
                    {},
                    {{"MobileTelephoneNumber", "021"},
                     {"BusinessTelephoneNumber", "09 2"},
                     {"HomeTelephoneNumber", "09 1"},
                     {"OtherTelephoneNumber", "09 5"},
                     {"BusinessFaxNumber", "09 3"}}},
        MappingCase{"RemappingKeepsWhatTheCardHasNoValueFor",
                    withPhones({{2, "09 2"}}),
                    {{"HomeTelephoneNumber", "old home"}, {"HomeAddressStreet", "old street"}},
                    {{"HomeTelephoneNumber", "old home"}, {"HomeAddressStreet", "old street"},
                     {"BusinessTelephoneNumber", "09 2"}}},
        MappingCase{"NotesAddedBehindTheUsersText",
                    withNotes("Pays late"),
                    {{"Body", "Met at the fair"}},
                    {{"Body", "Met at the fair\r\n" + kMarker + "\r\nPays late"}}},
        MappingCase{"NotesReplaceTheProgramsSection",
                    withNotes("Pays on time"),
                    {{"Body", "Met at the fair\r\n" + kMarker + "\r\nPays late"}},
                    {{"Body", "Met at the fair\r\n" + kMarker + "\r\nPays on time"}}},
        MappingCase{"EmptyNotesRemoveTheProgramsSection",
                    withNotes(""),
                    {{"Body", "Met at the fair\r\n" + kMarker + "\r\nold"}},
                    {{"Body", "Met at the fair\r\n"}}},
        MappingCase{"EmptyNotesLeaveABodyWithoutSection", withNotes(""), {{"Body", "Mine"}}, {{"Body", "Mine"}}},
        MappingCase{"AccountNameBecomesCategoriesBehindTheLetters",
                    withCategories("Gold, North", "ab"),
                    {},
                    {{"User4", "Gold, North"}, {"Categories", "A, B, North, Gold"}}},
        MappingCase{"CategoriesOfAnEarlierTransferAreCleared",
                    withCategories("", "x"),
                    {{"User4", "Gold, North"}, {"Categories", "Gold, North"}},
                    {{"User4", ""}, {"Categories", "X"}}},
        MappingCase{"SingleLettersOfAnEarlierTransferAreDropped",
                    withCategories("", "ab"),
                    {{"Categories", "Business, C, Personal"}},
                    {{"User4", ""}, {"Categories", "A, B, Personal, Business"}}},
        MappingCase{"TheWalkStopsAtAnEmptyCategory",
                    withCategories("", ""),
                    {{"Categories", "Red,,Blue"}},
                    {{"Categories", "Red"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The key's digits are the contact number's remainder by 1000 as the format "000" writes it,
// minus sign and all, for every kind of number (the format itself is the oracle).
TEST_F(MappingFixture, KeyDigitsAreTheRemainderAsTheFormatWritesIt) {
    // The list covers zero, numbers around 1000, values past 16 bits, both ends of the 32-bit
    // range and negatives. The lowest is written as -2147483647 - 1 because the literal 2147483648
    // does not fit an int.
    for (const std::int32_t id : {0, 7, 42, 999, 1000, 1001, 40123, 2147483647, -1, -7, -42, -999, -1000, -1234,
                                  -2147483647 - 1}) {
        const auto card = cardOf(individual("Anna", "Smithers", id));
        const Dispatch item = newItem({});
        transfer::objMapOutlookContact(*card, *item);
        // The C++ remainder keeps the sign of the dividend, so -1234 gives -234, the lowest 32-bit
        // number gives -648, and 40123 gives 123.
        EXPECT_EQ(prop(item, "User3"), "SmiA" + vb::Format(vb::Variant(static_cast<std::int32_t>(id % 1000)), "000"))
            << "contact number " << id;
    }
}

struct NotesRunsCase {
    const char* name;
    std::string body;                // the item's Body before the first transfer
    std::vector<std::string> notes;  // the card's notes in each transfer, in order
    std::string expected;            // the Body after them
};
void PrintTo(const NotesRunsCase& c, std::ostream* os) { *os << c.name; }

class NotesOverRuns : public MappingFixture, public ::testing::WithParamInterface<NotesRunsCase> {};

// Notes that come and go over many transfers leave what the last ones leave: the sequence run
// once or twice over gives the same Body, and nothing grows.
TEST_P(NotesOverRuns, LeaveTheBodyTheLastRunsGive) {
    const NotesRunsCase& c = GetParam();
    // One item is kept across every mapping and both rounds, so each mapping starts from the Body
    // the previous one left. The second round repeats the sequence on that result and must give
    // the same Body, which shows the section is replaced rather than appended.
    const Dispatch item = newItem({{"Body", c.body}});
    for (int round = 1; round <= 2; ++round) {
        // A fresh default card for each run, differing from the others only in its notes.
        for (const std::string& notes : c.notes) transfer::objMapOutlookContact(*cardOf(withNotes(notes)), *item);
        EXPECT_EQ(prop(item, "Body"), c.expected) << "after the runs " << round << " time(s)";
    }
}

// The rows pin the section's layout: from an empty Body the notes still follow a line break, a
// Body already ending in CRLF gets no second one, only the last notes remain, and empty notes on
// an empty Body leave it empty.
INSTANTIATE_TEST_SUITE_P(
    Sequences, NotesOverRuns,
    ::testing::Values(
        NotesRunsCase{"NotesComeBack", "", {"Key under mat", "", "Key under mat"}, "\r\n" + kMarker + "\r\nKey under mat"},
        NotesRunsCase{"NotesComeBackBehindTheUsersText",
                      "Met at the fair",
                      {"Key", "", "Key"},
                      "Met at the fair\r\n" + kMarker + "\r\nKey"},
        NotesRunsCase{"NotesGoAgain", "Met at the fair", {"Key", ""}, "Met at the fair\r\n"},
        NotesRunsCase{"ABodyEndingInALineBreak", "Met at the fair\r\n", {"Key"}, "Met at the fair\r\n" + kMarker + "\r\nKey"},
        NotesRunsCase{"NotesChangeEveryRun", "", {"one", "two", "", "three"}, "\r\n" + kMarker + "\r\nthree"},
        NotesRunsCase{"AnEmptyBodyStaysEmpty", "", {""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace transfertest
