/*
 * Wraps the real data-access engine in decorators, so a test can make exactly one step of the
 * builder raise an error while every other call reaches the real engine and writes a real file.
 * FaultyEngine hands out a FaultyDatabase from CreateDatabase. That database hands out a
 * FaultyTable from CreateTableDef, and the table hands out a FaultyField from CreateField. Each
 * wrapper checks its own step against the shared Faults and otherwise forwards the call. The
 * append calls unwrap a wrapper back to the real object before passing it on. Every wrapper keeps
 * a reference to the engine's Faults, so the engine must outlive all it made.
 */
#pragma once
// An engine that passes everything to the real one, except the one step a test makes fail:
// the builder's reports are checked against real files with one part missing.

#include <string>

#include "dao/dao.hpp"
#include "vb/error.hpp"

namespace dbcreate_test {

// A test sets one member, as in {.indexNamed = "TransactionDate"}, and each wrapper compares its
// own step against it.
struct Faults {
    std::string tableDefOf;            // CreateTableDef of this table fails
    std::string createFieldOf;         // CreateField of this field (any table) fails
    std::string ordinalPositionOf;     // setting this field's OrdinalPosition fails
    std::string indexNamed;            // CreateIndex of an index with this name fails
    bool newPassword = false;          // NewPassword fails
};

// Raises error 3000 from "DAO.Test" with "Injected failure: " and the step name, which the builder
// test finds in the box. [[noreturn]] means the forwarding line after a call to it is never
// reached.
[[noreturn]] inline void fail(const char* what) { vb::RaiseError(3000, "DAO.Test", std::string("Injected failure: ") + what); }

// Every getter and setter forwards to the real field; only setOrdinalPosition can be made to fail.
class FaultyField final : public dao::FieldDef {
public:
    FaultyField(std::shared_ptr<dao::FieldDef> real, const Faults& f) : real(std::move(real)), faults(f) {}
    std::string Name() const override { return real->Name(); }
    int16_t Type() const override { return real->Type(); }
    int32_t Size() const override { return real->Size(); }
    void setSize(int32_t v) override { real->setSize(v); }
    bool AllowZeroLength() const override { return real->AllowZeroLength(); }
    void setAllowZeroLength(bool v) override { real->setAllowZeroLength(v); }
    int32_t Attributes() const override { return real->Attributes(); }
    void setAttributes(int32_t v) override { real->setAttributes(v); }
    std::string DefaultValue() const override { return real->DefaultValue(); }
    void setDefaultValue(const std::string& v) override { real->setDefaultValue(v); }
    int16_t OrdinalPosition() const override { return real->OrdinalPosition(); }
    void setOrdinalPosition(int16_t v) override {
        // The check uses the real field's name, so a field of that name fails in every table that
        // has one, as AlertMemo does in two.
        if (real->Name() == faults.ordinalPositionOf) fail("OrdinalPosition");
        real->setOrdinalPosition(v);
    }
    bool Required() const override { return real->Required(); }
    void setRequired(bool v) override { real->setRequired(v); }
    std::string ValidationRule() const override { return real->ValidationRule(); }
    void setValidationRule(const std::string& v) override { real->setValidationRule(v); }
    std::string ValidationText() const override { return real->ValidationText(); }
    void setValidationText(const std::string& v) override { real->setValidationText(v); }

