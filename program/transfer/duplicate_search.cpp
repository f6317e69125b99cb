#include "transfer/duplicate_search.hpp"

#include "tessadeck/replace_all.hpp"
#include "transfer/outlook_access.hpp"

namespace transfer {

namespace {

// A filter of the Find method: the key, then the value quoted with its double quotes doubled.
std::string findFilter(const char* key, const std::string& value) {
    return std::string(key) + "\"" + tessadeck::ReplaceAll(value, "\"", "\"\"") + "\"";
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
