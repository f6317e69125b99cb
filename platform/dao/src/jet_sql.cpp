#include "jet_sql.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "ascii_text.hpp"
#include "vb/variant.hpp"

namespace dao::jet {
namespace {

using ascii::equalsNoCase;
using ascii::isBlank;
using ascii::isDigit;
using ascii::isWordChar;

// Characters the translation looks at; every other one is copied as it is.
constexpr bool isSpecial(char c) {
    switch (c) {
        case '\'': case '"': case '[': case '#': case '&': case ';': case '(': case ')':
        case '?': case ':': case '@': case '$':
            return true;
        default:
            return isWordChar(c);
    }
}

// What a character is to the translation, looked up in one table read: a character of a word
// (isWordChar), one the translation looks at (isSpecial), a blank (isBlank).
constexpr uint8_t kWordClass = 1;
constexpr uint8_t kSpecialClass = 2;
constexpr uint8_t kBlankClass = 4;
constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        classes[static_cast<size_t>(i)] = static_cast<uint8_t>((isWordChar(c) ? kWordClass : 0) |
                                                               (isSpecial(c) ? kSpecialClass : 0) |
                                                               (isBlank(c) ? kBlankClass : 0));
    }
    return classes;
}();
inline uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// Appends `text` as a SQLite string literal: 'text' with inner apostrophes doubled.
void appendQuoted(std::string& out, std::string_view text) {
    out += '\'';
    for (size_t start = 0;;) {
        const size_t quote = text.find('\'', start);
        if (quote == std::string_view::npos) {
            out.append(text.substr(start));
            break;
        }
        out.append(text.substr(start, quote + 1 - start));
        out += '\'';
        start = quote + 1;
    }
    out += '\'';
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

// Where in the statement the translation is: what a literal met there may become.
struct Clause {
    bool columnList = false;  // between SELECT and its FROM
    bool ordering = false;    // after ORDER or GROUP
};

// The clauses open at a point of the text, the statement's own first and the innermost open
// parenthesis's last. A statement seldom nests deeper than a few parentheses, so the first
// levels take no allocation.
class Clauses {
public:
    Clause& innermost() { return depth_ < kInline ? inline_[depth_] : spill_[depth_ - kInline]; }
    const Clause& innermost() const { return depth_ < kInline ? inline_[depth_] : spill_[depth_ - kInline]; }
    void open() {
        ++depth_;
        if (depth_ < kInline) inline_[depth_] = Clause{};
        else if (depth_ - kInline < spill_.size()) spill_[depth_ - kInline] = Clause{};
        else spill_.emplace_back();
    }
    // Closes the innermost parenthesis; the statement's own clause stays open.
    void close() {
        if (depth_ > 0) --depth_;
    }

private:
    static constexpr size_t kInline = 16;
    std::array<Clause, kInline> inline_{};
    std::vector<Clause> spill_;  // levels from kInline on
    size_t depth_ = 0;           // 0: the statement's own clause
};

// One output of a translation (the text or the shape). Most of a statement passes unchanged,
// so a stretch of the input copied as it is is remembered as a range and appended in one piece
// when something else is written, or at the end.
class Output {
public:
    Output(std::string& text, std::string_view in) : text_(text), in_(in) {}
    // Appends in[from, to).
    void copy(size_t from, size_t to) {
        if (from != to_) {
            flush();
            from_ = from;
        }
        to_ = to;
    }
    // Appends text of its own.
    void put(std::string_view chunk) { flushed().append(chunk); }
    void put(char c) { flushed() += c; }
    // The text written so far, to append to directly.
    std::string& flushed() {
        flush();
        return text_;
    }

private:
    void flush() {
        if (from_ != to_) text_.append(in_.substr(from_, to_ - from_));
        from_ = to_ = 0;
    }
    std::string& text_;
    std::string_view in_;
    size_t from_ = 0;  // the pending range of the input
    size_t to_ = 0;
};

// One translation in progress; it writes the text, shape and values into `into`.
struct Translation {
    Translation(bool texts, bool shapes, TranslatedSql& into, std::string_view in)
        : texts(texts), shapes(shapes), out(into.sql, in), shape(into.shape, in), values(into.values) {}
    const bool texts;         // the full text is made
    const bool shapes;        // a statement: its shape is made (alongside)
    Output out;
    Output shape;
    std::vector<Literal>& values;
    bool bindable = true;
    bool moreAfterEnd = false;
    Clauses clauses;

    // Copies in[from, to) into the text alone / into both.
    void copyText(size_t from, size_t to) {
        if (texts) out.copy(from, to);
    }
    void copyBoth(size_t from, size_t to) {
        if (texts) out.copy(from, to);
        if (shapes) shape.copy(from, to);
    }
    void both(std::string_view chunk) {
        if (texts) out.put(chunk);
        if (shapes) shape.put(chunk);
    }
    bool parameterHere() const {
        return shapes && !clauses.innermost().columnList && !clauses.innermost().ordering;
    }
    void parameter(Literal value) {
        shape.put('?');
        values.push_back(std::move(value));
    }
    void finish() {
        if (texts) out.flushed();
        if (shapes) shape.flushed();
    }
};

// A run of decimal digits that SQLite reads as a 64-bit integer, standing alone (no fraction
// or exponent around it); nullopt otherwise.
std::optional<int64_t> integerLiteral(std::string_view in, size_t start, size_t end) {
    const std::string_view digits = in.substr(start, end - start);
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
    }
    if ((start > 0 && in[start - 1] == '.') || (end < in.size() && in[end] == '.')) return std::nullopt;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Translates `in`, a statement (up to its ';') or an expression, into `into`'s text, shape and
// values, which must be empty; `texts` and `shapes` say what to make of a statement (an
// expression has only its text). Returns whether the shape may be bound and whether something
// follows the statement's end.
struct Outcome {
    bool bindable = true;
    bool moreAfterEnd = false;
};
Outcome translate(std::string_view in, bool statement, TranslatedSql& into, bool texts = true, bool shapes = true) {
    Translation t(texts || !statement, statement && shapes, into, in);
    if (t.texts) t.out.flushed().reserve(in.size() + 8);
    if (t.shapes) t.shape.flushed().reserve(in.size() + 8);
    if (t.shapes) t.values.reserve(16);
    std::string_view lastWord;
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        const uint8_t k = classOf(c);
        if (k & kWordClass) {
            size_t j = i + 1;
            while (j < in.size() && (classOf(in[j]) & kWordClass)) ++j;
            const std::string_view word = in.substr(i, j - i);
            const bool number = isDigit(c);
            if (number) {
                const std::optional<int64_t> integer = t.parameterHere() ? integerLiteral(in, i, j) : std::nullopt;
                t.copyText(i, j);
                if (integer) t.parameter(Literal{false, *integer, {}});
                else if (t.shapes) t.shape.copy(i, j);
            } else {
                // The words the translation acts on, told apart by their length first.
                enum class Keyword { None, True, False, Select, From, Ordering };
                Keyword keyword = Keyword::None;
                switch (word.size()) {
                    case 4:
                        if (equalsNoCase(word, "TRUE")) keyword = Keyword::True;
                        else if (equalsNoCase(word, "FROM")) keyword = Keyword::From;
                        break;
                    case 5:
                        if (equalsNoCase(word, "FALSE")) keyword = Keyword::False;
                        else if (equalsNoCase(word, "ORDER") || equalsNoCase(word, "GROUP")) keyword = Keyword::Ordering;
                        break;
                    case 6:
                        if (equalsNoCase(word, "SELECT")) keyword = Keyword::Select;
                        break;
                    default: break;
                }
                if (keyword == Keyword::True) {
                    t.both("(-1)");
                } else if (keyword == Keyword::False) {
                    t.both("0");
                } else {
                    t.copyBoth(i, j);
                    if (keyword == Keyword::Select) t.clauses.innermost().columnList = true;
                    else if (keyword == Keyword::From) t.clauses.innermost().columnList = false;
                    else if (keyword == Keyword::Ordering) t.clauses.innermost().ordering = true;
                }
            }
            lastWord = word;
            i = j;
        } else if (!(k & kSpecialClass)) {
            // A run of blanks, operators and punctuation, copied whole.
            size_t j = i;
            bool blanksOnly = true;
            for (; j < in.size(); ++j) {
                const uint8_t next = classOf(in[j]);
                if (next & kSpecialClass) break;
                if (!(next & kBlankClass)) blanksOnly = false;
            }
            if (!blanksOnly) lastWord = {};
            t.copyBoth(i, j);
            i = j;
        } else if (c == '\'' || c == '"') {
            // A quoted literal; the quote doubled inside stands for itself.
            std::string body;
            size_t j = i + 1;
            bool closed = false;
            while (j < in.size()) {
                const size_t quote = in.find(c, j);
                if (quote == std::string_view::npos) break;
                body.append(in.substr(j, quote - j));
                if (quote + 1 < in.size() && in[quote + 1] == c) {
                    body += c;
                    j = quote + 2;
                    continue;
                }
                j = quote;
                closed = true;
                break;
            }
            if (!closed) {  // unterminated: leave it for SQLite to refuse
                t.copyBoth(i, in.size());
                t.bindable = false;
                i = in.size();
                break;
            }
            if (equalsNoCase(lastWord, "LIKE")) body = likePattern(body);
            if (t.texts) appendQuoted(t.out.flushed(), body);
            if (t.parameterHere() && body.find('\0') == std::string::npos) {
                t.parameter(Literal{true, 0, std::move(body)});
            } else if (t.shapes) {
                appendQuoted(t.shape.flushed(), body);
            }
            lastWord = {};
            i = j + 1;
        } else if (c == '[') {
            const size_t close = in.find(']', i);
            const size_t stop = close == std::string_view::npos ? in.size() : close + 1;
            t.copyBoth(i, stop);
            lastWord = {};
            i = stop;
        } else if (c == '#') {
            const size_t close = in.find('#', i + 1);
            std::string serial;
            if (close != std::string_view::npos) serial = dateLiteral(in.substr(i + 1, close - i - 1));
            if (serial.empty()) {
                t.copyBoth(i, i + 1);
                ++i;
            } else {
                t.both(serial);
                i = close + 1;
            }
            lastWord = {};
        } else if (c == '&') {
            t.both("||");
            lastWord = {};
            ++i;
        } else if (c == ';' && statement) {
            for (size_t j = i + 1; j < in.size(); ++j) {
                if (!(classOf(in[j]) & kBlankClass)) {
                    t.moreAfterEnd = true;
                    break;
                }
            }
            t.finish();
            return {t.bindable, t.moreAfterEnd};
        } else if (c == '(' || c == ')' || c == '?' || c == ':' || c == '@' || c == '$' || c == ';') {
            lastWord = {};
            if (c == '(') {
                t.clauses.open();
            } else if (c == ')') {
                t.clauses.close();
            } else if (c != ';') {
                t.bindable = false;  // parameters of its own
            }
            t.copyBoth(i, i + 1);
            ++i;
        }
    }
    t.finish();
    return {t.bindable, t.moreAfterEnd};
}

