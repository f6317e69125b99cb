// Whole transfers of the data ordinary company files and client databases hold: texts longer
// than any fixed column size, reaching every field of the staged card and its contact.

#include <gmock/gmock.h>

#include "companyfile/generate.hpp"
#include "dao/dao.hpp"
#include "state/globals.hpp"
#include "tessaline/workspace_password.hpp"
#include "transfer_fixture.hpp"
#include "vb/strings.hpp"

namespace transfertest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class CompanyFileData : public TransferTest {
protected:
    // The card's column of the company file, as the transfer reads it.
    std::string card(std::int64_t id, const std::string& column) {
        return sourceText("SELECT " + column + " FROM Cards WHERE CardRecordID = " + std::to_string(id));
    }
    std::string address(std::int64_t id, const std::string& column) {
        return sourceText("SELECT " + column + " FROM Address WHERE Location = 1 AND CardRecordID = " + std::to_string(id));
    }
    // The staged card of the shared deck whose last name is `lastName`.
    com::ComPtr<_clsLyrCard> stagedCard(const std::string& lastName) {
        for (const vb::Variant& entry : com::enumerate(static_cast<com::IDispatch*>(globals::CardDeck.get()))) {
            auto staged = com::ComPtr<com::IDispatch>(entry.object()).as<_clsLyrCard>();
            if (staged->get_LastName().text() == lastName) return staged;
        }
        ADD_FAILURE() << "no staged card " << lastName;
        return {};
    }
};

TEST_F(CompanyFileData, TextsLongerThanFiftyCharactersArriveWholeInTheWorkspaceAndTheContact) {
    makeCompanyFile(20);
    connect();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_EQ(globals::CardDeck->get_Count(), 20);
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("Read Failed"))));

    // A company whose name, street, e-mail and web address, contact person, phone, salutation
    // and custom fields each pass 50 characters.
    const std::int64_t company = companyfile::kLongTextsCard;
    const std::string name = card(company, "LastName");
    ASSERT_GT(name.size(), 50u);
    const std::string street = address(company, "Street");
    EXPECT_EQ(street, companyfile::kLongStreet);
    const std::string customFields =
        card(company, "CustomField1") + ", " + card(company, "CustomField2") + ", " + card(company, "CustomField3");

    const auto staged = stagedCard(name);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->get_FirstName().text(), address(company, "ContactName"));
    EXPECT_EQ(staged->get_MiddleName().text(), address(company, "Email"));
    EXPECT_EQ(staged->get_Salutation().text(), address(company, "Salutation"));
    EXPECT_EQ(staged->get_AccountName().text(), customFields);
    EXPECT_EQ(staged->get_Identification().text(),
              "C," + card(company, "CardIdentification") + "," + address(company, "WWW"));

    const Dispatch item = itemWhere(contactsFolder(), "CompanyName", name);
    ASSERT_TRUE(item);
    EXPECT_EQ(prop(item, "FullName"), address(company, "ContactName"));
    EXPECT_EQ(prop(item, "FileAs"), name);
    EXPECT_EQ(prop(item, "BusinessAddressStreet"), street);
    EXPECT_EQ(prop(item, "Email1Address"), address(company, "Email"));
    EXPECT_EQ(prop(item, "WebPage"), address(company, "WWW"));
    EXPECT_EQ(prop(item, "BusinessTelephoneNumber"), address(company, "Phone1"));
    EXPECT_EQ(prop(item, "User4"), customFields);

    // An individual whose street runs over three lines, in a long foreign country.
    const std::int64_t person = companyfile::kMultiLineStreetCard;
    const Dispatch traveller = itemWhere(contactsFolder(), "LastName", card(person, "LastName"));
    ASSERT_TRUE(traveller);
    EXPECT_EQ(prop(traveller, "HomeAddressStreet"), "Unit 4B, Level 2\r\nThe Rialto South Tower\r\n525 Collins Street");
    EXPECT_EQ(prop(traveller, "HomeAddressState"), "Greater London");
    EXPECT_EQ(prop(traveller, "HomeAddressCountry"), " United Kingdom of Great Britain and Northern Ireland");
    EXPECT_EQ(prop(traveller, "Email1Address"), address(person, "Email"));
}

