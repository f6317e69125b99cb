// The client record: the four setter kinds with their Null handling and errors, the labels,
// loaded values, and the declaration of the 108 columns.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ao_clients_fixture.hpp"
#include "case_names.hpp"
#include "com/create.hpp"
#include "vb_error_matchers.hpp"

namespace {

using recordlibtest::create;
using testenv::expectVbError;
using tessadeck::frame::SetterKind;

const vb::Variant kEmpty;
const vb::Date kDay = vb::Date::fromParts(2004, 8, 1);

struct SetterCase {
    const char* name;
    const char* property;
    vb::Variant given;
    vb::Variant stored;  // what the get returns afterwards (when no error)
    int32_t error = 0;   // or the error the let raises
};

std::ostream& operator<<(std::ostream& os, const SetterCase& c) {
    return os << c.name << ": " << c.property << " <- '" << c.given.text() << "' (type "
              << static_cast<int>(c.given.type()) << ")";
}

class ClientSetters : public recordlibtest::ScriptedTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(ClientSetters, StoreOrRefuseAsTheirKindSays) {
    const SetterCase& c = GetParam();
    auto record = create<clsAOClients>();
    com::IDispatch* obj = record.get();
    if (c.error == 0) {
        com::let(obj, c.property, c.given);
        EXPECT_EQ(com::get(obj, c.property), c.stored);
        EXPECT_EQ(com::get(obj, c.property).type(), c.stored.type());
        return;
    }
    com::let(obj, c.property, "7");  // a refused value leaves what was held
    const std::string source = std::string("Clients.") + c.property + " (Clients." + c.property + ")";
    expectVbError(c.error, [&] { com::let(obj, c.property, c.given); }, source,
                  c.error == 6 ? "Overflow" : "Type Mismatch");
    EXPECT_EQ(com::get(obj, c.property), vb::Variant("7"));
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, ClientSetters,
    ::testing::Values(
        // text: Null becomes "", anything else is kept as it is
        SetterCase{"TextNullBecomesEmptyText", "Surname", vb::Null, vb::Variant("")},
        SetterCase{"TextKeepsANumber", "Surname", 42, vb::Variant(42)},
        SetterCase{"TextKeepsEmpty", "Surname", kEmpty, kEmpty},
        SetterCase{"TextKeepsApostrophes", "Surname", "O'Brien", vb::Variant("O'Brien")},
        // numeric: Null becomes "", the empty text and Empty pass, other values must be numbers
        SetterCase{"NumericNullBecomesEmptyText", "Current", vb::Null, vb::Variant("")},
        SetterCase{"NumericKeepsEmptyText", "Current", "", vb::Variant("")},
        SetterCase{"NumericKeepsEmpty", "Current", kEmpty, kEmpty},
        SetterCase{"NumericKeepsNumericText", "Current", "12", vb::Variant("12")},
        SetterCase{"NumericKeepsADouble", "Current", 3.5, vb::Variant(3.5)},
        SetterCase{"NumericKeepsBlanksAroundANumber", "Id_client", " -4 ", vb::Variant(" -4 ")},
        SetterCase{"NumericRefusesText", "Current", "abc", kEmpty, 13},
        SetterCase{"NumericRefusesADate", "Current", vb::Variant(kDay), kEmpty, 13},
        SetterCase{"NumericRefusesGroupSeparators", "Hecs", "1,000", kEmpty, 13},
        SetterCase{"NumericRefusesSql", "U_dob", "1 OR 1=1", kEmpty, 13},
        // integer: Null becomes ""; then the numeric test ("" fails it) and -32767..32768
        SetterCase{"IntegerNullBecomesEmptyText", "Balmonth", vb::Null, vb::Variant("")},
        SetterCase{"IntegerKeepsTheHighest", "Balmonth", 32768, vb::Variant(32768)},
        SetterCase{"IntegerKeepsTheLowest", "Balmonth", -32767, vb::Variant(-32767)},
        SetterCase{"IntegerKeepsAFractionInRange", "Balmonth", -32767.5, vb::Variant(-32767.5)},
        SetterCase{"IntegerKeepsNumericText", "Balmonth", "6", vb::Variant("6")},
        SetterCase{"IntegerRefusesAboveTheHighest", "Balmonth", 32769, kEmpty, 6},
        SetterCase{"IntegerRefusesAFractionAboveTheHighest", "Balmonth", 32768.5, kEmpty, 6},
        SetterCase{"IntegerRefusesMinus32768", "Balmonth", -32768, kEmpty, 6},
        SetterCase{"IntegerRefusesEmptyText", "Taxlvl_cur", "", kEmpty, 13},
        SetterCase{"IntegerRefusesText", "U_noofdir", "abc", kEmpty, 13},
        // unchecked: anything, Null kept
        SetterCase{"UncheckedKeepsNull", "Startdate", vb::Null, vb::Variant(vb::Null)},
        SetterCase{"UncheckedKeepsText", "Photo", "abc", vb::Variant("abc")},
        SetterCase{"UncheckedKeepsADate", "U_date", vb::Variant(kDay), vb::Variant(kDay)}),
    recordlibtest::caseName);

TEST(ClientRecord, StartsEmptyAndNotLoading) {
    fakedao::reset();
    auto record = create<clsAOClients>();
    EXPECT_FALSE(record->get_mbLoading());
    for (const char* p : {"Clientcode", "ClientID", "Balmonth", "Startdate", "Current", "Agentcd"})
        EXPECT_TRUE(com::get(record.get(), p).isEmpty()) << p;
}

TEST(ClientRecord, LoadedValuesFollowLetsWhileLoadingOnly) {
    auto record = com::make<tessadeck::ao::ClientsRecord>();
    auto& state = record->state();
    using Col = tessadeck::ao::ClientsCol;

    record->let_mbLoading(true);
    record->let_Surname("Smith");
    record->let_Current(1);
    EXPECT_THROW(record->let_Current("abc"), vb::Error);  // refused while loading: neither value changes
    record->let_mbLoading(false);
    record->let_Surname("Jones");
    EXPECT_EQ(state.current(Col::Surname), vb::Variant("Jones"));
    EXPECT_EQ(state.loaded(Col::Surname), vb::Variant("Smith"));
    EXPECT_EQ(state.current(Col::Current), vb::Variant(1));
    EXPECT_EQ(state.loaded(Col::Current), vb::Variant(1));
    EXPECT_TRUE(state.loaded(Col::Balmonth).isEmpty());
}

// A record keeps a loaded value apart from the current one only where the two differ (a bit for
// an Empty one below column 64, a side list otherwise), which saves instructions and memory on
// every staged card. The plain form it stands for, two values per property, is its oracle here:
// any sequence of lets, refused ones included, with loading switched on and off, must leave the
// same current and loaded values in both. The client record has columns on both sides of 64.
TEST(ClientRecord, LoadedValuesMatchAPlainSecondCopyOfEveryProperty) {
    auto record = com::make<tessadeck::ao::ClientsRecord>();
    auto& state = record->state();
    const int columns = static_cast<int>(state.decl().columns.size());
    ASSERT_GT(columns, 64);
    const std::vector<vb::Variant> pool{vb::Variant(), vb::Null, vb::Variant(7), vb::Variant(-3),
                                        vb::Variant("0042"), vb::Variant("O'Hara"), vb::Variant(""),
                                        vb::Variant(std::string(40, 'x'))};
    std::vector<vb::Variant> current(static_cast<size_t>(columns)), loaded(static_cast<size_t>(columns));
    // The same type and content (the runtime's = takes Empty and "" as equal).
    const auto same = [](const vb::Variant& a, const vb::Variant& b) {
        return a.type() == b.type() && (a.isEmpty() || a.isNull() || a == b);
    };
    const auto expectSame = [&](int column, int step) {
        const size_t at = static_cast<size_t>(column);
        EXPECT_TRUE(same(state.current(column), current[at])) << "column " << column << ", step " << step;
        EXPECT_TRUE(same(state.loaded(column), loaded[at])) << "column " << column << ", step " << step;
    };

    std::mt19937 random(20261215);
    for (int step = 0; step < 4000; ++step) {
        if (random() % 16 == 0) state.loading = !state.loading;
        // Mostly a few columns, as a row is loaded and then edited, with every column now and then.
        const int column = random() % 4 ? static_cast<int>(random() % 6) * 13 % columns
                                        : static_cast<int>(random() % static_cast<unsigned>(columns));
        const vb::Variant& value = pool[random() % pool.size()];
        try {
            state.let(column, value);
        } catch (const vb::Error&) {
            expectSame(column, step);  // refused: neither value changed
            continue;
        }
        // What the setter stored (Null may have become the empty text) is the new current value.
        current[static_cast<size_t>(column)] = state.current(column);
        if (state.loading) loaded[static_cast<size_t>(column)] = current[static_cast<size_t>(column)];
        expectSame(column, step);
        if (step % 200 == 0)
            for (int c = 0; c < columns; ++c) expectSame(c, step);
    }
    for (int c = 0; c < columns; ++c) expectSame(c, -1);
}

// The declaration: 77 text, 23 numeric, 4 integer and 4 unchecked columns, each labelled
// " (Clients.<property>)" except four whose label differs in letter case.
TEST(ClientDeclaration, KindsAndLabels) {
    const auto& columns = tessadeck::ao::clientsDecl().columns;
    ASSERT_EQ(columns.size(), 108u);
    std::map<SetterKind, int> kinds;
    for (const auto& c : columns) ++kinds[c.kind];
    EXPECT_EQ(kinds[SetterKind::Text], 77);
    EXPECT_EQ(kinds[SetterKind::NumericOrBlank], 23);
    EXPECT_EQ(kinds[SetterKind::Integer], 4);
    EXPECT_EQ(kinds[SetterKind::Date], 4);

    const std::map<std::string, std::string> differing = {{"ClientID", " (Clients.Clientid)"},
                                                          {"FirstName", " (Clients.Firstname)"},
                                                          {"ACN", " (Clients.Acn)"},
                                                          {"ABN", " (Clients.Abn)"}};
    for (const auto& c : columns) {
        const std::string name(c.name);
        const auto d = differing.find(name);
        EXPECT_EQ(c.label, d != differing.end() ? d->second : " (Clients." + name + ")") << name;
        EXPECT_EQ(c.checkSource, "Clients." + name);
    }
    EXPECT_EQ(columns[tessadeck::ao::ClientsCol::V00230008a].name, "V00230008a");
    EXPECT_EQ(columns[tessadeck::ao::ClientsCol::Agentcd].name, "Agentcd");
}

TEST(ClientDeclaration, InterfacesInMemberOrderAndCreatableOnly) {
    const com::InterfaceInfo& record = _clsAOClients::typeInfo();
    ASSERT_EQ(record.members.size(), 2u + 216u + 2u);
    EXPECT_EQ(record.members[0].name, "mbLoading");
    EXPECT_EQ(record.members[0].kind, com::InvokeKind::PropertyGet);
    EXPECT_EQ(record.members[2].name, "Clientcode");
    EXPECT_EQ(record.members[2].kind, com::InvokeKind::PropertyLet);
    EXPECT_EQ(record.members[3].kind, com::InvokeKind::PropertyGet);
    EXPECT_EQ(record.members[217].name, "Agentcd");
    EXPECT_EQ(record.members[218].name, "Update");
    EXPECT_EQ(record.members[219].name, "Add");

    std::vector<std::string> names;
    for (const auto& m : _clsAOClientsColl::typeInfo().members) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"RefreshFilter", "RefreshFilter", "SearchBy", "SearchBy", "SearchFor",
                                               "SearchFor", "Operator", "Operator", "SortOrder", "SortOrder", "Count",
                                               "Item", "NewEnum", "Add", "Refresh"}));
    const auto& item = _clsAOClientsColl::typeInfo().members[11];
    EXPECT_EQ(item.dispId, com::DISPID_VALUE);
    EXPECT_EQ(item.params.at(0).type, "Long");
    EXPECT_EQ(clsAOClients::typeFlags, 0x2u);
    EXPECT_EQ(clsAOClientsColl::typeFlags, 0x2u);
    const std::string listing = com::describe(tessadeck::typeLibrary());
    EXPECT_NE(listing.find("class clsAOClients {20F3A1BE-A967-4601-9B6B-C84BDE19C748} flags 0x2 progid "
                           "Tessadeck.clsAOClients"),
              std::string::npos);
    EXPECT_NE(listing.find("interface _clsAOClients {88AAE0B9-0A30-413E-BA6E-DE68A130BBD0}"), std::string::npos);
    EXPECT_NE(listing.find("class clsAOClientsColl {F9C92A0E-3811-4B94-A07E-807FACC05B0E} flags 0x2"),
              std::string::npos);
}

}  // namespace