    std::shared_ptr<dao::FieldDef> real;
    // A reference, not a copy: it sees the Faults held by the FaultyEngine.
    const Faults& faults;
};

class FaultyTable final : public dao::TableDef {
public:
    FaultyTable(std::shared_ptr<dao::TableDef> real, const Faults& f) : real(std::move(real)), faults(f) {}
    std::string Name() const override { return real->Name(); }
    // The check runs before the real call, so no real field is made for that name; any other field
    // is wrapped so its OrdinalPosition can still fail.
    std::shared_ptr<dao::FieldDef> CreateField(const std::string& name, int16_t type, std::optional<int32_t> size) override {
        if (name == faults.createFieldOf) fail("CreateField");
        return std::make_shared<FaultyField>(real->CreateField(name, type, size), faults);
    }
    void appendField(const std::shared_ptr<dao::FieldDef>& field) override {
        // Unwraps to the real field made in CreateField, so the real table only ever receives its
        // own objects.
        real->appendField(std::static_pointer_cast<FaultyField>(field)->real);
    }
    std::shared_ptr<dao::IndexDef> CreateIndex(const std::string& name) override {
        if (name == faults.indexNamed) fail("CreateIndex");
        // Indexes are not wrapped; the real index is returned, so appendIndex passes it on as it
        // is.
        return real->CreateIndex(name);
    }
    void appendIndex(const std::shared_ptr<dao::IndexDef>& index) override { real->appendIndex(index); }
    // The lists hold the real objects, unwrapped, so reading them back involves no faults.
    std::vector<std::shared_ptr<dao::FieldDef>> Fields() const override { return real->Fields(); }
    std::vector<std::shared_ptr<dao::IndexDef>> Indexes() const override { return real->Indexes(); }

    std::shared_ptr<dao::TableDef> real;
    const Faults& faults;
};

class FaultyDatabase final : public dao::Database {
public:
    FaultyDatabase(std::shared_ptr<dao::Database> real, const Faults& f) : real(std::move(real)), faults(f) {}
    std::string Name() const override { return real->Name(); }
    std::shared_ptr<dao::TableDef> CreateTableDef(const std::string& name) override {
        // Failing before the real call means the real database never creates that table, and none
        // of the tables after it are built either.
        if (name == faults.tableDefOf) fail("CreateTableDef");
        return std::make_shared<FaultyTable>(real->CreateTableDef(name), faults);
    }
    void appendTableDef(const std::shared_ptr<dao::TableDef>& t) override {
        // Unwraps the table to the one made by the real CreateTableDef.
        real->appendTableDef(std::static_pointer_cast<FaultyTable>(t)->real);
    }
    std::vector<std::shared_ptr<dao::TableDef>> TableDefs() const override { return real->TableDefs(); }
    std::shared_ptr<dao::TableDef> tableDef(const std::string& name) const override { return real->tableDef(name); }
    void Execute(const std::string& sql, int32_t options) override { real->Execute(sql, options); }
    int32_t RecordsAffected() const override { return real->RecordsAffected(); }
    com::ComPtr<dao::Recordset> OpenRecordset(const std::string& sql, int16_t type, int32_t options) override {
        return real->OpenRecordset(sql, type, options);
    }
    void NewPassword(const std::string& o, const std::string& n) override {
        // Failing before the real call leaves the database without the new password.
        if (faults.newPassword) fail("NewPassword");
        real->NewPassword(o, n);
    }
    void Close() override { real->Close(); }

    std::shared_ptr<dao::Database> real;
    const Faults& faults;
};

// Only CreateDatabase is wrapped; workspaces and OpenDatabase go straight to the real engine, so a
// file that is opened again is read without faults.
class FaultyEngine final : public dao::DBEngine {
public:
    explicit FaultyEngine(Faults f) : faults(std::move(f)) {}
    std::shared_ptr<dao::Workspace> Workspaces(int i) override { return dao::engine().Workspaces(i); }
    std::shared_ptr<dao::Workspace> CreateWorkspace(const std::string& n, const std::string& u, const std::string& p,
                                                    int16_t t) override {
        return dao::engine().CreateWorkspace(n, u, p, t);
    }
    std::shared_ptr<dao::Database> CreateDatabase(const std::string& path, const std::string& locale, int32_t o) override {
        return std::make_shared<FaultyDatabase>(dao::engine().CreateDatabase(path, locale, o), faults);
    }
    std::shared_ptr<dao::Database> OpenDatabase(const std::string& path, bool e, bool r, const std::string& c) override {
        return dao::engine().OpenDatabase(path, e, r, c);
    }
    // Every wrapper refers to this member, so the engine must stay alive while the builder uses
    // what it made.
    Faults faults;
};

}  // namespace dbcreate_test
