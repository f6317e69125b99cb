// The deck's Add hands a card of its own the rows it has just written instead of reading them
// back. The read-back stays the oracle: for generated decks, a card right after Add and the same
// card after Refresh (which reads every row back) hold the same records, value for value, type
// for type, loaded values included, and their views the same items under the same keys. The
// tags are read once and again only after the library wrote a tag table.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "card.hpp"
#include "card_deck.hpp"
#include "com/create.hpp"
#include "managers.hpp"
#include "roles.hpp"
#include "schema/workspace_schema.hpp"
#include "vb/ascii.hpp"
#include "workspace_fixture.hpp"

namespace {

using namespace tessadeck::workspace;
using tessadeck::frame::RecordState;
using Lines = std::vector<std::string>;

const char* const kAddressTags[] = {"Home Street Address", "Work Street Address", "Post Box Address",
                                    "Head Office Address", "Other Address"};
const char* const kPhoneTags[] = {"Home", "Work", "Fax", "Mobile", "Other"};

// A value's type and text; a long text by its start, its length and a hash of the whole.
std::string describe(const vb::Variant& v) {
    switch (v.type()) {
        case vb::VarType::Empty: return "Empty";
        case vb::VarType::Null: return "Null";
        case vb::VarType::Object: return "Object";
        default: break;
    }
    std::string text = v.text();
    if (text.size() > 60)
        text = text.substr(0, 30) + "... (" + std::to_string(text.size()) + " bytes, hash " +
               std::to_string(std::hash<std::string>{}(text)) + ")";
    return std::to_string(static_cast<int>(v.type())) + ":" + text;
}

void expectSameLines(const Lines& written, const Lines& readBack) {
    ASSERT_EQ(written.size(), readBack.size());
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], readBack[i]);
}

// Every column of a record: its current and loaded value, and whether it is loading.
void describeRecord(Lines& out, const std::string& what, const RecordState& state) {
    out.push_back(what + " loading=" + std::to_string(state.loading));
    const auto& columns = state.decl().columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i);
        out.push_back(what + "." + std::string(columns[i].name) + " = " + describe(state.current(c)) +
                      " loaded " + describe(state.loaded(c)));
    }
}

// A view's filters and items in order, each item's values and the position its tag text finds.
template <class Item, class View>
void describeView(Lines& out, const std::string& what, View& view, std::string_view tagName) {
    out.push_back(what + " filter=" + view.get_RefreshFilter() + " sort=" + view.get_SortOrder() +
                  " count=" + std::to_string(view.get_Count()));
    for (int32_t at = 1; at <= view.get_Count(); ++at) {
        auto item = view.get_Item(vb::Variant(at));
        RecordState* state = tessadeck::frame::columnStateOf<Item>(item.get());
        ASSERT_NE(state, nullptr);
        describeRecord(out, what + "[" + std::to_string(at) + "]", *state);
        const std::string key = com::get(item.get(), tagName).text();
        out.push_back(what + "[" + std::to_string(at) + "] under its tag text: " +
                      (view.get_Item(vb::Variant(key)) == item ? "itself" : "another"));
    }
}

Lines describeCard(CardImpl& card) {
    Lines out;
    describeRecord(out, "contact", *tessadeck::frame::columnStateOf<ContactsRecord>(card.contactRow().get()));
    describeRecord(out, "options", *tessadeck::frame::columnStateOf<ContactOptsRecord>(card.optionsRow().get()));
    describeView<CAddressItem>(out, "address", *card.get_AddressColl(), "AddressTag");
    describeView<CPhoneItem>(out, "phone", *card.get_PhonesColl(), "PhoneTag");
    for (const char* name : {"PrefAddress", "PrefPhone", "DispPhone", "MailAddress"})
        out.push_back(std::string(name) + " = " + describe(com::get(static_cast<_clsLyrCard*>(&card), name)));
    return out;
}