TEST_F(CompanyFileData, TheWorkspaceKeepsItsIndexesOnTheLongTextColumns) {
    makeCompanyFile(20);
    connect();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted);

    const std::string name = card(companyfile::kLongTextsCard, "LastName");
    auto db = dao::engine().OpenDatabase(globals::WorkspacePath, false, true,
                                         "MS Access;pwd=" + tessaline::workspacePassword());
    for (const auto& [table, index, field] : {std::tuple{"Contacts", "LastName", "LastName"},
                                              std::tuple{"Contacts", "Identification", "Identification"},
                                              std::tuple{"Phones", "PhoneNum", "PhoneNum"}}) {
        SCOPED_TRACE(std::string(table) + " index " + index);
        auto definition = db->tableDef(table);
        bool found = false;
        for (const auto& i : definition->Indexes()) {
            if (i->Name() != index) continue;
            found = true;
            EXPECT_EQ(i->FieldNames(), std::vector<std::string>{field});
        }
        EXPECT_TRUE(found);
        for (const auto& f : definition->Fields()) {
            if (f->Name() == field) {
                EXPECT_EQ(f->Type(), dao::dbMemo);
            }
        }
    }
    // A lookup by a long last name, and by one that differs only in letter case, finds the row.
    for (const std::string& wanted : {name, vb::UCase(name)}) {
        auto rs = db->OpenRecordset("SELECT COUNT(*) FROM Contacts WHERE LastName = '" + wanted + "'");
        EXPECT_EQ(rs->get_Collect(vb::Variant(std::int32_t{0})).toLong(), 1) << wanted;
        rs->Close();
    }
    db->Close();
}

TEST_F(CompanyFileData, LongClientTextsArriveWhole) {
    const std::string dbc = (dir / "clients.dbc").string();
    makeClientDatabase(3, dbc);
    const std::string street = "Level 12, Suite 1203, Harbourview Tower, 100 Collins Street";
    const std::string email = "accounts.receivable@harbourview-property-management.com.au";
    const std::string trust = "The Montgomery-Fitzgerald Family Superannuation Fund Pty Ltd";
    sourceSql("UPDATE clients SET addr_1 = '" + street + "', email = '" + email + "', fullname = '" + trust +
                  "', busstruct = 'T', addressee = 'Trustee: Alexandra Montgomery-Fitzgerald (Director)'"
                  " WHERE id_client = 2",
              dbc);
    connect();
    runTransfer(dbc);
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());

    const Dispatch item = itemWhere(contactsFolder(), "CompanyName", trust);
    ASSERT_TRUE(item);
    EXPECT_EQ(prop(item, "BusinessAddressStreet"), street);
    EXPECT_EQ(prop(item, "Email1Address"), email);
    EXPECT_EQ(prop(item, "FullName"), "Trustee: Alexandra Montgomery-Fitzgerald (Director)");
}

// Older company files hold their names in their own code page, Windows-1252, not UTF-8: such a
// name arrives as the same letters in every field it reaches (undecoded, the contact store
// would refuse it: 5, "The value for CompanyName is not UTF-8 text").
TEST_F(CompanyFileData, ANameInTheCompanyFilesCodePageArrivesAsTheSameLetters) {
    makeCompanyFile(16, true);
    const std::string where = " WHERE CardRecordID = " + std::to_string(companyfile::kCodePageCard);
    // The generated name without the number the test world adds to every name.
    sourceSql("UPDATE Cards SET LastName = CAST(X'436166E9204DFC6C6C657220962042697374726F' AS TEXT)" + where);
    ASSERT_EQ(sourceText("SELECT hex(LastName) FROM Cards" + where), "436166E9204DFC6C6C657220962042697374726F");
    connect();
    runTransfer();
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());

    const std::string name = companyfile::kCodePageName;
    ASSERT_EQ(name, "Café Müller – Bistro");
    EXPECT_TRUE(stagedCard(name)) << "the workspace holds the name in its letters";
    const Dispatch item = itemWhere(contactsFolder(), "CompanyName", name);
    ASSERT_TRUE(item);
    EXPECT_EQ(prop(item, "FullName"), name);
    EXPECT_EQ(prop(item, "FileAs"), name);
    EXPECT_EQ(prop(item, "User3"), "Cafn015");
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("Error No:"))));
}

