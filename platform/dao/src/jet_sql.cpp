#include "jet_sql.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "sql_tokens.hpp"
#include "vb/ascii.hpp"
#include "vb/variant.hpp"

namespace dao::jet {
namespace {

using vb::ascii::equalsIgnoringCase;

// ---- literals: what a quoted text, a number or a #date# stands for ------------------------

// The text a closed quoted token stands for: what lies between its quotes, each doubled quote
// made single.
std::string unquote(std::string_view quoted) {
    const char quote = quoted.front();
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    std::string body;
    for (size_t start = 0;;) {
        const size_t at = inner.find(quote, start);
        if (at == std::string_view::npos) {
            body.append(inner.substr(start));
            return body;
        }
        body.append(inner.substr(start, at + 1 - start));  // one of the doubled pair
        start = at + 2;
    }
}

// Jet's LIKE wildcards as SQLite's.
void toLikePattern(std::string& body) {
    for (char& c : body) c = c == '*' ? '%' : c == '?' ? '_' : c;
}

// The body of a #...# literal as the date's serial number; empty when it is no date.
std::string dateSerial(std::string_view body) {
    try {
        const vb::Date d = vb::Variant(std::string(body)).toDate();
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d.serial);
        return buf;
    } catch (...) {
        return "";
    }
}

// in[start, end), a run of decimal digits, as the 64-bit integer SQLite reads it; nullopt when
// it has a fraction (a '.' beside it), or is too large, which SQLite reads as a real.
std::optional<int64_t> integerLiteral(std::string_view in, size_t start, size_t end) {
    const std::string_view digits = in.substr(start, end - start);
    if (!std::ranges::all_of(digits, isDigit)) return std::nullopt;
    if ((start > 0 && in[start - 1] == '.') || (end < in.size() && in[end] == '.')) return std::nullopt;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// ---- clauses: where a literal may become a parameter --------------------------------------

// The words the translation acts on.
enum class Keyword { None, True, False, Select, From, Ordering, Like };

// A word's first letter in lower case (any other byte as some other byte): with the word's
// length, it rules out almost every word before a keyword is compared letter by letter.
char firstFolded(std::string_view word) { return static_cast<char>(word[0] | 0x20); }

// `word`, which is not empty, as the keyword the translation acts on.
Keyword keywordOf(std::string_view word) {
    const char first = firstFolded(word);
    switch (word.size()) {
        case 4:
            if (first == 't') return equalsIgnoringCase(word, "TRUE") ? Keyword::True : Keyword::None;
            if (first == 'f') return equalsIgnoringCase(word, "FROM") ? Keyword::From : Keyword::None;
            if (first == 'l') return equalsIgnoringCase(word, "LIKE") ? Keyword::Like : Keyword::None;
            return Keyword::None;
        case 5:
            if (first == 'f') return equalsIgnoringCase(word, "FALSE") ? Keyword::False : Keyword::None;
            if (first == 'o') return equalsIgnoringCase(word, "ORDER") ? Keyword::Ordering : Keyword::None;
            if (first == 'g') return equalsIgnoringCase(word, "GROUP") ? Keyword::Ordering : Keyword::None;
            return Keyword::None;
        case 6: return first == 's' && equalsIgnoringCase(word, "SELECT") ? Keyword::Select : Keyword::None;
        default: return Keyword::None;
    }
}

// The clauses open at a point of the statement, the statement's own first and the innermost open
// parenthesis's last. A literal may stand for a parameter unless in a column list (where it names
// its column) or after ORDER BY or GROUP BY (where a number is a column's position). The first few
// levels of parentheses, as deep as a statement seldom goes, take no allocation.
class Clauses {
public:
    bool takeParameters() const {
        const Clause& c = innermost();
        return !c.columnList && !c.ordering;
    }
    void onKeyword(Keyword keyword) {
        if (keyword == Keyword::Select) innermost().columnList = true;
        else if (keyword == Keyword::From) innermost().columnList = false;
        else if (keyword == Keyword::Ordering) innermost().ordering = true;
    }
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
    struct Clause {
        bool columnList = false;  // between SELECT and its FROM
        bool ordering = false;    // after ORDER or GROUP
    };
    Clause& innermost() { return depth_ < kInline ? inline_[depth_] : spill_[depth_ - kInline]; }
    const Clause& innermost() const { return depth_ < kInline ? inline_[depth_] : spill_[depth_ - kInline]; }

    static constexpr size_t kInline = 16;
    std::array<Clause, kInline> inline_{};
    std::vector<Clause> spill_;  // levels from kInline on
    size_t depth_ = 0;           // 0: the statement's own clause
};

// ---- outputs: the full text and the shape -------------------------------------------------

// What a translation writes, each output made only when asked for: the full SQLite text, and the
// shape, which takes a literal out as a parameter ('?' and its value) where told it may and writes
// it as the text does otherwise. The outputs hear only of changes (a stretch of the input and what
// stands for it); the unchanged input between two changes is appended to each in one piece.
class Outputs {
public:
    Outputs(TranslatedSql& into, std::string_view in, bool text, bool shape)
        : in_(in), makeText_(text), makeShape_(shape), text_(into.sql), shape_(into.shape), values_(into.values) {
        if (makeText_) text_.reserve(in.size() + 8);
        if (makeShape_) shape_.reserve(in.size() + 8);
        if (makeShape_) values_.reserve(16);
    }
    bool makesShape() const { return makeShape_; }

    // Text of its own in place of in[from, to).
    void put(size_t from, size_t to, std::string_view chunk) {
        passUpTo(from, to);
        if (makeText_) text_.append(chunk);
        if (makeShape_) shape_.append(chunk);
    }
    // A text literal standing for `body` in place of in[from, to). A text holding a NUL is
    // never a parameter.
    void text(size_t from, size_t to, std::string body, bool parameter) {
        passUpTo(from, to);
        if (makeText_) vb::appendQuoted(text_, body, '\'');
        if (!makeShape_) return;
        if (parameter && body.find('\0') == std::string::npos) {
            shape_ += '?';
            values_.push_back(Literal{true, 0, std::move(body)});
        } else {
            vb::appendQuoted(shape_, body, '\'');
        }
    }
    // The number in[from, to), a parameter in the shape when it has a value; as it is otherwise.
    void number(size_t from, size_t to, std::optional<int64_t> parameter) {
        if (!parameter || !makeShape_) return;
        passUpTo(from, to);
        if (makeText_) text_.append(in_.substr(from, to - from));
        shape_ += '?';
        values_.push_back(Literal{false, *parameter, {}});
    }
    // The input up to `end` passes as it is, and the outputs are complete.
    void finish(size_t end) { passUpTo(end, end); }

private:
    // Appends the input read since the last change, up to `from`, where a change replaces in[from, to).
    void passUpTo(size_t from, size_t to) {
        if (from != unchanged_) {
            const std::string_view stretch = in_.substr(unchanged_, from - unchanged_);
            if (makeText_) text_.append(stretch);
            if (makeShape_) shape_.append(stretch);
        }
        unchanged_ = to;
    }

    const std::string_view in_;
    const bool makeText_;
    const bool makeShape_;
    std::string& text_;
    std::string& shape_;
    std::vector<Literal>& values_;
    size_t unchanged_ = 0;  // in[unchanged_, ...) is not yet in the outputs
};

// ---- the translation ------------------------------------------------------------------------

struct Outcome {
    bool bindable = true;       // the shape may be bound: no parameters of its own, quotes closed
    bool moreAfterEnd = false;  // a statement: something other than blanks follows its ';'
};

// Translates `in`, a statement (up to its ';') or an expression, into `into`'s text, shape and
// values, which must be empty; `texts` and `shapes` say what to make of a statement (an
// expression has only its text).
Outcome translate(std::string_view in, bool statement, TranslatedSql& into, bool texts = true, bool shapes = true) {
    Outputs out(into, in, texts || !statement, statement && shapes);
    Clauses clauses;
    Outcome outcome;
    bool afterLike = false;  // the last word was LIKE, with nothing but blanks since
    Tokenizer tokens(in);
    for (Token t = tokens.nextNotBlank(); t.kind != Token::End; t = tokens.nextNotBlank()) {
        const char first = tokens.firstOf(t);
        const bool wasAfterLike = afterLike;
        afterLike = false;
        if (t.kind == Token::Word) {
            if (isDigit(first)) {
                const bool parameter = out.makesShape() && clauses.takeParameters();
                out.number(t.begin, t.end, parameter ? integerLiteral(in, t.begin, t.end) : std::nullopt);
                continue;
            }
            const Keyword keyword = keywordOf(tokens.textOf(t));
            if (keyword == Keyword::True) out.put(t.begin, t.end, "(-1)");
            else if (keyword == Keyword::False) out.put(t.begin, t.end, "0");
            clauses.onKeyword(keyword);
            afterLike = keyword == Keyword::Like;
        } else if (t.kind == Token::Quoted) {
            if (first == '[') continue;
            if (!t.closed) {
                outcome.bindable = false;  // runs to the end: left for SQLite to refuse
                continue;
            }
            std::string body = unquote(tokens.textOf(t));
            if (wasAfterLike) toLikePattern(body);
            out.text(t.begin, t.end, std::move(body), clauses.takeParameters());
        } else {
            switch (first) {
                case '#': {
                    const size_t close = in.find('#', t.end);
                    const std::string serial = close == std::string_view::npos ? "" : dateSerial(in.substr(t.end, close - t.end));
                    if (!serial.empty()) {
                        out.put(t.begin, close + 1, serial);
                        tokens.resumeAt(close + 1);
                    }
                    break;
                }
                case '&': out.put(t.begin, t.end, "||"); break;
                case ';':
                    if (statement) {
                        outcome.moreAfterEnd = !std::all_of(in.begin() + t.end, in.end(), isBlank);
                        out.finish(t.begin);
                        return outcome;
                    }
                    break;
                case '(': clauses.open(); break;
                case ')': clauses.close(); break;
                case '?': case ':': case '@': case '$':
                    outcome.bindable = false;  // parameters of its own
                    break;
                default: break;
            }
        }
    }
    out.finish(in.size());
    return outcome;
}

// The kind of a translated statement, told by its first word, blanks and opening parentheses
// before it aside.
StatementKind kindOf(std::string_view sql) {
    Tokenizer tokens(sql);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::Blanks || (t.kind == Token::Mark && tokens.firstOf(t) == '(')) continue;
        if (t.kind != Token::Word) return StatementKind::Other;
        const std::string_view word = tokens.textOf(t);
        if (word.size() != 6) return StatementKind::Other;
        switch (firstFolded(word)) {
            case 's': return equalsIgnoringCase(word, "SELECT") ? StatementKind::Select : StatementKind::Other;
            case 'i': return equalsIgnoringCase(word, "INSERT") ? StatementKind::Insert : StatementKind::Other;
            case 'u': return equalsIgnoringCase(word, "UPDATE") ? StatementKind::Update : StatementKind::Other;
            case 'd': return equalsIgnoringCase(word, "DELETE") ? StatementKind::Delete : StatementKind::Other;
            default: return StatementKind::Other;
        }
    }
    return StatementKind::Empty;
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
    Tokenizer tokens(jetSql);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind != Token::Word || !equalsIgnoringCase(tokens.textOf(t), "WHERE")) continue;
        std::string_view rest = jetSql.substr(t.end);
        while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && (isBlank(rest.back()) || rest.back() == ';')) rest.remove_suffix(1);
        return std::string(rest);
    }
    return std::string(jetSql);
}

}  // namespace dao::jet
