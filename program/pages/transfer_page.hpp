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

// The transfer page of this build. A build without the transfer engine has a page that loads
// and unloads, and whose Show raises kTransferPageMissing: nothing is transferred and no
// transfer is reported as done.
std::unique_ptr<TransferPage> makeTransferPage(ProgramPages& pages);

inline constexpr int kTransferPageMissing = 5;
inline constexpr const char* kTransferPageMissingText = "The transfer page is not part of this build.";

}  // namespace pages
