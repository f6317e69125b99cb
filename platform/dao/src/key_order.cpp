#include "key_order.hpp"

#include <optional>
#include <vector>

#include "ascii_text.hpp"

namespace dao::jet {
namespace {

using ascii::equalsNoCase;
using ascii::isBlank;

// SQLite takes '$' into a name as well.
constexpr bool isWordChar(char c) { return ascii::isWordChar(c) || c == '$'; }

struct Token {
    enum Kind { Word, Name, Other } kind;  // Name: quoted or bracketed
    std::string_view text;
    int depth;  // parentheses open around it
};

// The statement's tokens outside string literals; nullopt when its quoting does not close.
std::optional<std::vector<Token>> tokens(std::string_view sql) {
    std::vector<Token> out;
    int depth = 0;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (isBlank(c)) {
            ++i;
        } else if (isWordChar(c)) {
            size_t j = i;
            while (j < sql.size() && isWordChar(sql[j])) ++j;
            out.push_back({Token::Word, sql.substr(i, j - i), depth});
            i = j;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            for (;;) {
                j = sql.find(close, j);
                if (j == std::string_view::npos) return std::nullopt;
                if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            // A string literal where a name is expected is read by SQLite as the name.
            out.push_back({Token::Name, sql.substr(i, j + 1 - i), depth});
            i = j + 1;
        } else {
            if (c == ')') --depth;
            out.push_back({Token::Other, sql.substr(i, 1), depth});
            if (c == '(') ++depth;
            ++i;
        }
    }
    return out;
}

bool endsTheTable(std::string_view word) {
    for (const char* keyword : {"WHERE", "ORDER", "GROUP", "HAVING", "LIMIT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL",
                                "CROSS", "NATURAL", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "ON", "USING",
                                "INDEXED", "NOT", "AS"}) {
        if (equalsNoCase(word, keyword)) return true;
    }
    return false;
}

bool isAggregate(std::string_view word) {
    for (const char* name : {"COUNT", "MAX", "MIN", "SUM", "AVG", "TOTAL", "GROUP_CONCAT", "STRING_AGG"}) {
        if (equalsNoCase(word, name)) return true;
    }
    return false;
}

// The name to qualify rowid with when `sql` is a plain read of one table; nullopt otherwise.
std::optional<std::string_view> plainReadTable(std::string_view sql) {
    const std::optional<std::vector<Token>> all = tokens(sql);
    if (!all || all->empty()) return std::nullopt;
    const std::vector<Token>& t = *all;
    if (t[0].kind != Token::Word || !equalsNoCase(t[0].text, "SELECT")) return std::nullopt;
    size_t i = 1;
    if (i < t.size() && t[i].kind == Token::Word && equalsNoCase(t[i].text, "DISTINCT")) return std::nullopt;
    // The column list, up to FROM at the statement's own level.
    for (; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.depth == 0 && k.kind == Token::Word && equalsNoCase(k.text, "FROM")) break;
        if (k.kind == Token::Word && (equalsNoCase(k.text, "OVER") || equalsNoCase(k.text, "FILTER"))) {
            return std::nullopt;
        }
        if (k.kind == Token::Word && isAggregate(k.text) && i + 1 < t.size() && t[i + 1].text == "(") return std::nullopt;
    }
    if (++i >= t.size()) return std::nullopt;
    const Token& table = t[i];
    if (table.depth != 0 || table.kind == Token::Other || table.text.front() == '\'' ||
        (table.kind == Token::Word && endsTheTable(table.text))) {
        return std::nullopt;
    }
    std::string_view qualifier = table.text;
    ++i;
    if (i < t.size() && t[i].kind == Token::Word && equalsNoCase(t[i].text, "AS")) {
        if (++i >= t.size() || t[i].kind == Token::Other) return std::nullopt;
        qualifier = t[i++].text;
    } else if (i < t.size() && t[i].kind != Token::Other && !(t[i].kind == Token::Word && endsTheTable(t[i].text))) {
        qualifier = t[i++].text;
    }
    if (i < t.size()) {
        if (t[i].kind != Token::Word || !equalsNoCase(t[i].text, "WHERE")) return std::nullopt;
        for (++i; i < t.size(); ++i) {
            const Token& k = t[i];
            if (k.depth != 0) continue;
            if (k.kind == Token::Other && (k.text == "," || k.text == ";")) return std::nullopt;
            if (k.kind != Token::Word) continue;
            for (const char* keyword : {"ORDER", "GROUP", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW"}) {
                if (equalsNoCase(k.text, keyword)) return std::nullopt;
            }
        }
    }
    return qualifier;
}

}  // namespace

std::string inKeyOrder(std::string_view sqliteSql) {
    std::string out(sqliteSql);
    if (const std::optional<std::string_view> table = plainReadTable(sqliteSql)) {
        out += " ORDER BY ";
        out.append(*table);
        out += ".rowid";
    }
    return out;
}

}  // namespace dao::jet
