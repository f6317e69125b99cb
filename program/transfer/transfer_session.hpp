#pragma once
// What the transfer page hands to the transfer it runs: its cancel flag and its progress display. Everything else the
// engine reads and writes is the program-wide shared state (state/globals.hpp), and only there: the choices (card
// filter, duplicate rule, folders option, Accountants Office mode), the connected company name, the workspace objects
// the connection page loaded (the deck, the kind collections, the tag collections), the source tables and the row, card
// and kind object being staged, the export's loop variable CurrentCard, the four counters and TransferCompleted. The
// workspace objects must all be set before a transfer starts; the tag collections hold the five seeded tags of each
// kind in seed order, which the phases read by position.
//
// Everything runs on the user-interface thread. The phases yield through vb::DoEvents, during which the page's Cancel
// button may set `cancelled`; each phase tests it right after a yield.

#include <string>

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

struct TransferSession {
    // The page's TransferCancelled: set by its Cancel confirmation, cleared by each read phase.
    bool& cancelled;
    TransferDisplay& display;
};

}  // namespace transfer
