#include "jet_sql.hpp"

#include <cctype>
#include <cstdio>

#include "vb/variant.hpp"

namespace dao::jet {
namespace {

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) & 0x80);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::string likePattern(std::string_view body) {
    std::string out;
    for (char c : body) out += c == '*' ? '%' : c == '?' ? '_' : c;
    return out;
}

// A #...# literal as a serial number; nullopt-like empty result when it is no date.
std::string dateLiteral(std::string_view body) {
    try {
        const vb::Date d = vb::Variant(std::string(body)).toDate();
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d.serial);
        return buf;
    } catch (...) {
        return "";
    }
}

struct Translation {
    std::string out;
    size_t end = 0;          // where the first statement ended (its ';' or the text's end)
    bool moreAfterEnd = false;
};

Translation translate(std::string_view in, bool statement) {
    Translation t;
    t.out.reserve(in.size() + 8);
    std::string_view lastWord;
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            // A quoted literal; the quote doubled inside stands for itself.
            std::string body;
            size_t j = i + 1;
            for (;;) {
                if (j >= in.size()) break;
                if (in[j] == c) {
                    if (j + 1 < in.size() && in[j + 1] == c) {
                        body += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += in[j++];
            }
            if (j >= in.size()) {  // unterminated: leave it for SQLite to refuse
                t.out.append(in.substr(i));
                i = in.size();
                break;
            }
            if (equalsNoCase(lastWord, "LIKE")) body = likePattern(body);
            t.out += quoteText(body);
            lastWord = {};
            i = j + 1;
        } else if (c == '[') {
            const size_t close = in.find(']', i);
            const size_t stop = close == std::string_view::npos ? in.size() : close + 1;
            t.out.append(in.substr(i, stop - i));
            lastWord = {};
            i = stop;
        } else if (c == '#') {
            const size_t close = in.find('#', i + 1);
            std::string serial;
            if (close != std::string_view::npos) serial = dateLiteral(in.substr(i + 1, close - i - 1));
            if (serial.empty()) {
                t.out += c;
                ++i;
            } else {
                t.out += serial;
                i = close + 1;
            }
            lastWord = {};
        } else if (c == '&') {
            t.out += "||";
            lastWord = {};
            ++i;
        } else if (c == ';' && statement) {
            t.end = i;
            for (size_t j = i + 1; j < in.size(); ++j) {
                if (!std::isspace(static_cast<unsigned char>(in[j]))) t.moreAfterEnd = true;
            }
            return t;
        } else if (isWordChar(c)) {
            size_t j = i;
            while (j < in.size() && isWordChar(in[j])) ++j;
            const std::string_view word = in.substr(i, j - i);
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            if (!number && equalsNoCase(word, "TRUE")) t.out += "(-1)";
            else if (!number && equalsNoCase(word, "FALSE")) t.out += "0";
            else t.out.append(word);
            lastWord = word;
            i = j;
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) lastWord = {};
            t.out += c;
            ++i;
        }
    }
    t.end = in.size();
    return t;
}

StatementKind kindOf(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    size_t j = i;
    while (j < sql.size() && isWordChar(sql[j])) ++j;
    const std::string_view word = sql.substr(i, j - i);
    if (word.empty()) return i < sql.size() ? StatementKind::Other : StatementKind::Empty;
    if (equalsNoCase(word, "SELECT")) return StatementKind::Select;
    if (equalsNoCase(word, "INSERT")) return StatementKind::Insert;
    if (equalsNoCase(word, "UPDATE")) return StatementKind::Update;
    if (equalsNoCase(word, "DELETE")) return StatementKind::Delete;
    return StatementKind::Other;
}

}  // namespace

TranslatedSql translateStatement(std::string_view jetSql) {
    Translation t = translate(jetSql, true);
    TranslatedSql result;
    result.sql = std::move(t.out);
    result.kind = kindOf(result.sql);
    result.moreAfterEnd = t.moreAfterEnd;
    return result;
}

std::string translateExpression(std::string_view jetExpression) { return translate(jetExpression, false).out; }

std::string whereExpression(std::string_view jetSql) {
    // Finds WHERE as a whole word outside quotes and brackets.
    char quote = 0;
    for (size_t i = 0; i < jetSql.size(); ++i) {
        const char c = jetSql[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        else if (c == '[') quote = ']';
        else if ((i == 0 || !isWordChar(jetSql[i - 1])) && i + 5 <= jetSql.size() &&
                 equalsNoCase(jetSql.substr(i, 5), "WHERE") && (i + 5 == jetSql.size() || !isWordChar(jetSql[i + 5]))) {
            std::string_view rest = jetSql.substr(i + 5);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
            while (!rest.empty() && (std::isspace(static_cast<unsigned char>(rest.back())) || rest.back() == ';')) {
                rest.remove_suffix(1);
            }
            return std::string(rest);
        }
    }
    return std::string(jetSql);
}

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string quoteText(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

}  // namespace dao::jet
