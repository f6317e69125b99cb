#pragma once
// The transfer page as the connection and summary pages use it. Loading it only creates it;
// showing it runs one whole transfer on its activation, which ends by showing the summary page
// and hiding the transfer page. While globals::ShuttingDown is true it unloads at once;
// otherwise closing it asks whether to cancel the transfer and never unloads it.

#include <memory>

#include "pages/program_pages.hpp"

namespace pages {

class TransferPage : public LoadablePage {
public:
    // Creates the page without showing it.
    virtual void Load() = 0;
    // Makes the page visible; its activation runs the transfer.
    virtual void Show() = 0;
};

// The program's transfer page, over the transfer engine.
std::unique_ptr<TransferPage> makeTransferPage(ProgramPages& pages);

// Raised by Connect when its pages hold no transfer page to show: nothing is transferred and no
// transfer is reported as done.
inline constexpr int kTransferPageMissing = 5;
inline constexpr const char* kTransferPageMissingText = "There is no transfer page to show.";

}  // namespace pages
