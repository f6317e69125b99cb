#pragma once
// The program's pages and how they reach one another: the connection page, the transfer page
// and the summary page are each loaded once at start-up and unloaded when the program shuts
// down; when the last loaded page unloads, the program ends.

#include <functional>

namespace pages {

class FrmConnect;
class FrmFinish;
class TransferPage;

// A page of the program: loaded (created, possibly hidden) or unloaded.
class LoadablePage {
public:
    virtual ~LoadablePage() = default;
    virtual bool IsLoaded() const = 0;
    // Unloads the page: runs its unload handler, which may refuse; then the page is gone.
    virtual void Unload() = 0;
};

struct ProgramPages {
    FrmConnect* connect = nullptr;
    TransferPage* transfer = nullptr;
    FrmFinish* finish = nullptr;
    // Runs once the last loaded page has unloaded (the program ends).
    std::function<void()> onAllUnloaded;

    // Called by a page once it has unloaded.
    void pageUnloaded();
};

}  // namespace pages
