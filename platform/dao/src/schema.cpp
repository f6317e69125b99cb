/*
 * Builds SQLite DDL from Jet table and index declarations. validateTable refuses definitions Jet
 * would refuse; createTableSql writes each column with a SQLite type and appends named CHECK
 * constraints; createIndexSql writes the index along with triggers that keep Nulls out. Every
 * constraint and trigger carries a label "jet<number>|<table>.<field>", so a failure reported by
 * SQLite can be mapped back to Jet's error number and field. ruleExpression prefixes a validation
 * rule with its field when the rule starts with an operator.
 */
#include "schema.hpp"

#include <set>
#include <string_view>

#include "dao/dao.hpp"
#include "jet_errors.hpp"
#include "jet_sql.hpp"
#include "sql_tokens.hpp"
#include "vb/strings.hpp"

namespace dao::schema {
namespace {

using catalog::FieldDecl;
using catalog::IndexDecl;
using catalog::TableDecl;

bool isAuto(const FieldDecl& f) { return (f.attributes & dbAutoIncrField) != 0; }

// label(n, "T", "F") gives the quoted name of "jet<n>|T.F".
std::string label(int number, const std::string& table, const std::string& field) {
    return jet::quoteName("jet" + std::to_string(number) + "|" + table + "." + field);
}

// Starts with a comma so that constraints can be appended after the last column definition.
std::string check(int number, const TableDecl& t, const FieldDecl& f, const std::string& expression) {
    return ", CONSTRAINT " + label(number, t.name, f.name) + " CHECK(" + expression + ")";
}

// Whether a validation rule begins with an operator, and so is about the field itself:
// "Is Not Null", "> 0".
bool aboutTheField(std::string_view rule) {
    jet::Tokenizer tokens(rule);
    const jet::Token first = tokens.next();
    // Only a mark whose first character is '<', '>' or '=' counts, as in "> 0" or ">= 1".
    if (first.kind == jet::Token::Mark) return std::string_view("<>=").find(tokens.firstOf(first)) != std::string_view::npos;
    if (first.kind != jet::Token::Word) return false;
    // "Is Not Null", "Between 1 And 5" and "Like 'A*'" open with one of these words.
    return jet::isOneOf(tokens.textOf(first), {"IS", "NOT", "BETWEEN", "IN", "LIKE"});
}

const FieldDecl* findField(const TableDecl& t, const std::string& name) {
    for (const FieldDecl& f : t.fields) {
        if (vb::equalsIgnoringCase(f.name, name)) return &f;
    }
    return nullptr;
}

}  // namespace

void validateTable(const TableDecl& table) {
    if (table.fields.empty()) jet::raise(jet::kNoFieldDefined, jet::kTableDef);
    std::set<std::string> names;
    int autos = 0;
    for (const FieldDecl& f : table.fields) {
        // Names are compared folded, so "Name" and "name" in one table raise field-defined-twice.
        if (!names.insert(vb::foldCase(f.name)).second) jet::raise(jet::kFieldDefinedTwice, jet::kTableDef);
        switch (f.type) {
            case dbBoolean: case dbLong: case dbCurrency: case dbDate: case dbText: case dbMemo: break;
            default: jet::raise(jet::kInvalidFieldType, jet::kTableDef);
        }
        // ++autos runs only for a Long field, thanks to short-circuiting: an auto field of another
        // type fails at once, and a second auto Long fails on the count.
        if (isAuto(f) && (f.type != dbLong || ++autos > 1)) jet::raise(jet::kInvalidFieldType, jet::kTableDef);
    }
}

std::string ruleExpression(const std::string& field, const std::string& rule) {
    std::string_view trimmed = rule;
    while (!trimmed.empty() && jet::isBlank(trimmed.front())) trimmed.remove_prefix(1);
    // For field Price, "  > 0" becomes "[Price] > 0" before translation; a rule that opens with
    // anything else is translated as it is.
    return jet::translateExpression(aboutTheField(trimmed) ? "[" + field + "] " + std::string(trimmed) : trimmed);
}

std::string createTableSql(const TableDecl& t) {
    // Column definitions and constraints are collected separately so that all constraints follow
    // all columns in the CREATE TABLE.
    std::string columns, constraints;
    for (const FieldDecl& f : t.fields) {
        const std::string c = jet::quoteName(f.name);
        if (!columns.empty()) columns += ", ";
        columns += c;
        if (isAuto(f)) {
            // An auto field gets this type alone, with no type checks and no NOT NULL.
            columns += " INTEGER PRIMARY KEY AUTOINCREMENT";
        } else {
            switch (f.type) {
                case dbLong:
                    columns += " INTEGER";
                    // Under SQLite's type affinity an INTEGER column still stores text that does
                    // not read as a number, so this typeof test is what refuses such text.
                    constraints += check(jet::kTypeMismatch, t, f, "typeof(" + c + ") IN ('integer','null')");
                    constraints += check(jet::kNumericOverflow, t, f, c + " BETWEEN -2147483648 AND 2147483647");
                    break;
                case dbBoolean:
                    columns += " BOOLEAN";
                    constraints += check(jet::kTypeMismatch, t, f, "typeof(" + c + ") IN ('integer','null')");
                    break;
                case dbCurrency:
                    columns += " CURRENCY";
                    constraints += check(jet::kTypeMismatch, t, f, "typeof(" + c + ") IN ('integer','real','null')");
                    // The Currency range: 9223372036854775807 / 10000, the largest signed 64-bit
                    // value scaled by four decimal places.
                    constraints += check(jet::kNumericOverflow, t, f, "abs(" + c + ") <= 922337203685477.5807");
                    break;
                case dbDate:
                    columns += " DATETIME";
                    constraints += check(jet::kTypeMismatch, t, f,
                                         "typeof(" + c + ") IN ('integer','real','null') OR jet_isdate(" + c + ")");
                    break;
                case dbText:
                    // SQLite does not enforce the declared length; the length check below does.
                    columns += " VARCHAR(" + std::to_string(f.size) + ") COLLATE " + kCollation;
                    break;
                case dbMemo:
                    columns += std::string(" LONGTEXT COLLATE ") + kCollation;
                    break;
            }
            if (f.required) columns += " NOT NULL";
        }
        if (!f.defaultValue.empty()) columns += " DEFAULT (" + jet::translateExpression(f.defaultValue) + ")";
        if (f.type == dbText || f.type == dbMemo) {
            // length(NULL) is NULL, and a CHECK that is NULL passes, so a Null still gets through;
            // only Required (NOT NULL) refuses it.
            if (!f.allowZeroLength) constraints += check(jet::kZeroLengthString, t, f, "length(" + c + ") > 0");
            if (f.type == dbText) {
                constraints += check(jet::kFieldTooSmall, t, f, "length(" + c + ") <= " + std::to_string(f.size));
            }
        }
        if (!f.validationRule.empty()) {
            constraints += check(jet::kValidationRule, t, f, ruleExpression(f.name, f.validationRule));
        }
    }
    return "CREATE TABLE " + jet::quoteName(t.name) + "(" + columns + constraints + ")";
}

std::vector<std::string> createIndexSql(const TableDecl& t, const IndexDecl& index) {
    std::vector<std::string> out;
    std::vector<const FieldDecl*> fields;
    for (const std::string& name : index.fields) {
        const FieldDecl* f = findField(t, name);
        // An index over a field the table lacks raises item-not-found with the index as the
        // source.
        if (!f) jet::raise(jet::kItemNotFound, jet::kIndex);
        fields.push_back(f);
    }
    const std::string table = jet::quoteName(t.name);
    // A single auto field is already the table's INTEGER PRIMARY KEY, so no SQLite index is
    // created for it.
    const bool onlyKey = fields.size() == 1 && isAuto(*fields.front());
    if (!onlyKey) {
        std::string keys;
        for (const FieldDecl* f : fields) keys += (keys.empty() ? "" : ", ") + jet::quoteName(f->name);
        // Primary implies unique. The SQLite name is "<table>.<index>", which keeps equal index
        // names on different tables apart in SQLite's one namespace.
        out.push_back(std::string("CREATE ") + (index.unique || index.primary ? "UNIQUE " : "") + "INDEX " +
                      jet::quoteName(t.name + "." + index.name) + " ON " + table + "(" + keys + ")");
    }
    if (index.required || index.primary) {
        for (const FieldDecl* f : fields) {
            // Auto fields and Required fields can never be Null already, so they need no trigger.
            if (isAuto(*f) || f->required) continue;
            const std::string c = jet::quoteName(f->name);
            // The abort message uses the same "jet<n>|table.field" label as the constraints, so it
            // maps back the same way.
            const std::string raise = "SELECT RAISE(ABORT, " +
                                      jet::quoteText("jet" + std::to_string(jet::kNullInIndex) + "|" + t.name + "." + f->name) +
                                      "); END";
            const std::string base = t.name + "." + index.name + "." + f->name;
            // One trigger for inserts and one for updates of this column, named
            // "<table>.<index>.<field>.insert" and ".update".
            out.push_back("CREATE TRIGGER " + jet::quoteName(base + ".insert") + " BEFORE INSERT ON " + table +
                          " WHEN NEW." + c + " IS NULL BEGIN " + raise);
            out.push_back("CREATE TRIGGER " + jet::quoteName(base + ".update") + " BEFORE UPDATE OF " + c + " ON " +
                          table + " WHEN NEW." + c + " IS NULL BEGIN " + raise);
        }
    }
    return out;
}

}  // namespace dao::schema
