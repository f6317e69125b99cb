#pragma once
// The condition a client collection builds from its search lists: for each entry i of
// SearchBy that names a column of the client table as "CLIENTS.<COLUMN>" (compared in capitals
// with the blanks around it removed), one comparison, the comparisons joined by " AND ":
//
//   text column      <SearchBy i> LIKE '<value>'          when Operator i, trimmed, is "="
//                    <SearchBy i><Operator i>'<value>'    otherwise
//   non-text column  <SearchBy i><Operator i><value>
//
// SearchBy i and Operator i are written as the caller gave them: the column reference can
// only differ from a real column by letter case and blanks, and the operator is SQL text for
// trusted callers. SearchFor i is data: its text, trimmed, is quoted with every apostrophe
// doubled in a text column; in a non-text column it must be a number (written invariantly) or
// a date (an ODBC escape; in a date column a text such as 2004-07-01 is read as a date), and
// anything else, a blank value included, is refused with 13 "Type Mismatch".
//
// Entries that name no column contribute nothing, and their Operator and SearchFor entries
// are not read. A missing Operator or SearchFor position raises the list's error (9).

#include <functional>
#include <string>

#include "tessadeck/keyed_collection.hpp"

namespace tessadeck::ao {

// Entry i (1-based) of a list that is read only when needed.
using EntryAt = std::function<vb::Variant(int32_t)>;

std::string searchCondition(_Collection& searchBy, const EntryAt& operatorAt, const EntryAt& valueAt);

}  // namespace tessadeck::ao
