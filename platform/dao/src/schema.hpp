#pragma once
// The SQLite schema generated from Jet definitions. Each refusal that Jet makes on a write is
// a named constraint or trigger labelled "jet<number>|<table>.<field>", so that it holds for
// any SQL text sent and maps back onto Jet's number and text (sqlite_util.cpp):
//
//   Text n        VARCHAR(n) COLLATE JETTEXT, length(x) <= n        3163
//   zero length   length(x) > 0 unless AllowZeroLength             3315
//   Required      NOT NULL                                          3314
//   Long          integer only (3464), 32-bit range (3349)
//   Currency, Date, Boolean: numbers only (a Date also takes date text)  3464
//   ValidationRule  CHECK(rule)                                     3317 + ValidationText
//   auto-increment  INTEGER PRIMARY KEY AUTOINCREMENT: from 1, never reused
//   index Required/Primary on a nullable field: trigger             3058
//
// Text columns use the collation JETTEXT (letter case folded), so comparisons, sorting and
// unique indexes ignore case as Jet's general sort order does.

#include <string>
#include <vector>

#include "catalog.hpp"

namespace dao::schema {

inline constexpr const char* kCollation = "JETTEXT";

// Checks a table definition as Jet does at TableDefs.Append (3264 without fields, 3191 for a
// field name given twice, 3259 for an unknown type or an auto-increment field that is no Long).
void validateTable(const catalog::TableDecl& table);

std::string createTableSql(const catalog::TableDecl& table);

// The statements that create an index on a stored table: the SQLite index (none when the
// index covers only the auto-increment key, which SQLite already keys) and the triggers that
// keep Nulls out of a Required or Primary index.
std::vector<std::string> createIndexSql(const catalog::TableDecl& table, const catalog::IndexDecl& index);

// The validation rule as a SQLite expression about `field` ("Is Not Null" -> field IS NOT NULL).
std::string ruleExpression(const std::string& field, const std::string& rule);

}  // namespace dao::schema
