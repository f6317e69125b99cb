#pragma once
// Field, index and table definitions of the workspace database. A definition is free to
// change until its table is stored; a stored table's definitions read back from the catalog
// exactly as given, and changing them afterwards is refused (3219).

#include <memory>
#include <string>
#include <vector>

#include "catalog.hpp"
#include "dao/dao.hpp"
#include "shared_file.hpp"

namespace dao {

// What the objects of one open Database share; a closed database refuses further use (3420).
struct DatabaseState {
    std::string path;
    std::shared_ptr<SharedFile> file;  // null once closed
    bool readOnly = false;

    SharedFile& open(const char* source) const;          // 3420 when closed
    SharedFile& writable(const char* source) const;      // and 3027 when read-only
};

class FieldDefImpl final : public FieldDef {
public:
    FieldDefImpl(catalog::FieldDecl decl, bool stored) : decl_(std::move(decl)), stored_(stored) {}
    std::string Name() const override { return decl_.name; }
    int16_t Type() const override { return decl_.type; }
    int32_t Size() const override { return decl_.size; }
    void setSize(int32_t size) override;
    bool AllowZeroLength() const override { return decl_.allowZeroLength; }
    void setAllowZeroLength(bool allow) override;
    int32_t Attributes() const override { return decl_.attributes; }
    void setAttributes(int32_t attributes) override { changing(), decl_.attributes = attributes; }
    std::string DefaultValue() const override { return decl_.defaultValue; }
    void setDefaultValue(const std::string& expression) override { changing(), decl_.defaultValue = expression; }
    int16_t OrdinalPosition() const override { return decl_.ordinalPosition; }
    void setOrdinalPosition(int16_t position) override { changing(), decl_.ordinalPosition = position; }
    bool Required() const override { return decl_.required; }
    void setRequired(bool required) override { changing(), decl_.required = required; }
    std::string ValidationRule() const override { return decl_.validationRule; }
    void setValidationRule(const std::string& rule) override { changing(), decl_.validationRule = rule; }
    std::string ValidationText() const override { return decl_.validationText; }
    void setValidationText(const std::string& text) override { changing(), decl_.validationText = text; }

    const catalog::FieldDecl& decl() const { return decl_; }
    void markStored() { stored_ = true; }

private:
    void changing() const;
    catalog::FieldDecl decl_;
    bool stored_;
};

class IndexDefImpl final : public IndexDef {
public:
    IndexDefImpl(catalog::IndexDecl decl, bool stored) : decl_(std::move(decl)), stored_(stored) {}
    std::string Name() const override { return decl_.name; }
    bool Primary() const override { return decl_.primary; }
    void setPrimary(bool v) override { changing(), decl_.primary = v; }
    bool Unique() const override { return decl_.unique; }
    void setUnique(bool v) override { changing(), decl_.unique = v; }
    bool Required() const override { return decl_.required; }
    void setRequired(bool v) override { changing(), decl_.required = v; }
    bool IgnoreNulls() const override { return decl_.ignoreNulls; }
    void setIgnoreNulls(bool v) override { changing(), decl_.ignoreNulls = v; }
    bool Clustered() const override { return decl_.clustered; }
    void setClustered(bool v) override { changing(), decl_.clustered = v; }
    void appendField(const std::string& fieldName) override;
    std::vector<std::string> FieldNames() const override { return decl_.fields; }

    const catalog::IndexDecl& decl() const { return decl_; }
    void markStored() { stored_ = true; }

private:
    void changing() const;
    catalog::IndexDecl decl_;
    bool stored_;
};

class TableDefImpl final : public TableDef {
public:
    explicit TableDefImpl(std::string name) : name_(std::move(name)) {}
    // A stored table read back from the catalog.
    TableDefImpl(const catalog::TableDecl& decl, std::weak_ptr<DatabaseState> database);

    std::string Name() const override { return name_; }
    std::shared_ptr<FieldDef> CreateField(const std::string& name, int16_t type, std::optional<int32_t> size) override;
    void appendField(const std::shared_ptr<FieldDef>& field) override;
    std::shared_ptr<IndexDef> CreateIndex(const std::string& name) override;
    void appendIndex(const std::shared_ptr<IndexDef>& index) override;
    std::vector<std::shared_ptr<FieldDef>> Fields() const override;
    std::vector<std::shared_ptr<IndexDef>> Indexes() const override;

    bool stored() const { return !database_.expired() || stored_; }
    catalog::TableDecl decl() const;
    // Called by Database once the table exists in the file.
    void markStored(std::weak_ptr<DatabaseState> database);

private:
    std::string name_;
    std::vector<std::shared_ptr<FieldDefImpl>> fields_;
    std::vector<std::shared_ptr<IndexDefImpl>> indexes_;
    std::weak_ptr<DatabaseState> database_;
    bool stored_ = false;
};

// Creates `index` on the stored `table` in the file and the catalog, as one change.
void storeIndex(SharedFile& file, const catalog::TableDecl& table, const catalog::IndexDecl& index);

}  // namespace dao
