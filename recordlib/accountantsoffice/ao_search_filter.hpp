#pragma once
// The condition a client collection builds from its search lists: for each entry i of
// SearchBy that names a column of the client table as "CLIENTS.<COLUMN>" (compared in capitals
// with the blanks around it removed), one comparison, the comparisons joined by " AND ":
//
//   text column      <column> LIKE '<pattern>' ESCAPE '\'    when Operator i, trimmed, is "="
//                    <column><Operator i>'<value>'            otherwise
//   non-text column  <column><Operator i><value>
//
// <column> is SearchBy i as the caller wrote it (blanks and letter case kept) with the table
// and the column each quoted as an SQL identifier: "CLIENTS"."GROUP". Operator i is SQL text
// written as given, for trusted callers. SearchFor i is data: in a text column its trimmed text
// is quoted with every apostrophe doubled; as a LIKE pattern "*" and "?" are its wildcards
// (written % and _) while "%", "_" and "\" match themselves (escaped with "\"). In a non-text
// column it must be a number (as bareNumber writes it) or a date (an ODBC escape; in a date
// column a text that is a whole date, such as 2004-07-01, is read as one); anything else, a
// blank value or a date with text behind it included, is refused with 13 "Type Mismatch".
//
// Entries that name no column contribute nothing, and their Operator and SearchFor entries
// are not read. A missing Operator or SearchFor position raises the list's error (9). Needs
// no connection: the text is built from the lists alone.

#include <functional>
#include <string>

#include "tessadeck/keyed_collection.hpp"

namespace tessadeck::ao {

// Entry i (1-based) of a list that is read only when needed.
using EntryAt = std::function<vb::Variant(int32_t)>;

std::string searchCondition(_Collection& searchBy, const EntryAt& operatorAt, const EntryAt& valueAt);

}  // namespace tessadeck::ao
