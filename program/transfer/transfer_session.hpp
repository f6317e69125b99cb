#pragma once
// What one transfer works with, handed in by the transfer page: the workspace objects the
// connection page loaded, the page's cancel flag and its progress display. The choices (card
// filter, duplicate rule, folders option, Accountants Office mode), the connected company name
// and the four counters are the program-wide shared state (state/globals.hpp), read and
// written there.
//
// Everything runs on the user-interface thread. The phases yield through vb::DoEvents, during
// which the page's Cancel button may set `cancelled`; each phase tests it right after a yield.

#include <string>

#include "com/unknown.hpp"
#include "tessadeck/tessadeck.hpp"

namespace transfer {

// The transfer page's status label and progress bar.
class TransferDisplay {
public:
    virtual ~TransferDisplay() = default;
    // The status label's text; the label is repainted at once.
    virtual void SetCaption(const std::string& text) = 0;
    // The progress bar's value within its range; a fraction is kept.
    virtual void SetProgress(float value) = 0;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    // Repaints the whole page.
    virtual void Repaint() = 0;
    // Makes the page visible (it normally already is).
    virtual void ShowPage() = 0;
};

// The workspace objects of the connection (the shared state's deck, kind collections and
// tags). Every one must be set before a transfer starts; the tag collections hold the five
// seeded tags of each kind in seed order, which the phases read by position.
struct WorkspaceObjects {
    com::ComPtr<_clsLyrCardColl> CardDeck;
    com::ComPtr<_clsLyrTenantColl> TenantCards;
    com::ComPtr<_clsLyrOwnerColl> OwnerCards;
    com::ComPtr<_clsLyrTradesColl> TradesCards;
    com::ComPtr<_clsLyrOtherColl> OtherCards;
    com::ComPtr<_clsAddressTagsColl> AddressTagsColl;
    com::ComPtr<_clsPhoneTagsColl> PhoneTagsColl;
};

struct TransferSession {
    WorkspaceObjects& objects;
    // The page's TransferCancelled: set by its Cancel confirmation, cleared by each read phase.
    bool& cancelled;
    TransferDisplay& display;
};

}  // namespace transfer
