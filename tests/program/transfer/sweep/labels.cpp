/*
 * Turns paths, file names and UIDs in a finding's text into stable labels. operator() rewrites the
 * book's folder first, then the texts given to add (longest first), then the unique suffixes of
 * temporaries and kept files, then the added patterns, and last any UID; describe joins a call's
 * kind name to its place and passes the place through operator().
 */
#include "labels.hpp"

#include <algorithm>

#include "call_sites.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    // The next search starts after the inserted label, so a label that contains its own text is
    // not rewritten again, and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

void Labels::add(std::string text, std::string label) {
    names_.emplace_back(std::move(text), std::move(label));
    // The sort is stable, so texts of equal length keep the order they were added in.
    std::stable_sort(names_.begin(), names_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void Labels::addPattern(const std::string& pattern, std::string replacement) {
    patterns_.emplace_back(std::regex(pattern), std::move(replacement));
}

std::string Labels::operator()(std::string text) const {
    // The form with the slash goes first, so an entry reads "book/X"; the bare folder, left after
    // that, reads "book".
    replaceAll(text, book_.string() + "/", "book/");
    replaceAll(text, book_.string(), "book");
    for (const auto& [name, label] : names_) replaceAll(text, name, label);
    // A temporary that carries a swap record reads apart from one that does not.
    static const std::regex armedSuffix(R"(\.tmp-[0-9a-v]{12}-[0-9a-v]{52})");
    static const std::regex temporarySuffix(R"(\.tmp-[0-9A-Za-z_-]+)");
    static const std::regex uid(R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})");
    static const std::regex keptSuffix(R"(\.kept-[0-9a-v]{12})");
    // The armed suffix must go first, because the general pattern would also swallow its dash and
    // second part. Once it reads ".tmp-*-*", the general pattern no longer matches it, since "*"
    // is outside its set.
    text = std::regex_replace(text, armedSuffix, ".tmp-*-*");
    text = std::regex_replace(text, keptSuffix, ".kept-*");
    text = std::regex_replace(text, temporarySuffix, ".tmp-*");
    for (const auto& [pattern, replacement] : patterns_) text = std::regex_replace(text, pattern, replacement);
    return std::regex_replace(text, uid, "{new UID}");
}

std::string Labels::describe(const testenv::SystemCall& call) const {
    std::string out = kindName(call.kind);
    const auto shown = [&](const fs::path& path) {
        const std::string text = path.lexically_normal().string();
        return (*this)(text);
    };
    if (call.name) {
        if (const std::optional<fs::path> place = placeOf(call)) out += " " + shown(*place);
        if (call.to) out += " -> " + (*this)(call.to);
    } else if (const std::optional<fs::path> place = placeOf(call)) {
        out += " " + shown(*place);
    }
    return out;
}

}  // namespace sweep
