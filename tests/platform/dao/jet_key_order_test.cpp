// Plain reads of one table come back in key order, as Jet returns them, also where SQLite
// would rather walk an index whose order differs; every other read keeps its own order.
#include <gtest/gtest.h>

#include "key_order.hpp"
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

// One translation case. name labels the test, sqlite is the text given to dao::jet::inKeyOrder,
// and ordered is the text expected back.
struct OrderCase {
    const char* name;
    const char* sqlite;
    const char* ordered;  // nullptr: unchanged
};

// GoogleTest prints parameters through PrintTo, so a failing case shows its name and input
// statement.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name << ": " << c.sqlite; }

class PlainReads : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PlainReads, AreOrderedByTheTablesKey) {
    const OrderCase& c = GetParam();
    // A null ordered means the statement must come back unchanged, so the input itself is
    // expected.
    EXPECT_EQ(dao::jet::inKeyOrder(c.sqlite), c.ordered ? c.ordered : c.sqlite);
}

// The reordered cases are reads of one table with no ORDER BY, grouping, DISTINCT, LIMIT or
// compound. An aggregate or GROUP BY inside a WHERE subquery does not stop the rewrite. The
// appended clause follows the text as given, trailing blank included. It orders by rowid through
// the alias when there is one, otherwise through the table name, bracketed if it was. Quoted,
// backticked or unterminated text and a name with a dollar sign are left alone. The last argument
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Statements, PlainReads,
    ::testing::Values(
        OrderCase{"TagRefresh", "SELECT AddressTagID, AddressTagString, Locked FROM AddressTags ",
                  "SELECT AddressTagID, AddressTagString, Locked FROM AddressTags  ORDER BY AddressTags.rowid"},
        OrderCase{"StarWithFilter", "SELECT * FROM Phones WHERE ContactID = ? AND PhoneNum LIKE 'x%'",
                  "SELECT * FROM Phones WHERE ContactID = ? AND PhoneNum LIKE 'x%' ORDER BY Phones.rowid"},
        OrderCase{"BracketedName", "SELECT * FROM [Account Types]", "SELECT * FROM [Account Types] ORDER BY [Account Types].rowid"},
        OrderCase{"Alias", "select c.FirstName from Contacts as c where c.ContactID > 1",
                  "select c.FirstName from Contacts as c where c.ContactID > 1 ORDER BY c.rowid"},
        OrderCase{"BareAlias", "SELECT c.* FROM Contacts c", "SELECT c.* FROM Contacts c ORDER BY c.rowid"},
        OrderCase{"SubqueryInFilter", "SELECT * FROM Contacts WHERE ContactID IN (SELECT MAX(ContactID) FROM Contacts GROUP BY LastName)",
                  "SELECT * FROM Contacts WHERE ContactID IN (SELECT MAX(ContactID) FROM Contacts GROUP BY LastName) ORDER BY Contacts.rowid"},
        OrderCase{"OwnOrder", "SELECT * FROM Contacts ORDER BY LastName", nullptr},
        OrderCase{"Aggregate", "SELECT MAX(ContactID) FROM Contacts", nullptr},
        OrderCase{"Count", "SELECT COUNT(*) FROM Contacts WHERE LastName = ?", nullptr},
        OrderCase{"Grouped", "SELECT LastName FROM Contacts GROUP BY LastName", nullptr},
        OrderCase{"Distinct", "SELECT DISTINCT LastName FROM Contacts", nullptr},
        OrderCase{"Join", "SELECT * FROM Contacts INNER JOIN Phones ON Phones.ContactID = Contacts.ContactID", nullptr},
        OrderCase{"TwoTables", "SELECT * FROM Contacts, Phones", nullptr},
        OrderCase{"Compound", "SELECT LastName FROM Contacts UNION SELECT PhoneNum FROM Phones", nullptr},
        OrderCase{"Limited", "SELECT * FROM Contacts WHERE ContactID > 1 LIMIT 2", nullptr},
        OrderCase{"FromASubquery", "SELECT * FROM (SELECT * FROM Contacts)", nullptr},
        OrderCase{"NoTable", "SELECT 1", nullptr},
        OrderCase{"IndexChosen", "SELECT * FROM Contacts INDEXED BY x", nullptr},
        OrderCase{"Window", "SELECT LastName, ROW_NUMBER() OVER () FROM Contacts", nullptr},
        OrderCase{"NameInQuotes", "SELECT * FROM 'Contacts'", nullptr},
        OrderCase{"OpenQuote", "SELECT * FROM Contacts WHERE LastName = 'x", nullptr},
        OrderCase{"BacktickedTable", "SELECT * FROM `Contacts` WHERE ContactID = 1", nullptr},
        OrderCase{"DollarInTableName", "SELECT * FROM Contacts$1", nullptr}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A tag table whose text is indexed: an index in another order than the key's, covering the
// columns the tag collections read.
class KeyOrder : public WorkspaceTest {
protected:
    // The text index is built beside the primary key, so SQLite has an index of another order to
    // walk. The five tags are inserted without IDs. The tests below expect them to get IDs 1 to 5
    // in insertion order.
    void SetUp() override {
        WorkspaceTest::SetUp();
        auto t = db->CreateTableDef("AddressTags");
        auto key = t->CreateField("AddressTagID", dao::dbLong);
        key->setAttributes(17);
        t->appendField(key);
        t->appendField(t->CreateField("AddressTagString", dao::dbText));
        db->appendTableDef(t);
        auto pk = t->CreateIndex("PrimaryKey");
        pk->setPrimary(true);
        pk->setUnique(true);
        pk->appendField("AddressTagID");
        t->appendIndex(pk);
        auto byText = t->CreateIndex("AddressTagString");
        byText->appendField("AddressTagString");
        t->appendIndex(byText);
        for (const char* tag : {"Home Street Address", "Work Street Address", "Post Box Address", "Head Office Address",
                                "Other Address"}) {
            db->Execute(std::string("INSERT INTO AddressTags (AddressTagString) VALUES('") + tag + "')");
        }
    }
    // Reads one column by name, as text, from each row until the end.
    std::vector<std::string> column(const std::string& sql, const char* name) {
        std::vector<std::string> out;
        for (auto rs = db->OpenRecordset(sql); !rs->get_Eof(); rs->MoveNext()) {
            out.push_back(rs->get_Collect(vb::Variant(name)).toString());
        }
        return out;
    }
};

TEST_F(KeyOrder, PlainReadsFollowTheKeyWhereAnIndexWouldNot) {
    const std::vector<std::string> byKey = {"1", "2", "3", "4", "5"};
    // The trailing blank matches the TagRefresh case above. The filtered reads below touch the
    // indexed text column, where an index walk would sort by text. They still come back in ID
    // order.
    EXPECT_EQ(column("SELECT AddressTagID, AddressTagString FROM AddressTags ", "AddressTagID"), byKey);
    EXPECT_EQ(column("SELECT AddressTagID, AddressTagString FROM AddressTags WHERE AddressTagString > 'A'", "AddressTagID"),
              byKey);
    EXPECT_EQ(column("SELECT t.AddressTagID FROM AddressTags t WHERE t.AddressTagString LIKE '*Address'", "AddressTagID"),
              byKey);
    // Insertion order Zed, adams, Mills differs from both a case-sensitive sort (Mills, Zed,
    // adams) and a case-insensitive one (adams, Mills, Zed). Any sorting would therefore show.
    db->Execute("INSERT INTO Contacts (LastName) VALUES('Zed')");
    db->Execute("INSERT INTO Contacts (LastName) VALUES('adams')");
    db->Execute("INSERT INTO Contacts (LastName) VALUES('Mills')");
    EXPECT_EQ(column("SELECT LastName FROM Contacts", "LastName"), (std::vector<std::string>{"Zed", "adams", "Mills"}));
}

TEST_F(KeyOrder, OtherReadsKeepTheirOwnOrder) {
    // Sorted by text: Head(4), Home(1), Other(5), Post(3), Work(2). An explicit ORDER BY overrides
    // key order.
    EXPECT_EQ(column("SELECT AddressTagID FROM AddressTags ORDER BY AddressTagString", "AddressTagID"),
              (std::vector<std::string>{"4", "1", "5", "3", "2"}));
    // Only Post Box Address and Work Street Address are greater than 'P', so the count is 2.
    EXPECT_EQ(column("SELECT MAX(AddressTagID) AS Last FROM AddressTags", "Last"), std::vector<std::string>{"5"});
    EXPECT_EQ(column("SELECT COUNT(*) AS Tags FROM AddressTags WHERE AddressTagString > 'P'", "Tags"),
              std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace daotest