// Values of every kind a card is given: unset, empty and blank texts, apostrophes, long texts,
// Windows-1252 text (as UTF-8, and as bytes that are no UTF-8), numbers of every width, a
// Boolean and a date; `shortOnly` keeps to what a 50-character column takes.
class Values {
public:
    explicit Values(unsigned seed) : random_(seed) {}

    std::optional<vb::Variant> any(bool shortOnly = false) {
        static const std::vector<vb::Variant> kShort = {
            vb::Variant(""), vb::Variant(" "), vb::Variant("Ann"), vb::Variant("O'Neil"), vb::Variant("''"),
            vb::Variant("Caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9CZo\xC3\xAB\xE2\x80\x9D \xE2\x82\xAC\xE2\x84\xA2"),
            vb::Variant("\x80\x92\xE9t\xE9"), vb::Variant("NULL"), vb::Variant("? :name [x]"),
            vb::Variant(int16_t{42}), vb::Variant(int32_t{-70000}), vb::Variant(2.5), vb::Variant(1e20),
            vb::Variant(true), vb::Variant(vb::Date{45123.25}), vb::Variant("0012.50")};
        const int pick = pick_(random_);
        if (pick < 10) return std::nullopt;
        if (!shortOnly && pick >= 90) {
            std::string text;
            while (text.size() < 600) text += "Line \xC2\xBD of O'Brien\xE2\x80\x99s notes. ";
            return vb::Variant(text);
        }
        return kShort[static_cast<size_t>(pick) % kShort.size()];
    }
    // A tag text: one of `tags`, another text, or none.
    std::optional<vb::Variant> tag(std::span<const char* const> tags) {
        const int pick = pick_(random_);
        if (pick < 10) return std::nullopt;
        if (pick < 20) return vb::Variant("No Such Tag");
        if (pick < 25) return vb::Variant("");
        return vb::Variant(tags[static_cast<size_t>(pick) % tags.size()]);
    }
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(random_); }

private:
    std::mt19937 random_;
    std::uniform_int_distribution<int> pick_{0, 99};
};

class WrittenCards : public recordlibtest::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        for (const char* t : kAddressTags)
            execute(std::string("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('") + t + "', 'YES')");
        for (const char* t : kPhoneTags)
            execute(std::string("INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('") + t + "', 'YES')");
        // Held open, as the program holds its tag collections, so that each operation's
        // connection joins the open database instead of checking its password anew.
        open_ = com::make<PhoneTagsCollection>();
        sent();
    }
    void TearDown() override {
        open_.reset();
        WorkspaceTest::TearDown();
    }
    com::ComPtr<PhoneTagsCollection> open_;

    com::ComPtr<CardImpl> generatedCard(Values& v) {
        auto card = com::make<CardImpl>();
        auto set = [&](void (CardImpl::*let)(const vb::Variant&), std::optional<vb::Variant> value) {
            if (value) (card.get()->*let)(*value);
        };
        set(&CardImpl::let_FirstName, v.any());
        set(&CardImpl::let_MiddleName, v.any());
        set(&CardImpl::let_LastName, v.any());
        set(&CardImpl::let_Salutation, v.any());
        set(&CardImpl::let_Occupation, v.any());
        set(&CardImpl::let_Identification, v.any());
        set(&CardImpl::let_ClientNotes, v.any());
        set(&CardImpl::let_AccountName, v.any());
        set(&CardImpl::let_AccountNumber, v.any(true));
        set(&CardImpl::let_AccountBSB, v.any());
        const char* const kinds[] = {"Other", "Owner", "Tenant", "Trades", "owner", ""};
        if (v.upTo(6) < 6) card->let_ClientType(vb::Variant(kinds[v.upTo(5)]));
        if (v.upTo(2) > 0) card->let_IsActive(v.upTo(1) == 0);
        if (v.upTo(2) > 0) card->let_IsIndividual(v.upTo(1) == 0);
        set(&CardImpl::let_PrefAddress, v.tag(kAddressTags));
        set(&CardImpl::let_MailAddress, v.tag(kAddressTags));
        set(&CardImpl::let_PrefPhone, v.tag(kPhoneTags));
        set(&CardImpl::let_DispPhone, v.tag(kPhoneTags));
        // View items are held under their tag ids, which must differ within a view.
        int32_t id = 1;
        for (int n = v.upTo(3); n > 0; --n) {
            com::ComPtr<_clsCAddress> a = com::make<CAddressItem>()->self();
            a->let_AddressTagID(id++);
            if (auto tag = v.tag(kAddressTags)) a->let_AddressTag(*tag);
            for (auto let : {&_clsCAddress::let_Street, &_clsCAddress::let_City, &_clsCAddress::let_Country,
                             &_clsCAddress::let_Zip})
                if (auto value = v.any()) (a.get()->*let)(*value);
            card->get_AddressColl()->Add(a);
        }
        for (int n = v.upTo(4); n > 0; --n) {
            com::ComPtr<_clsCPhone> p = com::make<CPhoneItem>()->self();
            p->let_PhoneTagID(id++);
            if (auto tag = v.tag(kPhoneTags)) p->let_PhoneTag(*tag);
            if (auto number = v.any()) p->let_PhoneNum(*number);
            card->get_PhonesColl()->Add(p);
        }
        return card;
    }

    // Whether `statements` load rows of `table` (a list of columns; a key's read-back names one).
    static bool reads(const std::vector<std::string>& statements, std::string_view table) {
        return std::any_of(statements.begin(), statements.end(), [&](const std::string& s) {
            return s.starts_with("SELECT ") && s.find(", ") < s.find(" FROM ") &&
                   s.find(std::string(" FROM ") + std::string(table) + " ") != std::string::npos;
        });
    }
};

