/*
 * Builds the workspace database table by table from the schema list. Each table's fields go onto a
 * new table definition, the table is appended, and then its indexes are added to the stored table;
 * last come the password and the close. Every engine call goes through one PendingError whose
 * error is shown and cleared at each check, so a check sees only errors since the one before. The
 * database handle outlives a build in a static slot, and each build first closes whatever the
 * previous one left open.
 */
#include "dbcreate/db_create.hpp"

#include "schema/workspace_schema.hpp"
#include "seam/message_box.hpp"
#include "tessaline/workspace_password.hpp"

namespace dbcreate {

namespace {

// The database being built, held between builds as the builder's own reference; a new
// build replaces it.
std::shared_ptr<dao::Database>& currentDatabase() {
    static std::shared_ptr<dao::Database> db;
    return db;
}

// Closes the database a build stopped on, ignoring what the close says: the build has
// already failed and been reported.
void closeQuietly(const std::shared_ptr<dao::Database>& db) {
    if (!db) return;
    try {
        db->Close();
    } catch (...) {
    }
}

}  // namespace

void ShowDBError(PendingError& pending, const std::string& context) {
    const vb::Error& e = *pending.error;
    seam::MsgBox(context + "\r" + std::to_string(e.number()) + " : " + e.description(), seam::vbCritical);
    // Clearing here lets the next check start from zero; every caller relies on it after each box.
    pending.error.reset();
}

bool CreateField(PendingError& pending, dao::TableDef& table, schema::FieldDef& def) {
    bool failed = false;
    std::shared_ptr<dao::FieldDef> field;
    pending.attempt([&] { field = table.CreateField(def.Name, def.Type); });
    // When creation fails no property step runs, since field would still be null.
    if (pending.number() != 0) {
        ShowDBError(pending, "CreateField():" + table.Name());
        failed = true;
    } else {
        // Size applies only to text fields, and zero-length permission to text and memo; the later
        // steps run for every type.
        if (def.Type == schema::kText) pending.attempt([&] { field->setSize(def.Size); });
        if (def.Type == schema::kText || def.Type == schema::kMemo) {
            pending.attempt([&] { field->setAllowZeroLength(def.AllowZeroLength); });
        }
        // Each step runs even after an earlier one failed. A later failure replaces the kept
        // error, so the one box shows the last error among these steps and the append.
        pending.attempt([&] { field->setAttributes(def.Attributes); });
        pending.attempt([&] { field->setDefaultValue(def.DefaultValue); });
        pending.attempt([&] { field->setOrdinalPosition(def.OrdinalPosition); });
        pending.attempt([&] { field->setRequired(def.Required); });
        pending.attempt([&] { field->setValidationRule(def.ValidationRule); });
        pending.attempt([&] { field->setValidationText(def.ValidationText); });
        pending.attempt([&] { table.appendField(field); });
        if (pending.number() != 0) {
            ShowDBError(pending, "CreateField().Append: " + table.Name());
            failed = true;
        }
    }
    // Cleared on both paths, so the caller's next fillFieldDef starts from an empty record.
    schema::ClearFieldDef(def);
    return failed;
}

bool AddIndex(PendingError& pending, dao::TableDef& table, schema::IndexDef& def) {
    // Every exit goes through finish, so def is cleared whatever the outcome.
    auto finish = [&](bool failed) {
        schema::ClearIndexDef(def);
        return failed;
    };
    std::shared_ptr<dao::IndexDef> index;
    pending.attempt([&] { index = table.CreateIndex(def.Name); });
    if (pending.number() != 0) {
        ShowDBError(pending, "AddIndex(): " + def.Name);
        return finish(true);
    }
    for (const std::string& fieldName : def.Fields) {
        // Creating and appending an index field are one step of the data-access layer; a
        // refusal of the name is reported as the creation's, as the engine would.
        pending.attempt([&] { index->setClustered(def.Clustered); });
        pending.attempt([&] { index->setIgnoreNulls(def.IgnoreNulls); });
        pending.attempt([&] { index->setPrimary(def.Primary); });
        pending.attempt([&] { index->setRequired(def.Required); });
        pending.attempt([&] { index->setUnique(def.Unique); });
        // A separate record keeps the append's error apart from the property errors, so it is
        // checked first and shown under its own context; any property error is then dropped
        // unshown.
        PendingError create;
        create.attempt([&] { index->appendField(fieldName); });
        if (create.number() != 0) {
            ShowDBError(create, "AddIndex(): " + def.Name + "-" + fieldName);
            pending.error.reset();
            return finish(true);
        }
        if (pending.number() != 0) {
            ShowDBError(pending, "AddIndex().Append: Field-" + fieldName);
            return finish(true);
        }
    }
    pending.attempt([&] { table.appendIndex(index); });
    if (pending.number() != 0) {
        ShowDBError(pending, "AddIndex().Append");
        return finish(true);
    }
    return finish(false);
}

bool CreateContactsDB(const std::string& path, const std::string& password, dao::DBEngine& engine) {
    PendingError pending;
    // Both records start cleared, FieldsDimensioned False.
    schema::FieldDef fieldDef;
    schema::IndexDef indexDef;

    std::shared_ptr<dao::Database>& db = currentDatabase();
    // Closes what a previous build left open before the slot takes the new database.
    closeQuietly(db);
    db.reset();
    pending.attempt([&] { db = engine.CreateDatabase(path, std::string(schema::kWorkspaceLocale)); });
    // Shows the error, closes the partial database and gives True, the failure result, for the
    // caller to return.
    auto stop = [&](const std::string& context) {
        ShowDBError(pending, context);
        closeQuietly(db);
        return true;
    };
    if (pending.number() != 0) return stop("CreateContactsDB().CreateDatabase");

    bool partFailed = false;
    for (const schema::TableSchema& table : schema::workspaceTables()) {
        const std::string name(table.Name);
        std::shared_ptr<dao::TableDef> tableDef;
        pending.attempt([&] { tableDef = db->CreateTableDef(name); });
        if (pending.number() != 0) return stop("CreateContactsDB().CreateTable: " + name);

        for (const schema::SchemaField& field : table.Fields) {
            schema::fillFieldDef(field, fieldDef);
            // A failed field is already shown and only marks the build failed; the table is still
            // appended.
            partFailed |= CreateField(pending, *tableDef, fieldDef);
        }
        if (pending.number() != 0) return stop("CreateContactsDB(): " + name);

        pending.attempt([&] { db->appendTableDef(tableDef); });
        if (pending.number() != 0) return stop("CreateContactsDB().AppendTable: " + name);

        for (const schema::SchemaIndex& index : table.Indexes) {
            schema::fillIndexDef(index, indexDef);
            partFailed |= AddIndex(pending, *tableDef, indexDef);
        }
        if (pending.number() != 0) return stop("CreateContactsDB().AddIndex: " + name);
    }

    // The new database has no password yet, so the old one given is empty.
    pending.attempt([&] { db->NewPassword("", password); });
    if (pending.number() != 0) {
        ShowDBError(pending, "CreateContactsDB().NewPassword");
        partFailed = true;
    }
    pending.attempt([&] { db->Close(); });
    if (pending.number() != 0) {
        ShowDBError(pending, "CreateContactsDB().Close");
        partFailed = true;
    }
    return partFailed;
}

bool CreateContactsDB(const std::string& path) {
    return CreateContactsDB(path, tessaline::workspacePassword(), dao::engine());
}

}  // namespace dbcreate
