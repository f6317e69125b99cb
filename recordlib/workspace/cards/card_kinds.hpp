#pragma once
// The four card kinds as the deck and the kind collections know them: the kind text a collection
// writes into a card's ClientType, the category number the deck files that text under
// (Contacts.CategoryID1), and the tag of the private deck a collection loads its cards through.

#include <cstdint>
#include <string_view>

#include "vb/variant.hpp"

namespace tessadeck::workspace {

struct CardKind {
    std::string_view text;
    int16_t category;
    std::string_view deckTag;
};

inline constexpr CardKind kOtherKind{"Other", 10, "Others"};
inline constexpr CardKind kOwnerKind{"Owner", 11, "Suppliers"};
inline constexpr CardKind kTenantKind{"Tenant", 7, "Customers"};
inline constexpr CardKind kTradesKind{"Trades", 8, "Employees"};
inline constexpr const CardKind* kCardKinds[] = {&kOtherKind, &kOwnerKind, &kTenantKind, &kTradesKind};

// CategoryID1 of a card whose ClientType is no kind text; CategoryID2 of every card the deck adds.
inline constexpr int16_t kUnknownKindCategory = 7;
inline constexpr int16_t kSecondCategory = 7;

// CategoryID1 of a kind text, compared exactly (letter case included).
int16_t categoryOfKind(const vb::Variant& kindText);

}  // namespace tessadeck::workspace
