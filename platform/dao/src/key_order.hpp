#pragma once
// Jet returns the rows of a plain read of one table in the order of the table's key, and the
// system relies on it (the tag collections read their five tags by position from a SELECT
// without ORDER BY). SQLite promises no order without ORDER BY and may walk an index instead
// (a covering index returns rows by its own key), so a plain read is given the order of the
// table's rowid: its auto-increment key where it has one, the order of insertion otherwise.
//
// A plain read: one SELECT (not DISTINCT) of one table, optionally with an alias and a WHERE
// clause, with no ORDER BY, GROUP BY, HAVING, LIMIT, join, compound or window, and no
// aggregate in its column list. Anything else keeps its text, as does a table or alias written
// with backticks or '$', which the one SQL tokenizer (sql_tokens.hpp) takes into no name.

#include <string>
#include <string_view>

namespace dao::jet {

// The SQLite text of a statement with " ORDER BY <table>.rowid" added when it is a plain read
// of one table; the text unchanged otherwise.
std::string inKeyOrder(std::string_view sqliteSql);

}  // namespace dao::jet
