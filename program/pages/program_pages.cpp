/*
 * Ends the program once no page is still loaded, asking each page that exists.
 */
#include "pages/program_pages.hpp"

#include "pages/frm_connect.hpp"
#include "pages/frm_finish.hpp"
#include "pages/transfer_page.hpp"

namespace pages {

void ProgramPages::pageUnloaded() {
    const bool anyLoaded = (connect && connect->IsLoaded()) || (transfer && transfer->IsLoaded()) ||
                           (finish && finish->IsLoaded());
    // With no handler set, the last page unloading ends nothing here.
    if (!anyLoaded && onAllUnloaded) onAllUnloaded();
}

}  // namespace pages
