/*
 * Looks for an existing contact in `items` that matches a freshly mapped item. It searches one
 * item property at a time with Find and FindNext, ranks each match and returns the best one or
 * null. `lastSearch` is left holding the text of the last search tried.
 */
#include "transfer/duplicate_search.hpp"

#include <optional>

#include "transfer/outlook_access.hpp"
#include "vb/strings.hpp"

namespace transfer {

namespace {

// How plainly a match is the card's own contact; the highest wins, the first of equals.
enum class Likeness { Key, ExactKey, Identification };

}  // namespace

void PassOverSavedContacts(com::IDispatch& items) { com::let(&items, "PassOverSaved", vb::Variant(true)); }

com::ComPtr<com::IDispatch> FindDuplicate(com::IDispatch& items, com::IDispatch& item, bool accountantsOffice,
                                          std::string& lastSearch) {
    // The card's identification, read once a key has a match to compare it with.
    std::optional<std::string> identification;
    const auto search = [&](const char* key, const char* property) -> com::ComPtr<com::IDispatch> {
        lastSearch = getText(item, property);
        // An empty key finds nothing, so the search returns null without calling Find.
        if (lastSearch.empty()) return {};
        com::ComPtr<com::IDispatch> best;
        Likeness bestLikeness = Likeness::Key;
        auto match = objectOrNothing(com::call(&items, "Find", {vb::Variant(key + vb::quoted(lastSearch, '"'))}));
        for (; match; match = objectOrNothing(com::call(&items, "FindNext"))) {
            // The identification is read only once and is shared by both searches.
            if (!identification) identification = getText(item, "User1");
            const Likeness likeness = !identification->empty() && getText(*match, "User1") == *identification
                                          ? Likeness::Identification
                                      : getText(*match, property) == lastSearch ? Likeness::ExactKey
                                                                                : Likeness::Key;
            // The comparison is strict, so among equal matches the first one found is kept.
            if (!best || likeness > bestLikeness) {
                best = match;
                bestLikeness = likeness;
            }
            if (bestLikeness == Likeness::Identification) break;
        }
        return best;
    };
    // In Accountants Office mode only User2 is searched, with no fallback.
    if (accountantsOffice) return search("[User2] = ", "User2");
    // FullName is searched only when the User3 search finds nothing; `lastSearch` then holds the
    // FullName text.
    if (auto found = search("[User3] = ", "User3")) return found;
    return search("[FullName] = ", "FullName");
}

}  // namespace transfer