// Client databases leave status flags Null where they were never set: such a flag reads as
// False, and the client transfers like any other.
TEST_F(CompanyFileData, ANullStatusFlagReadsAsFalse) {
    const std::string dbc = (dir / "clients.dbc").string();
    makeClientDatabase(6, dbc);
    ASSERT_EQ(sourceCount("SELECT COUNT(*) FROM clients WHERE id_client = 5 AND non_client IS NULL AND tax_client = 1", dbc), 1);
    ASSERT_EQ(sourceCount("SELECT COUNT(*) FROM clients WHERE id_client = 6 AND non_client = 0 AND tax_client IS NULL", dbc), 1);
    sourceSql("UPDATE clients SET non_client = NULL, tax_client = NULL WHERE id_client = 4", dbc);
    connect();
    runTransfer(dbc);
    ASSERT_TRUE(globals::TransferCompleted) << ::testing::PrintToString(logLines());
    EXPECT_EQ(globals::CardsTotal.value(), 6);
    EXPECT_EQ(globals::CardsTransferred.value(), 6);

    const std::pair<int, std::string> cases[] = {{5, "Client, Tax"}, {6, "Client, NoTax"}, {4, "Client, NoTax"}};
    for (const auto& [client, status] : cases) {
        const std::string where = " FROM clients WHERE id_client = " + std::to_string(client);
        const std::string partner = vb::Trim(sourceText("SELECT partnercd" + where, dbc));
        const Dispatch item = itemWhere(contactsFolder(), "User2", "MYOB" + sourceText("SELECT clientcode" + where, dbc));
        ASSERT_TRUE(item) << client;
        EXPECT_EQ(prop(item, "User4"), partner.empty() ? status : status + ", " + partner) << client;
    }
}

// A read that cannot go on says in its report which card or client, and which step, stopped it;
// the caption and the log line keep their own words.
struct ReadFailure {
    const char* name;
    bool clients;
    const char* sabotage;  // SQL run on the source (clients) or the workspace (cards) before the read
    const char* caption;
    const char* report;    // the custom part of the logged error
};
void PrintTo(const ReadFailure& c, std::ostream* os) { *os << c.name; }

class ReadFailureReport : public CompanyFileData, public ::testing::WithParamInterface<ReadFailure> {};

TEST_P(ReadFailureReport, NamesWhereTheReadStopped) {
    const ReadFailure& c = GetParam();
    const std::string dbc = (dir / "clients.dbc").string();
    if (c.clients) {
        makeClientDatabase(3, dbc);
        sourceSql(c.sabotage, dbc);
        connect();
    } else {
        makeCompanyFile(3);
        connect();
        auto db = dao::engine().OpenDatabase(globals::WorkspacePath, false, false,
                                             "MS Access;pwd=" + tessaline::workspacePassword());
        db->Execute(c.sabotage);
        db->Close();
    }
    runTransfer(c.clients ? dbc : "");

    EXPECT_FALSE(globals::TransferCompleted);
    EXPECT_THAT(display.captions, Contains(c.caption));
    EXPECT_THAT(logLines(), Contains(HasSubstr(std::string(" - Custom Msg: ") + c.report)));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReadFailureReport,
    ::testing::Values(
        ReadFailure{"CardWrittenIntoAWorkspaceWithoutPhoneTags", false, "DELETE FROM PhoneTags",
                    "Read Failed at Card 1.  User Cancel or Check ODBC setup and MYOB Companyfile version.",
                    "Unable to Complete Read from MYOB Companyfile, Data Mapping Error. At card 1 (O'Hara 1,Siobhán), "
                    "while writing the card into the workspace."},
        ReadFailure{"ClientTableMissing", true, "DROP TABLE clients",
                    "Read Failed at Card 1.  User Cancel or Check ODBC setup and AO DBC version.",
                    "Unable to Complete Read from AO, Data Mapping Error. While reading the table clients."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace transfertest
