#pragma once
// Jet returns the rows of a plain read of one table in the order of the table's key, and the
// system relies on it (the tag collections read their five tags by position from a SELECT
// without ORDER BY). SQLite promises no order without ORDER BY and may walk an index instead
// (a covering index returns rows by its own key). A plain read is therefore given the order of
// the table's rowid, which is its auto-increment key where it has one and the order of
// insertion otherwise.
//
// A plain read: one SELECT (not DISTINCT) of one table, optionally with an alias and a WHERE
// clause, with no ORDER BY, GROUP BY, HAVING, LIMIT, join, compound or window, and no
// aggregate in its column list. Anything else keeps its text. The text is read through the
// one SQL tokenizer (sql_tokens.hpp), which takes neither backticks nor '$' into a name: a table
// or alias written with them is not recognised, and its statement keeps its text.

#include <string>
#include <string_view>

namespace dao::jet {

// The SQLite text of a statement with " ORDER BY <table>.rowid" added when it is a plain read
// of one table; the text unchanged otherwise.
std::string inKeyOrder(std::string_view sqliteSql);

}  // namespace dao::jet
