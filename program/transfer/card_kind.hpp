#pragma once
// The four card kinds of the transfer engine, and everything the engine ties to a kind: the MYOB card type letter that
// chooses it, the kind text the kind collection writes into the card (its ClientType, which the export reads back), the
// card-type filter bit that selects it, and its Outlook sub-folder. This table is the engine's only spelling of those
// texts.
//
// Card type letters: C customer, S supplier, E employee, P personal; a MYOB card of any other type is staged as the
// Other kind, and so is a card whose ClientType is no kind text.

#include <array>
#include <cstddef>
#include <string_view>

namespace transfer {

// In the export's target order (customers, suppliers, employees, personal), which is also the order in which the folder
// step opens the sub-folders.
enum class CardKind { Tenant, Owner, Trades, Other };

struct CardKindTraits {
    std::string_view clientType;  // the kind text in the card's ClientType
    char cardType;                // the MYOB card type letter
    int filterBit;                // its bit in the card-type filter
    const char* folder;           // its sub-folder with the folders option on
    const char* aoFolder;         // the same in Accountants Office mode
    bool createdInAoMode;         // created when missing in Accountants Office mode too
};

inline constexpr std::array<CardKindTraits, 4> kCardKinds{{
    {"Tenant", 'C', 8, "MYOB Customers", "AO Clients", true},
    {"Owner", 'S', 4, "MYOB Suppliers", "MYOB Suppliers", false},
    {"Trades", 'E', 1, "MYOB Employees", "MYOB Employees", false},
    {"Other", 'P', 2, "MYOB Personal", "MYOB Personal", false},
}};

constexpr std::size_t indexOf(CardKind kind) { return static_cast<std::size_t>(kind); }
constexpr const CardKindTraits& traitsOf(CardKind kind) { return kCardKinds[indexOf(kind)]; }

// The kind of a MYOB card type: exact, so "c" or "CS" is Other.
constexpr CardKind kindOfCardType(std::string_view cardTypeId) {
    for (std::size_t i = 0; i + 1 < kCardKinds.size(); ++i)
        if (cardTypeId.size() == 1 && cardTypeId[0] == kCardKinds[i].cardType) return CardKind(i);
    return CardKind::Other;
}

// The kind a staged card's ClientType names: exact, any other text is Other.
constexpr CardKind kindOfClientType(std::string_view clientType) {
    for (std::size_t i = 0; i + 1 < kCardKinds.size(); ++i)
        if (clientType == kCardKinds[i].clientType) return CardKind(i);
    return CardKind::Other;
}

}  // namespace transfer
