/*
 * Builds a small password-protected workspace database for the DAO tests and opens it again for
 * each test. `table` turns brace lists of field and index descriptions into one table definition.
 * `buildWorkspace` creates the file with `kLocale`, adds six tables, sets `kPassword` and closes
 * it. `SetUp` builds a new file in the fixture's temporary folder and reopens it with the
 * password, and `TearDown` clears the statement observer and closes the database.
 */
#include "workspace_fixture.hpp"

namespace daotest {
namespace {

// One field's description: every member after `type` has a default, so a brace list may stop
// early, e.g. `{"AccountType", dbText, 50, 2, "", 1}` leaves it not required and with no
// validation rule.
struct F {
    const char* name;
    int16_t type;
    int32_t size = 0;
    int32_t attributes = 0;
    const char* defaultValue = "";
    int16_t ordinal = 0;
    bool required = false;
    const char* rule = "";
    const char* ruleText = "";
};

// One single-field index. `primary` also makes the index unique and required.
struct I {
    const char* name;
    const char* field;
    bool primary = false;
    bool unique = false;
};

void table(dao::Database& db, const std::string& name, std::initializer_list<F> fields, std::initializer_list<I> indexes) {
    auto t = db.CreateTableDef(name);
    for (const F& f : fields) {
        auto field = t->CreateField(f.name, f.type);
        // Only Text fields get a size, so the 0 given for Long, Date or Memo fields is never
        // applied.
        if (f.type == dao::dbText) field->setSize(f.size);
        // Text and Memo fields are set to refuse zero-length strings.
        if (f.type == dao::dbText || f.type == dao::dbMemo) field->setAllowZeroLength(false);
        field->setAttributes(f.attributes);
        field->setDefaultValue(f.defaultValue);
        field->setOrdinalPosition(f.ordinal);
        field->setRequired(f.required);
        field->setValidationRule(f.rule);
        field->setValidationText(f.ruleText);
        t->appendField(field);
    }
    // Indexes are created and appended only after the table definition has been appended to the
    // database.
    db.appendTableDef(t);
    for (const I& i : indexes) {
        auto index = t->CreateIndex(i.name);
        index->setPrimary(i.primary);
        // A primary index is always unique, whatever `unique` says.
        index->setUnique(i.unique || i.primary);
        index->setRequired(i.primary);
        index->appendField(i.field);
        t->appendIndex(index);
    }
}

}  // namespace

// The default argument is `kPassword`, the one `buildWorkspace` sets, so `reopen()` opens the file
// it built.
std::string connectString(const std::string& password) { return "MS Access;pwd=" + password; }

void buildWorkspace(const std::string& path) {
    auto db = dao::engine().CreateDatabase(path, kLocale);
    using dao::dbBoolean, dao::dbCurrency, dao::dbDate, dao::dbLong, dao::dbMemo, dao::dbText;
    table(*db, "Account Types", {{"AccountTypeID", dbLong, 0, 17, "", 0}, {"AccountType", dbText, 50, 2, "", 1}},
          {{"PrimaryKey", "AccountTypeID", true}});
    table(*db, "Contacts",
          {{"ContactID", dbLong, 0, 17, "", 1, true},
           {"FirstName", dbText, 50, 2, "", 2},
           {"LastName", dbText, 50, 2, "", 3},
           {"CategoryID1", dbLong, 0, 1, "0", 4},
           {"Occupation", dbMemo, 0, 2, "", 5}},
          {{"LastName", "LastName"}, {"PrimaryKey", "ContactID", true}});
    table(*db, "ContactOpts", {{"ViewExpand", dbText, 50, 2, "", 1}, {"ContactID", dbLong, 0, 1, "0", 8}},
          {{"ContactID", "ContactID"}, {"PrimaryKey", "ContactID", true}});
    table(*db, "Transactions",
          {{"TransactionID", dbLong, 0, 17, "", 1},
           {"Debit", dbCurrency, 0, 1, "0", 2, false, "Is Not Null", "You must enter a value for this field."},
           {"Credit", dbCurrency, 0, 1, "0", 3, false, "Is Not Null", "You must enter a value for this field."},
           {"Posted", dbDate, 0, 1, "", 4},
           {"Cleared", dbBoolean, 0, 1, "", 5}},
          {{"PrimaryKey", "TransactionID", true}});
    table(*db, "Miscellaneous", {{"MiscID", dbLong, 0, 17, "", 1}, {"DatabaseVersion", dbText, 50, 2, "", 2}},
          {{"DatabaseVersion", "DatabaseVersion", false, true}, {"MiscID", "MiscID"}, {"PrimaryKey", "MiscID", true}});
    table(*db, "Managers", {{"ManagerID", dbLong, 0, 17, "", 1}, {"ContactID", dbText, 50, 2, "", 2, true}},
          {{"PrimaryKey", "ManagerID", true}});
    // The old password is empty because the file was just created; this must come before `Close`
    // for the password to hold on reopen.
    db->NewPassword("", kPassword);
    db->Close();
}

void WorkspaceTest::SetUp() {
    // Each test gets its own newly built file in its own temporary folder.
    path = (dir / "myContacts.wks").string();
    buildWorkspace(path);
    db = reopen();
}

void WorkspaceTest::TearDown() {
    // Clears any statement observer a test installed, whether or not `db` opened.
    dao::setStatementObserver({});
    if (db) db->Close();
}

std::shared_ptr<dao::Database> WorkspaceTest::reopen() {
    return dao::engine().OpenDatabase(path, false, false, connectString());
}

// Reads column 0 of the recordset's current row, which is the first row right after opening.
vb::Variant WorkspaceTest::scalar(const std::string& sql) {
    auto rs = db->OpenRecordset(sql);
    return rs->get_Collect(vb::Variant(int32_t{0}));
}

}  // namespace daotest
