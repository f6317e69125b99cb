/*
 * Implements the definition objects: fields and indexes are plain declarations that refuse change
 * with 3219 once marked stored, and a table collects them, checks names and the primary key, and
 * turns them back into a catalog declaration with decl. An index appended to a table whose
 * database is still alive is written to the file and catalog at once through storeIndex. On a new
 * table it is only checked and waits for the table. DatabaseState gates every file access,
 * refusing use after close and writes when read-only.
 */
#include "jet_definitions.hpp"

#include <algorithm>

#include "jet_errors.hpp"
#include "schema.hpp"
#include "vb/strings.hpp"

namespace dao {

SharedFile& DatabaseState::open(const char* source) const {
    // A null file means the database was closed, so every later use reports 3420.
    if (!file) jet::raise(jet::kObjectInvalid, source);
    return *file;
}

SharedFile& DatabaseState::writable(const char* source) const {
    // Closed is checked before read-only, so a closed read-only database reports 3420, not 3027.
    SharedFile& f = open(source);
    if (readOnly) jet::raise(jet::kReadOnly, source);
    return f;
}

// ---- fields -------------------------------------------------------------------------------

void FieldDefImpl::changing() const {
    // Every setter calls this first, so nothing changes on a field that is stored.
    if (stored_) jet::raise(jet::kInvalidOperation, jet::kField);
}
void FieldDefImpl::setSize(int32_t size) {
    changing();
    // Only a Text field has a size of its own; Jet's text holds 1 to 255 characters.
    if (decl_.type != dbText || size < 1 || size > 255) jet::raise(jet::kInvalidOperation, jet::kField);
    decl_.size = size;
}
void FieldDefImpl::setAllowZeroLength(bool allow) {
    changing();
    if (decl_.type != dbText && decl_.type != dbMemo) jet::raise(jet::kInvalidOperation, jet::kField);
    decl_.allowZeroLength = allow;
}

// ---- indexes ------------------------------------------------------------------------------

void IndexDefImpl::changing() const {
    if (stored_) jet::raise(jet::kInvalidOperation, jet::kIndex);
}
// Names compare ignoring case, so appending "ID" after "id" raises 3191, and an empty name raises
// 3265.
void IndexDefImpl::appendField(const std::string& fieldName) {
    changing();
    if (fieldName.empty()) jet::raise(jet::kItemNotFound, jet::kIndex);
    for (const std::string& f : decl_.fields) {
        if (vb::equalsIgnoringCase(f, fieldName)) jet::raise(jet::kFieldDefinedTwice, jet::kIndex);
    }
    decl_.fields.push_back(fieldName);
}

void storeIndex(SharedFile& file, const catalog::TableDecl& table, const catalog::IndexDecl& index) {
    // The SQL is built before the transaction begins, so a refused declaration raises before the
    // file is touched; the statements and the catalog entry then commit or fail as one change.
    const std::vector<std::string> statements = schema::createIndexSql(table, index);
    file.atomically([&] {
        file.internal([&] {
            for (const std::string& sql : statements) file.exec(sql);
            catalog::addIndex(file.db(), table.name, index);
        });
    });
}

// ---- tables -------------------------------------------------------------------------------

TableDefImpl::TableDefImpl(const catalog::TableDecl& decl, std::weak_ptr<DatabaseState> database)
    : name_(decl.name), database_(std::move(database)), stored_(true) {
    // Marked stored from the start: definitions read from the catalog refuse every setter.
    for (const auto& f : decl.fields) fields_.push_back(std::make_shared<FieldDefImpl>(f, true));
    for (const auto& i : decl.indexes) indexes_.push_back(std::make_shared<IndexDefImpl>(i, true));
}

// Each supported type gets its fixed size, and anything else raises 3259. A size argument counts
// only for Text. For example, (name, dbText, 100) starts at 50 and becomes 100, while a size given
// with dbLong is ignored.
std::shared_ptr<FieldDef> TableDefImpl::CreateField(const std::string& name, int16_t type, std::optional<int32_t> size) {
    catalog::FieldDecl decl;
    decl.name = name;
    decl.type = type;
    switch (type) {
        case dbBoolean: decl.size = 1; break;
        case dbLong: decl.size = 4; break;
        case dbCurrency: case dbDate: decl.size = 8; break;
        case dbText: decl.size = 50; break;  // Jet's default text size
        case dbMemo: decl.size = 0; break;
        default: jet::raise(jet::kInvalidFieldType, jet::kTableDef);
    }
    decl.attributes = (type == dbText || type == dbMemo) ? dbVariableField : dbFixedField;
    auto field = std::make_shared<FieldDefImpl>(decl, false);
    // The new field is not stored yet, so setSize's checks alone apply: out of range raises 3219.
    if (size && type == dbText) field->setSize(*size);
    return field;
}

void TableDefImpl::appendField(const std::shared_ptr<FieldDef>& field) {
    auto impl = std::dynamic_pointer_cast<FieldDefImpl>(field);
    // Only this module's fields can be appended, since the table keeps FieldDefImpl to build its
    // declaration.
    if (!impl) jet::raise(jet::kInvalidOperation, jet::kTableDef);
    // Adding a column to a stored table is not something this workspace needs.
    if (stored()) jet::raise(jet::kInvalidOperation, jet::kTableDef);
    if (impl->Name().empty()) jet::raise(jet::kInvalidOperation, jet::kTableDef);
    for (const auto& f : fields_) {
        if (vb::equalsIgnoringCase(f->Name(), impl->Name())) jet::raise(jet::kFieldDefinedTwice, jet::kTableDef);
    }
    fields_.push_back(std::move(impl));
}

std::shared_ptr<IndexDef> TableDefImpl::CreateIndex(const std::string& name) {
    return std::make_shared<IndexDefImpl>(catalog::IndexDecl{.name = name}, false);
}

// The new index counts toward the primaries along with those already on the table, so adding a
// second primary key raises 3219. A name already used, ignoring case, raises 3012 naming it.
void TableDefImpl::appendIndex(const std::shared_ptr<IndexDef>& index) {
    auto impl = std::dynamic_pointer_cast<IndexDefImpl>(index);
    if (!impl) jet::raise(jet::kInvalidOperation, jet::kTableDef);
    if (impl->Name().empty()) jet::raise(jet::kInvalidOperation, jet::kIndex);
    if (impl->decl().fields.empty()) jet::raise(jet::kNoFieldDefined, jet::kIndex);
    int primaries = impl->Primary() ? 1 : 0;
    for (const auto& i : indexes_) {
        if (vb::equalsIgnoringCase(i->Name(), impl->Name())) jet::raise(jet::kObjectExists, jet::kIndex, impl->Name());
        primaries += i->Primary() ? 1 : 0;
    }
    if (primaries > 1) jet::raise(jet::kInvalidOperation, jet::kIndex);  // one primary key per table
    // A live database means the table exists in the file, so the index is stored now; writable
    // raises 3420 or 3027 first. A stored table whose database is gone cannot take it.
    if (auto db = database_.lock()) {
        SharedFile& file = db->writable(jet::kIndex);
        storeIndex(file, decl(), impl->decl());
        impl->markStored();
    } else if (stored_) {
        jet::raise(jet::kObjectInvalid, jet::kTableDef);
    } else {
        // Checked now, created with the table.
        catalog::TableDecl check = decl();
        (void)schema::createIndexSql(check, impl->decl());
    }
    // Reached only when every check and any storing succeeded, since each raise leaves the method.
    indexes_.push_back(std::move(impl));
}

std::vector<std::shared_ptr<FieldDef>> TableDefImpl::Fields() const {
    // A copy is sorted, leaving fields_ in append order for decl. The sort is stable, so fields
    // with equal positions, such as all at 0, keep their append order.
    std::vector<std::shared_ptr<FieldDefImpl>> sorted = fields_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->OrdinalPosition() < b->OrdinalPosition(); });
    return {sorted.begin(), sorted.end()};
}

std::vector<std::shared_ptr<IndexDef>> TableDefImpl::Indexes() const { return {indexes_.begin(), indexes_.end()}; }

// Built fresh on each call from the definitions as they stand, fields in append order.
catalog::TableDecl TableDefImpl::decl() const {
    catalog::TableDecl t;
    t.name = name_;
    for (const auto& f : fields_) t.fields.push_back(f->decl());
    for (const auto& i : indexes_) t.indexes.push_back(i->decl());
    return t;
}

void TableDefImpl::markStored(std::weak_ptr<DatabaseState> database) {
    database_ = std::move(database);
    stored_ = true;
    // Marks every field and index stored too, so their setters refuse change from now on.
    for (auto& f : fields_) f->markStored();
    for (auto& i : indexes_) i->markStored();
}

}  // namespace dao
