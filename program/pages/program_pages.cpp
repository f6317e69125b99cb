#include "pages/program_pages.hpp"

#include "pages/frm_connect.hpp"
#include "pages/frm_finish.hpp"
#include "pages/transfer_page.hpp"

namespace pages {

bool ProgramPages::anyLoaded() const {
    return (connect && connect->IsLoaded()) || (transfer && transfer->IsLoaded()) ||
           (finish && finish->IsLoaded());
}

void ProgramPages::pageUnloaded() {
    if (!anyLoaded() && onAllUnloaded) onAllUnloaded();
}

}  // namespace pages
