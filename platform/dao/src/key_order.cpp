#include "key_order.hpp"

#include <optional>
#include <vector>

#include "sql_tokens.hpp"
#include "vb/ascii.hpp"

namespace dao::jet {
namespace {

using vb::ascii::equalsIgnoringCase;

// A token the check looks at (blanks are not), with the parentheses open around it.
struct Item {
    enum Kind { Word, Name, Other } kind;  // Name: quoted or bracketed
    std::string_view text;
    int depth;
};

// The statement's tokens, blanks left out; nullopt when its quoting does not close.
std::optional<std::vector<Item>> items(std::string_view sql) {
    std::vector<Item> out;
    int depth = 0;
    Tokenizer tokens(sql);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        const std::string_view text = tokens.textOf(t);
        switch (t.kind) {
            case Token::Blanks: break;
            case Token::Word: out.push_back({Item::Word, text, depth}); break;
            case Token::Quoted:
                if (!t.closed) return std::nullopt;
                // A string literal where a name is expected is read by SQLite as the name.
                out.push_back({Item::Name, text, depth});
                break;
            default:
                if (text == ")") --depth;
                out.push_back({Item::Other, text, depth});
                if (text == "(") ++depth;
                break;
        }
    }
    return out;
}

bool endsTheTable(std::string_view word) {
    return isOneOf(word, {"WHERE", "ORDER", "GROUP", "HAVING", "LIMIT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                          "NATURAL", "UNION", "EXCEPT", "INTERSECT", "WINDOW", "ON", "USING", "INDEXED", "NOT", "AS"});
}

// The name to qualify rowid with when `sql` is a plain read of one table; nullopt otherwise.
std::optional<std::string_view> plainReadTable(std::string_view sql) {
    const std::optional<std::vector<Item>> all = items(sql);
    if (!all || all->empty()) return std::nullopt;
    const std::vector<Item>& t = *all;
    if (t[0].kind != Item::Word || !equalsIgnoringCase(t[0].text, "SELECT")) return std::nullopt;
    size_t i = 1;
    if (i < t.size() && t[i].kind == Item::Word && equalsIgnoringCase(t[i].text, "DISTINCT")) return std::nullopt;
    // The column list, up to FROM at the statement's own level.
    for (; i < t.size(); ++i) {
        const Item& k = t[i];
        if (k.depth == 0 && k.kind == Item::Word && equalsIgnoringCase(k.text, "FROM")) break;
        if (k.kind == Item::Word && isOneOf(k.text, {"OVER", "FILTER"})) return std::nullopt;
        if (k.kind == Item::Word && i + 1 < t.size() && t[i + 1].text == "(" &&
            isOneOf(k.text, {"COUNT", "MAX", "MIN", "SUM", "AVG", "TOTAL", "GROUP_CONCAT", "STRING_AGG"})) {
            return std::nullopt;  // an aggregate
        }
    }
    if (++i >= t.size()) return std::nullopt;
    const Item& table = t[i];
    if (table.depth != 0 || table.kind == Item::Other || table.text.front() == '\'' ||
        (table.kind == Item::Word && endsTheTable(table.text))) {
        return std::nullopt;
    }
    std::string_view qualifier = table.text;
    ++i;
    if (i < t.size() && t[i].kind == Item::Word && equalsIgnoringCase(t[i].text, "AS")) {
        if (++i >= t.size() || t[i].kind == Item::Other) return std::nullopt;
        qualifier = t[i++].text;
    } else if (i < t.size() && t[i].kind != Item::Other && !(t[i].kind == Item::Word && endsTheTable(t[i].text))) {
        qualifier = t[i++].text;
    }
    if (i < t.size()) {
        if (t[i].kind != Item::Word || !equalsIgnoringCase(t[i].text, "WHERE")) return std::nullopt;
        for (++i; i < t.size(); ++i) {
            const Item& k = t[i];
            if (k.depth != 0) continue;
            if (k.kind == Item::Other && (k.text == "," || k.text == ";")) return std::nullopt;
            if (k.kind == Item::Word &&
                isOneOf(k.text, {"ORDER", "GROUP", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW"})) {
                return std::nullopt;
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