TEST_F(WrittenCards, ACardAfterAddHoldsWhatReadingItBackGives) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Values values(seed);
        auto deck = com::make<CardDeckImpl>();
        for (int n = 0; n < 12; ++n) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", card " + std::to_string(n + 1));
            com::ComPtr<CardImpl> card = generatedCard(values);
            com::ComPtr<_clsLyrCard> given = card->self();
            ASSERT_TRUE(deck->Add(given));
            const auto statements = sent();
            for (const char* table : {"Contacts", "ContactOpts", "Addresses", "Phones"})
                EXPECT_FALSE(reads(statements, table)) << table << " read back";
            const Lines written = describeCard(*card);
            card->Refresh();
            expectSameLines(written, describeCard(*card));
            sent();
        }
    }
}

TEST_F(WrittenCards, AddSendsItsInsertsAndTheirKeysOnlyAndReadsTheTagsAgainOnlyAfterTheyWereWritten) {
    auto deck = com::make<CardDeckImpl>();
    auto add = [&](const char* street) {
        com::ComPtr<_clsLyrCard> card = com::make<CardImpl>()->self();
        card->let_LastName("Lee");
        card->let_PrefAddress("Garden Address");
        com::ComPtr<_clsCAddress> a = com::make<CAddressItem>()->self();
        a->let_AddressTagID(1);
        a->let_AddressTag("Garden Address");
        a->let_Street(street);
        card->get_AddressColl()->Add(a);
        EXPECT_TRUE(deck->Add(card));
        return card;
    };
    add("1 First St");
    const Lines first = sent();
    EXPECT_EQ(first, (Lines{"SELECT AddressTagID, AddressTagString, Locked FROM AddressTags ",
                            "SELECT PhoneTagID, PhoneTagString, Locked FROM PhoneTags ",
                            "INSERT INTO Contacts (  LastName, CategoryID1, CategoryID2, Inactive, Individual) "
                            "VALUES(  'Lee', 7, 7, 'NO', 'NO')",
                            "SELECT MAX(ContactID) FROM Contacts",
                            "INSERT INTO ContactOpts (AddressTagID, PhoneTagID, DispPhoneID1, ContactID) VALUES(1, 1, 1, 1)",
                            "SELECT ContactID FROM ContactOpts WHERE ContactID = 1",
                            "INSERT INTO Addresses (Street, Mailing, ContactID) VALUES('1 First St', 'NO', 1)",
                            "SELECT MAX(AddressID) FROM Addresses"}));
    add("2 Second St");
    EXPECT_EQ(sent().size(), first.size() - 2) << "the tags are kept";

    // A tag the library writes is seen by the next Add: the preferred address now names it.
    com::ComPtr<_clsAddressTags> garden = com::make<AddressTagsRecord>()->self();
    garden->let_AddressTagString("Garden Address");
    com::make<AddressTagsCollection>()->Add(garden);
    auto third = add("3 Third St");
    EXPECT_TRUE(reads(sent(), "AddressTags"));
    EXPECT_EQ(rows("SELECT AddressTagID FROM ContactOpts WHERE ContactID = 3"), (std::vector<std::vector<std::string>>{{"6"}}));
    EXPECT_EQ(third->get_AddressColl()->get_Item(vb::Variant("Garden Address"))->get_Street(), vb::Variant("3 Third St"));

    // So is another workspace path, even one naming the same file.
    add("4 Fourth St");
    EXPECT_FALSE(reads(sent(), "AddressTags"));
    tessadeck::Globals::gsDatabaseName = (dir / "." / "myContacts.wks").string();
    add("5 Fifth St");
    EXPECT_TRUE(reads(sent(), "AddressTags"));
}

