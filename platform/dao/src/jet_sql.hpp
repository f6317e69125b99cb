#pragma once
// Jet SQL text to SQLite SQL text. The translation is deliberately small: it covers what the
// system's statements and the schema's expressions use, and leaves everything else to SQLite.
//
//   "text"         Jet string literal       -> 'text'
//   #m/d/yyyy#     date literal             -> the date's serial number
//   True / False   Boolean constants        -> -1 / 0
//   a & b          text concatenation       -> a || b
//   LIKE 'a*b?'    Jet wildcards            -> LIKE 'a%b_'
//
// Brackets around names ([Account Types]) and single-quoted literals pass unchanged.

#include <string>
#include <string_view>

namespace dao::jet {

enum class StatementKind { Empty, Select, Insert, Update, Delete, Other };

struct TranslatedSql {
    std::string sql;          // SQLite text of the first statement, without its ';'
    StatementKind kind = StatementKind::Empty;
    bool moreAfterEnd = false;  // something other than blanks follows the statement's ';'
};

TranslatedSql translateStatement(std::string_view jetSql);

// An expression (a default value or validation rule) in SQLite's syntax.
std::string translateExpression(std::string_view jetExpression);

// The text after the statement's WHERE, or the whole statement when it has none: what
// Jet quotes in its "Syntax error (missing operator)" message.
std::string whereExpression(std::string_view jetSql);

// A name quoted as a SQLite identifier: "name" with inner quotes doubled.
std::string quoteName(std::string_view name);
// Text as a SQLite string literal: 'text' with inner apostrophes doubled.
std::string quoteText(std::string_view text);

}  // namespace dao::jet
