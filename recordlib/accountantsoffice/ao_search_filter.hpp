#pragma once
// The condition a client collection builds from its search lists: for each entry i of SearchBy
// that names a column of the client table as "CLIENTS.<COLUMN>" (compared in capitals, blanks
// around it removed), one comparison, the comparisons joined by " AND ":
//
//   text column      <column> LIKE '<pattern>' ESCAPE '\'    when Operator i, trimmed, is "="
//                    <column><Operator i>'<value>'            otherwise
//   non-text column  <column><Operator i><value>
//
// <column> is SearchBy i as written (blanks and letter case kept), table and column each quoted
// as an SQL identifier: "CLIENTS"."GROUP". Operator i is SQL text written as given (trusted
// callers). SearchFor i is data: in a text column its trimmed text is quoted, apostrophes doubled;
// as a LIKE pattern "*" and "?" are its wildcards (% and _) while "%", "_" and "\" match
// themselves (escaped with "\"). In a non-text column it must be a number (as bareNumber writes
// it) or a date (an ODBC escape; in a date column a whole-date text such as 2004-07-01 is one);
// anything else, a blank or a date with text behind it included, raises 13 "Type Mismatch".
// Entries naming no column add nothing and their Operator and SearchFor are not read; a missing
// Operator or SearchFor position raises the list's error (9). Needs no connection.

#include <functional>
#include <string>

#include "tessadeck/keyed_collection.hpp"

namespace tessadeck::ao {

// Entry i (1-based) of a list that is read only when needed.
using EntryAt = std::function<vb::Variant(int32_t)>;

std::string searchCondition(_Collection& searchBy, const EntryAt& operatorAt, const EntryAt& valueAt);

}  // namespace tessadeck::ao
