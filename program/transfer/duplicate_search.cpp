#include "transfer/duplicate_search.hpp"

#include <string_view>

#include "transfer/outlook_access.hpp"

namespace transfer {

namespace {

// A filter of the Find method: the key, then the value quoted with its double quotes doubled.
std::string findFilter(std::string_view key, const std::string& value) {
    std::string filter;
    filter.reserve(key.size() + value.size() + 8);
    filter.append(key).append(1, '"');
    for (const char c : value) {
        filter += c;
        if (c == '"') filter += '"';
    }
    filter += '"';
    return filter;
}

}  // namespace

com::ComPtr<com::IDispatch> FindDuplicate(com::IDispatch& items, com::IDispatch& item, bool accountantsOffice,
                                          std::string& lastSearch) {
    const auto search = [&](const char* key, const char* property) -> com::ComPtr<com::IDispatch> {
        lastSearch = getText(item, property);
        if (lastSearch.empty()) return {};
        return objectOrNothing(com::call(&items, "Find", {vb::Variant(findFilter(key, lastSearch))}));
    };
    if (accountantsOffice) return search("[User2] = ", "User2");
    if (auto found = search("[User3] = ", "User3")) return found;
    return search("[FullName] = ", "FullName");
}

}  // namespace transfer