StatementKind kindOf(std::string_view sql) {
    size_t i = 0;
    // std::isspace for what the process's locale may call a blank beyond ASCII.
    while (i < sql.size() && (isBlank(sql[i]) || sql[i] == '(' ||
                              (static_cast<unsigned char>(sql[i]) >= 0x80 &&
                               std::isspace(static_cast<unsigned char>(sql[i]))))) {
        ++i;
    }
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
    TranslatedSql result;
    const Outcome o = translate(jetSql, true, result);
    result.kind = kindOf(result.sql);
    result.moreAfterEnd = o.moreAfterEnd;
    if (!o.bindable) {
        result.shape.clear();
        result.values.clear();
    }
    return result;
}

TranslatedSql translateShape(std::string_view jetSql) {
    TranslatedSql result;
    translateShape(jetSql, result);
    return result;
}

void translateShape(std::string_view jetSql, TranslatedSql& into) {
    into.sql.clear();
    into.shape.clear();
    into.values.clear();
    const Outcome o = translate(jetSql, true, into, false, true);
    if (!o.bindable) {
        into = translateStatement(jetSql);
        return;
    }
    into.kind = kindOf(into.shape);
    into.moreAfterEnd = o.moreAfterEnd;
}

std::string translateExpression(std::string_view jetExpression) {
    TranslatedSql result;
    translate(jetExpression, false, result);
    return std::move(result.sql);
}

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
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

}  // namespace dao::jet
