#pragma once
// Jet SQL text to SQLite SQL text. The translation is deliberately small: it covers what the
// system's statements and the schema's expressions use, and leaves everything else to SQLite.
// It reads the text token by token through the one SQL tokenizer (sql_tokens.hpp).
//
//   "text"         Jet string literal       -> 'text'
//   #m/d/yyyy#     date literal             -> the date's serial number
//   True / False   Boolean constants        -> -1 / 0
//   a & b          text concatenation       -> a || b
//   LIKE 'a*b?'    Jet wildcards            -> LIKE 'a%b_'
// Brackets around names ([Account Types]) and single-quoted literals pass unchanged.
//
// A statement also comes as a shape: the text with its literal values as parameters ('?'), so
// that statements differing only in their values share one prepared form. A literal stays in
// the shape's text where a parameter would not mean the same: in a SELECT's column list (it
// names its column), after ORDER BY or GROUP BY (a number is a column position), a number with
// a fraction or exponent, a hexadecimal one or one beyond 64 bits (left to SQLite's reading), a
// date, True and False, and text holding a NUL. A statement that names parameters of its own
// (?, :name, @name, $name) or has an unterminated literal has no shape.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vb/strings.hpp"

namespace dao::jet {

enum class StatementKind { Empty, Select, Insert, Update, Delete, Other };

// A literal value taken out of a statement's shape: text, or an integer.
struct Literal {
    bool isText = false;
    int64_t integer = 0;
    std::string text;
    bool operator==(const Literal&) const = default;
};

struct TranslatedSql {
    std::string sql;          // SQLite text of the first statement, without its ';'
    StatementKind kind = StatementKind::Empty;
    bool moreAfterEnd = false;  // something other than blanks follows the statement's ';'
    std::string shape;          // `sql` with a '?' for each of `values`; empty: none
    std::vector<Literal> values;
};

TranslatedSql translateStatement(std::string_view jetSql);
// The same, made for running: a statement that has a shape comes without its full text
// (`sql` empty), which translateStatement gives when the shape will not do.
TranslatedSql translateShape(std::string_view jetSql);
// The same, made in `into` (whatever it held is replaced), whose storage it reuses: for a
// caller that translates one statement after another.
void translateShape(std::string_view jetSql, TranslatedSql& into);

// An expression (a default value or validation rule) in SQLite's syntax.
std::string translateExpression(std::string_view jetExpression);

// The text after the statement's WHERE, or the whole statement when it has none: what
// Jet quotes in its "Syntax error (missing operator)" message.
std::string whereExpression(std::string_view jetSql);

// A name quoted as a SQLite identifier: "name" with inner quotes doubled.
inline std::string quoteName(std::string_view name) { return vb::quoted(name, '"'); }
// Text as a SQLite string literal: 'text' with inner apostrophes doubled.
inline std::string quoteText(std::string_view text) { return vb::quoted(text, '\''); }

}  // namespace dao::jet
