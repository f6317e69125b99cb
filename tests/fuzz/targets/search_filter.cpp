// The client search-filter builder. Input: one entry a line, "column<TAB>operator<TAB>value";
// the value's first character gives its type (t text, n number, i whole number, d date
// serial, b Boolean, N Null, E Empty) and the rest its text. A line with fewer fields leaves
// the Operator or SearchFor list shorter. Any lists give a condition or a vb::Error; and while
// every operator is a plain comparison, no value gets out of its quotes: once the quoted
// literals are taken out, the condition holds no statement separator, comment or parenthesis.

#include <cstdlib>

#include "ao_search_filter.hpp"
#include "fuzz_support.hpp"
#include "tessadeck/keyed_collection.hpp"
#include "vb/error.hpp"

namespace {

vb::Variant typedValue(std::string_view field) {
    if (field.empty()) return vb::Variant();
    const std::string text(field.substr(1));
    switch (field.front()) {
        case 'n': return vb::Variant(std::strtod(text.c_str(), nullptr));
        case 'i': return vb::Variant(static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)));
        case 'd': return vb::Variant(vb::Date{std::strtod(text.c_str(), nullptr)});
        case 'b': return vb::Variant(text == "1");
        case 'N': return vb::Variant(vb::Null);
        case 'E': return vb::Variant();
        default: return vb::Variant(text);
    }
}

bool isPlainComparison(std::string_view op) {
    while (!op.empty() && op.front() == ' ') op.remove_prefix(1);
    while (!op.empty() && op.back() == ' ') op.remove_suffix(1);
    return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// The condition without its quoted literals; nullopt when a literal is never closed.
std::optional<std::string> outsideQuotes(std::string_view condition) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < condition.size(); ++i) {
        const char c = condition[i];
        if (c != '\'') {
            if (!quoted) out += c;
        } else if (quoted && i + 1 < condition.size() && condition[i + 1] == '\'') {
            ++i;  // a doubled quote inside a literal
        } else {
            quoted = !quoted;
            out += ' ';
        }
    }
    if (quoted) return std::nullopt;
    return out;
}

}  // namespace

void fuzz::run(std::string_view input) {
    const com::ComPtr<_Collection> searchBy = tessadeck::NewCollection();
    const com::ComPtr<_Collection> operators = tessadeck::NewCollection();
    const com::ComPtr<_Collection> values = tessadeck::NewCollection();
    bool plainOperators = true;
    int lines = 0;
    while (!input.empty() && ++lines <= 200) {
        const size_t lf = input.find('\n');
        std::string_view line = input.substr(0, lf);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        const size_t tab1 = line.find('\t');
        searchBy->Add(vb::Variant(line.substr(0, tab1)), vb::Variant());
        if (tab1 == std::string_view::npos) continue;
        line.remove_prefix(tab1 + 1);
        const size_t tab2 = line.find('\t');
        const std::string_view op = line.substr(0, tab2);
        plainOperators = plainOperators && isPlainComparison(op);
        operators->Add(vb::Variant(op), vb::Variant());
        if (tab2 != std::string_view::npos) values->Add(typedValue(line.substr(tab2 + 1)), vb::Variant());
    }

    std::string condition;
    try {
        condition = tessadeck::ao::searchCondition(
            *searchBy, [&](int32_t i) { return operators->Item(vb::Variant(i)); },
            [&](int32_t i) { return values->Item(vb::Variant(i)); });
    } catch (const vb::Error&) {
        return;
    }
    if (!plainOperators) return;
    const std::optional<std::string> bare = outsideQuotes(condition);
    fuzz::require(bare.has_value(), "a quoted literal is never closed");
    for (std::string_view token : {";", "--", "/*", "(", ")"})
        fuzz::require(bare->find(token) == std::string::npos, "a value got out of its quotes");
}
