/*
 * Declares the column lists of four tables as fixed arrays, wraps each in a named Table, and turns
 * any Table into SQL text: createTableSql emits the definition and insertSql a parameterised
 * insert. Both walk the columns in array order, so an insert's placeholders match the table's
 * columns position by position, and a row bound to that insert must list its values in the same
 * order. The accessors hand out references to namespace-level Table objects that live for the
 * whole program.
 */
#include "companyfile/schema.hpp"

#include <array>

namespace companyfile {
namespace {

// SQL type text pasted verbatim after each column name; only kKey adds a constraint, making its
// column the table's primary key.
constexpr std::string_view kText = "VARCHAR(255)";
constexpr std::string_view kMemo = "TEXT";
constexpr std::string_view kKey = "INTEGER NOT NULL PRIMARY KEY";
constexpr std::string_view kInteger = "INTEGER";
constexpr std::string_view kSmallInt = "SMALLINT";
constexpr std::string_view kDate = "DATE";
constexpr std::string_view kFlag = "BIT";
constexpr std::string_view kBinary = "BLOB";

// The array size must equal the number of entries: too few leaves default-constructed columns at
// the end that the SQL builders would still emit, too many fails to compile.
constexpr std::array<Column, 19> kCards{{
    {"CardRecordID", kKey},      {"CardIdentification", kText}, {"CardTypeID", kText},
    {"Name", kText},             {"LastName", kText},           {"FirstName", kText},
    {"IsIndividual", kText},     {"IsInactive", kText},         {"CurrencyID", kInteger},
    {"Notes", kMemo},            {"Identifiers", kText},        {"IdentifierID", kText},
    {"CustomList1ID", kInteger}, {"CustomList2ID", kInteger},   {"CustomList3ID", kInteger},
    {"CustomField1", kText},     {"CustomField2", kText},       {"CustomField3", kText},
    {"ChangeControl", kText},
}};

constexpr std::array<Column, 21> kAddress{{
    {"AddressID", kKey},     {"CardRecordID", kInteger}, {"Location", kInteger},
    {"Street", kText},       {"City", kText},            {"State", kText},
    {"Postcode", kText},     {"Country", kText},         {"Phone1", kText},
    {"Phone2", kText},       {"Phone3", kText},          {"Fax", kText},
    {"Email", kText},        {"WWW", kText},             {"Salutation", kText},
    {"ContactName", kText},  {"StreetLine1", kText},     {"StreetLine2", kText},
    {"StreetLine3", kText},  {"StreetLine4", kText},     {"ChangeControl", kText},
}};

// This table has no key column, unlike the two above.
constexpr std::array<Column, 24> kDataFileInformation{{
    {"CompanyName", kText},
    {"Address", kText},
    {"Phone", kText},
    {"ABN", kText},
    {"ABNBranch", kText},
    {"ACN", kText},
    {"SalesTaxNumber", kText},
    {"PayeeNumber", kText},
    {"CurrentFinancialYear", kSmallInt},
    {"LastMonthInFinancialYear", kSmallInt},
    {"ConversionDate", kDate},
    {"PeriodsPerYear", kSmallInt},
    {"BankCode", kText},
    {"BankID", kText},
    {"BSBCode", kText},
    {"BankAccountNumber", kText},
    {"BankAccountName", kText},
    {"IsSelfBalancing", kText},
    {"LastPurgeDate", kDate},
    {"LastBackupDate", kDate},
    {"DatabaseVersion", kText},
    {"DataFileCountry", kText},
    {"DriverBuildNumber", kInteger},
    {"ChangeControl", kText},
}};

// Some names here, such as group, are SQL keywords, which is why every column name is quoted when
// SQL is built.
constexpr std::array<Column, 108> kClients{{
    {"clientcode", kText}, {"clientid", kText},    {"manager", kText},     {"tel_mob", kText},
    {"ird_no", kText},     {"partnercd", kText},   {"surname", kText},     {"firstname", kText},
    {"initials", kText},   {"title", kText},       {"salutation", kText},  {"position", kText},
    {"addressee", kText},  {"tradename", kText},   {"addr_1", kText},      {"addr_2", kText},
    {"addr_3", kText},     {"postcode", kText},    {"tel_bus", kText},     {"tel_home", kText},
    {"tel_fax", kText},    {"occup", kText},       {"ird_place", kText},   {"irdrgoff", kText},
    {"balmonth", kSmallInt}, {"r_addr_1", kText},  {"r_addr_2", kText},    {"r_addr_3", kText},
    {"busstruct", kText},  {"billclient", kText},  {"billlinked", kText},  {"startdate", kDate},
    {"current", kFlag},    {"tax_client", kFlag},  {"nonresidnt", kFlag},  {"writedate", kDate},
    {"writetime", kText},  {"writeoffc", kText},   {"recordid", kText},    {"quest", kFlag},
    {"newslett", kFlag},   {"crating", kText},     {"invest", kFlag},      {"income", kText},
    {"rent", kFlag},       {"wills", kFlag},       {"refersou", kText},    {"referby", kText},
    {"golf", kFlag},       {"acn", kText},         {"bgl_client", kFlag},  {"occpcode", kText},
    {"r_postcode", kText}, {"sfn", kText},         {"uniqueid", kText},    {"v00230008a", kInteger},
    {"email", kText},      {"division", kText},    {"office", kText},      {"non_client", kFlag},
    {"fullname", kText},   {"photo", kBinary},     {"docpath", kText},     {"gstexmpt", kFlag},
    {"group", kText},      {"abn", kText},         {"gstfiling", kInteger}, {"gstreturn", kInteger},
    {"gstcycle", kText},   {"gstinvcash", kText},  {"abndiv", kText},      {"u_bustype", kText},
    {"u_dirnks", kText},   {"u_website", kText},   {"basreceive", kFlag},  {"liquidtn", kFlag},
    {"ird_noex", kText},   {"sex", kText},         {"othernames", kText},  {"state", kText},
    {"r_state", kText},    {"country", kText},     {"r_country", kText},   {"taxlvl_cur", kSmallInt},
    {"taxlvl_pr", kSmallInt}, {"bankname", kText}, {"bsb", kText},         {"bkacctno", kText},
    {"bkacctname", kText}, {"etppastamt", kInteger}, {"hecs", kFlag},      {"sls", kFlag},
    {"u_letter", kFlag},   {"u_date", kDate},      {"xoldcode", kText},    {"xnewcode", kText},
    {"u_account", kText},  {"u_age", kText},       {"u_dob", kInteger},    {"u_fee", kText},
    {"u_incomera", kText}, {"u_marstat", kText},   {"u_noofdir", kSmallInt}, {"u_occup", kText},
    {"u_turnover", kText}, {"id_client", kInteger}, {"taxaddr", kText},    {"agentcd", kText},
}};

// Table names go into SQL unquoted, so each must be a plain identifier.
const Table kCardsTable{"Cards", kCards};
const Table kAddressTable{"Address", kAddress};
const Table kDataFileInformationTable{"DataFileInformation", kDataFileInformation};
const Table kClientsTable{"clients", kClients};

// Wraps the name in double quotes without doubling any quote inside it, so it relies on names
// containing none, as all listed here do.
std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

// Each accessor returns the same object on every call, so callers may keep the reference.
const Table& cardsTable() { return kCardsTable; }
const Table& addressTable() { return kAddressTable; }
const Table& dataFileInformationTable() { return kDataFileInformationTable; }
const Table& clientsTable() { return kClientsTable; }

std::string createTableSql(const Table& table)
{
    // With columns CardRecordID and Name this builds CREATE TABLE Cards ("CardRecordID" INTEGER
    // NOT NULL PRIMARY KEY, "Name" VARCHAR(255)); a table with no columns gives empty parentheses.
    std::string sql = "CREATE TABLE " + std::string(table.name) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        // The separator goes before every column but the first, so no trailing comma is left.
        if (i > 0)
            sql += ", ";
        sql += quoted(table.columns[i].name) + " " + std::string(table.columns[i].sqlType);
    }
    return sql + ")";
}

std::string insertSql(const Table& table)
{
    // Names and placeholders grow side by side so their counts always match; columns a and b give
    // INSERT INTO T ("a", "b") VALUES (?, ?).
    std::string names;
    std::string marks;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i > 0) {
            names += ", ";
            marks += ", ";
        }
        names += quoted(table.columns[i].name);
        marks += "?";
    }
    return "INSERT INTO " + std::string(table.name) + " (" + names + ") VALUES (" + marks + ")";
}

} // namespace companyfile