// A value whose stored form the engine decides (a number that is no whole number of 16 or 32
// bits) is not foretold: the record is left as Add left it, and the deck reads the card back.
TEST_F(WrittenCards, ARecordWhoseStoredFormIsNotKnownIsLeftToBeReadBack) {
    auto contact = com::make<ContactsRecord>();
    contact->let_LastName("Lee");
    contact->let_CategoryID1(int16_t{7});
    contact->let_CategoryID2(7.0);
    com::ComPtr<_clsContacts> row = contact->self();
    com::make<ContactsCollection>()->Add(row);
    EXPECT_FALSE(contact->state().loadAsStored());
    EXPECT_EQ(contact->get_CategoryID2(), vb::Variant(7.0));
    EXPECT_TRUE(contact->state().loaded(ContactsCol::LastName).isEmpty()) << "nothing changed";

    contact->let_CategoryID2(int16_t{7});
    com::make<ContactsCollection>()->Add(row);
    ASSERT_TRUE(contact->state().loadAsStored());
    EXPECT_EQ(contact->get_CategoryID1(), vb::Variant(int32_t{7}));
    EXPECT_EQ(contact->state().loaded(ContactsCol::LastName), vb::Variant("Lee"));
    EXPECT_EQ(contact->get_FirstName(), vb::Variant(""));
}

// What the deck takes a left-out column to hold is what the workspace schema gives it: 0 for
// the columns each table declares, Null (no default) for every other.
TEST(WrittenCardDefaults, AreTheWorkspaceSchemasDefaults) {
    const tessadeck::frame::TableDecl* decls[] = {
        &ContactsDecl(),  &ContactOptsDecl(),  &AddressesDecl(), &PhonesDecl(),    &EmailsDecl(),
        &AddressTagsDecl(), &PhoneTagsDecl(), &CategoryTagsDecl(), &EmailTagsDecl(), &OwnersDecl(),
        &TenantsDecl(),   &TradesPersonDecl(), &ManagersDecl};
    for (const auto* decl : decls) {
        const schema::TableSchema* table = schema::findTable(decl->table);
        ASSERT_NE(table, nullptr) << decl->table;
        for (size_t i = 0; i < decl->columns.size(); ++i) {
            const std::string_view name = decl->columns[i].name;
            const auto field = std::find_if(table->Fields.begin(), table->Fields.end(), [&](const auto& f) {
                return vb::ascii::equalsIgnoringCase(f.Name, name);
            });
            ASSERT_NE(field, table->Fields.end()) << decl->table << "." << name;
            const bool zero = std::find(decl->zeroDefaults.begin(), decl->zeroDefaults.end(), static_cast<int>(i)) !=
                              decl->zeroDefaults.end();
            EXPECT_EQ(field->DefaultValue, zero ? "0" : "") << decl->table << "." << name;
        }
    }
}

}  // namespace
