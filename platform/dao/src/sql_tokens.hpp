#pragma once
// The one reading of SQL text into tokens, for every pass over statement text (jet_sql.cpp,
// key_order.cpp). Characters are classed by ASCII alone, whatever the locale, so a statement reads
// the same everywhere; a byte with the high bit set (any byte of a multi-byte character) is a letter.
//
// Tokens cover the text without gaps, in order:
//   Word    a run of letters, digits, '_' and high bytes: a keyword, a name or a number
//   Quoted  'text' or "text" (the quote doubled inside stands for itself), or [name] (up to the
//           first ']'); one that does not close runs to the end of the text (`closed` false)
//   Blanks  a run of ASCII blanks
//   Mark    any other single character: an operator, punctuation, a parenthesis, '#' ...

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "vb/ascii.hpp"

namespace dao::jet {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A letter, digit, '_' or high byte: what names, keywords and numbers are made of.
constexpr bool isWordChar(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return (lower >= 'a' && lower <= 'z') || isDigit(c) || c == '_' || (static_cast<unsigned char>(c) & 0x80);
}

constexpr bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `word` is one of `keywords`, ASCII letters folded.
inline bool isOneOf(std::string_view word, std::initializer_list<std::string_view> keywords) {
    return std::ranges::any_of(keywords, [&](std::string_view k) { return vb::ascii::equalsIgnoringCase(word, k); });
}

struct Token {
    enum Kind : uint8_t { End, Word, Quoted, Blanks, Mark };
    Kind kind = End;
    bool closed = true;  // Quoted: its closing character was found
    size_t begin = 0;    // the token is text[begin, end)
    size_t end = 0;
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // The next token; kind End (empty, at the text's end) once the text is used up. Inlined into
    // each pass's loop, the position kept in a local while a run is read.
    [[gnu::always_inline]] Token next() {
        Token t;
        const size_t size = text_.size();
        size_t pos = pos_;
        t.begin = pos;
        if (pos < size) {
            const char* const chars = text_.data();
            const char c = chars[pos];
            const uint8_t kind = classOf(c);
            if (kind != 0) {  // a word or blanks: the run of characters of the same class
                t.kind = kind == kWord ? Token::Word : Token::Blanks;
                while (++pos < size && classOf(chars[pos]) == kind) {
                }
            } else if (c == '\'' || c == '"' || c == '[') {
                t.kind = Token::Quoted;
                pos = quotedEnd(pos, c, t.closed);
            } else {
                t.kind = Token::Mark;
                ++pos;
            }
        }
        t.end = pos_ = pos;
        return t;
    }

    // The next token that is not blanks: a run of them is passed over in place, not made a token.
    [[gnu::always_inline]] Token nextNotBlank() {
        const size_t size = text_.size();
        size_t pos = pos_;
        while (pos < size && classOf(text_[pos]) == kBlank) ++pos;
        pos_ = pos;
        return next();
    }

    // Reading goes on from `position`: for a pass that took the text up to there itself.
    void resumeAt(size_t position) { pos_ = position < text_.size() ? position : text_.size(); }

    // A token's range lies within the text by construction: no bounds check needed.
    std::string_view textOf(const Token& t) const { return {text_.data() + t.begin, t.end - t.begin}; }
    char firstOf(const Token& t) const { return text_[t.begin]; }

private:
    // Statements are mostly words and blanks: each character's class is one table read.
    static constexpr uint8_t kWord = 1;
    static constexpr uint8_t kBlank = 2;
    static constexpr std::array<uint8_t, 256> kClasses = [] {
        std::array<uint8_t, 256> classes{};
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(i);
            classes[static_cast<size_t>(i)] = isWordChar(c) ? kWord : isBlank(c) ? kBlank : 0;
        }
        return classes;
    }();
    static uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

    // Where a quoted token opened at `start` by `open` ends (one past its closing character).
    // Quoted tokens are few: kept out of line, so that next() stays small.
    [[gnu::noinline]] size_t quotedEnd(size_t start, char open, bool& closed) const {
        const char close = open == '[' ? ']' : open;
        for (size_t from = start + 1;;) {
            const size_t at = text_.find(close, from);
            if (at == std::string_view::npos) {
                closed = false;
                return text_.size();
            }
            if (open != '[' && at + 1 < text_.size() && text_[at + 1] == close) {
                from = at + 2;  // a doubled quote: part of the text
                continue;
            }
            return at + 1;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace dao::jet
