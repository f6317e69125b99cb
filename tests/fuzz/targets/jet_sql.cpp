// The translation of Jet SQL into SQLite SQL, and the quoting helpers beside it: any text is
// translated (or refused with a vb::Error) without a crash, and a quoted name or text keeps
// every character of what it quotes.

#include "fuzz_support.hpp"
#include "jet_sql.hpp"
#include "vb/error.hpp"

namespace {

// The body of a quoted literal with its doubled quote characters made single again.
std::string unquote(std::string_view quoted, char quote) {
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        out += quoted[i];
        if (quoted[i] == quote) ++i;
    }
    return out;
}

}  // namespace

void fuzz::run(std::string_view input) {
    try {
        (void)dao::jet::translateStatement(input);
    } catch (const vb::Error&) {
    }
    try {
        (void)dao::jet::translateExpression(input);
    } catch (const vb::Error&) {
    }
    (void)dao::jet::whereExpression(input);

    const std::string name = dao::jet::quoteName(input);
    fuzz::require(name.size() >= 2 && name.front() == '"' && name.back() == '"' && unquote(name, '"') == input,
                  "a quoted name lost a character");
    const std::string text = dao::jet::quoteText(input);
    fuzz::require(text.size() >= 2 && text.front() == '\'' && text.back() == '\'' && unquote(text, '\'') == input,
                  "a quoted text lost a character");
}
