/*
 * Implements the Jet database over a SharedFile held in a DatabaseState that the TableDefImpl
 * objects it hands out share, so Close, which drops the file, reaches them too. Each call first
 * gets the file from the state as open or writable, naming the database or table definition in any
 * error. Catalog reads run inside file.internal; appendTableDef writes the user table and its
 * catalog rows in one atomically call.
 */
#include "jet_database.hpp"

#include "catalog.hpp"
#include "jet_errors.hpp"
#include "password.hpp"
#include "schema.hpp"
#include "statement_observer.hpp"

namespace dao {

JetDatabase::JetDatabase(std::string path, std::shared_ptr<SharedFile> file, bool readOnly)
    : state_(std::make_shared<DatabaseState>(DatabaseState{std::move(path), std::move(file), readOnly})) {}

std::shared_ptr<TableDef> JetDatabase::CreateTableDef(const std::string& name) {
    state_->open(jet::kDatabase);
    return std::make_shared<TableDefImpl>(name);
}

void JetDatabase::appendTableDef(const std::shared_ptr<TableDef>& table) {
    SharedFile& file = state_->writable(jet::kDatabase);
    auto impl = std::dynamic_pointer_cast<TableDefImpl>(table);
    // A TableDef not made by CreateTableDef, or one already appended, is refused.
    if (!impl || impl->stored()) jet::raise(jet::kInvalidOperation, jet::kTableDef);
    const catalog::TableDecl decl = impl->decl();
    if (decl.name.empty() || catalog::isCatalogName(decl.name)) jet::raise(jet::kInvalidOperation, jet::kTableDef);
    schema::validateTable(decl);
    // The look-up ignores letter case, so "Orders" clashes with an existing "ORDERS".
    if (file.internal([&] { return catalog::table(file.db(), decl.name).has_value(); })) {
        jet::raise(jet::kTableExists, jet::kTableDef, decl.name);
    }
    // Built before the transaction opens, so a failure here writes nothing.
    const std::string create = schema::createTableSql(decl);
    file.atomically([&] {
        file.internal([&] {
            file.exec(create);
            catalog::TableDecl stored = decl;
            stored.indexes.clear();
            catalog::addTable(file.db(), stored);
            // Each index is stored against the declaration holding only the indexes stored before
            // it, then joins it.
            for (const catalog::IndexDecl& index : decl.indexes) {
                storeIndex(file, stored, index);
                stored.indexes.push_back(index);
            }
        });
    });
    // Reached only after the commit; if anything above raised, the TableDef stays unstored.
    impl->markStored(state_);
}

std::vector<std::shared_ptr<TableDef>> JetDatabase::TableDefs() const {
    SharedFile& file = state_->open(jet::kDatabase);
    std::vector<std::shared_ptr<TableDef>> out;
    for (const catalog::TableDecl& decl : file.internal([&] { return catalog::tables(file.db()); })) {
        out.push_back(std::make_shared<TableDefImpl>(decl, state_));
    }
    return out;
}

std::shared_ptr<TableDef> JetDatabase::tableDef(const std::string& name) const {
    SharedFile& file = state_->open(jet::kDatabase);
    auto decl = file.internal([&] { return catalog::table(file.db(), name); });
    if (!decl) jet::raise(jet::kItemNotFound, jet::kDatabase);
    return std::make_shared<TableDefImpl>(*decl, state_);
}

void JetDatabase::Execute(const std::string& sql, int32_t) {
    SharedFile& file = state_->open(jet::kDatabase);
    if (state_->readOnly) refuseUnlessSelect(sql, jet::kDatabase);
    // On a raise, recordsAffected_ keeps the previous statement's count.
    recordsAffected_ = file.execute(sql, jet::kDatabase);
}

com::ComPtr<Recordset> JetDatabase::OpenRecordset(const std::string& sql, int16_t, int32_t) {
    SharedFile& file = state_->open(jet::kDatabase);
    // type and options are not used; RecordCount counts the rows visited.
    return makeRecordset(file.query(sql, jet::kDatabase), CountConvention::RowsVisited);
}

void JetDatabase::NewPassword(const std::string& oldPassword, const std::string& newPassword) {
    SharedFile& file = state_->writable(jet::kDatabase);
    file.internal([&] {
        const std::optional<std::string> stored = file.storedPasswordHash();
        // With no stored hash, only an empty old password matches.
        const bool oldMatches = stored ? password::matches(oldPassword, *stored) : oldPassword.empty();
        if (!oldMatches) jet::raise(jet::kNotValidPassword, jet::kDatabase);
        // An empty new password removes the hash, leaving the file without one.
        catalog::setPasswordHash(file.db(), newPassword.empty() ? std::nullopt
                                                                : std::optional<std::string>(password::hash(newPassword)));
    });
    file.forgetVerifiedPassword();
}

void JetDatabase::Close() { state_->file.reset(); }

}  // namespace dao
