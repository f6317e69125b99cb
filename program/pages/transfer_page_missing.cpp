// The transfer page of a build without the transfer engine: it loads and unloads like the real
// page, and showing it raises, so Connect logs the failure and the user stays on the
// connection page. Nothing is transferred and no transfer is reported as done.

#include "pages/transfer_page.hpp"

#include "vb/error.hpp"

namespace pages {

namespace {

class MissingTransferPage final : public TransferPage {
public:
    explicit MissingTransferPage(ProgramPages& pages) : pages_(pages) {}

    bool IsLoaded() const override { return loaded_; }
    void Load() override { loaded_ = true; }
    void Show() override { vb::RaiseError(kTransferPageMissing, "Tessaline", kTransferPageMissingText); }
    void Unload() override {
        if (!loaded_) return;
        loaded_ = false;
        pages_.pageUnloaded();
    }

private:
    ProgramPages& pages_;
    bool loaded_ = false;
};

}  // namespace

std::unique_ptr<TransferPage> makeTransferPage(ProgramPages& pages) {
    return std::make_unique<MissingTransferPage>(pages);
}

}  // namespace pages
