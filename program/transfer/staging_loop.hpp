#pragma once
// The staging loop both read phases run. A read phase (ReadPhase) gives only what differs
// between sources: its source objects and table reads, how one row becomes a staged card, and
// its captions, log and failure texts. The loop, on the page's display and cancel flag:
//   caption `opening`, bar 0, repaint, cancel flag cleared; open(); N := 1;
//   each table read: its caption, the read, a yield, a repaint, after the last read the rows
//     counted (M), then the cancel test;
//   rowsReady(); each row in held order: caption `preparing` N " of " M ".", bar
//     N / (M + 1) * 100, stage(), N := N + 1, globals::CurrentCard := nothing, a yield, the
//     cancel test (so a cancelled row is still staged whole);
//   the end: bar 100, N := N - 1, caption (and, when `logged`, log line) "Transfer Complete N
//     of <count()> Cards Added.".
// A failure: caption "Read Failed at Card N" `failureTail`; when `logged`, the log line "Read Failed at Card (N)
// <progress.name>" `failureTail`; the error reported silently (`method`, `failure` followed by where the read stopped).
// Then, and after the end or a cancel, release(). True only at the end; a cancel shows and writes nothing. N is 0 until
// the source is open; N and M are 32-bit (long_arithmetic.hpp). The rows' workspace statements are committed in batches
// of many cards, at the end and on a cancel; after a failure the workspace keeps every row staged before it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/unknown.hpp"
#include "transfer/transfer_session.hpp"
#include "vb/variant.hpp"

namespace transfer {

// Where a read phase is in its work, for its failure report: the caption and log line say only that the read failed at
// a card; the report's custom message says what failed and why.
struct ReadProgress {
    std::string row;   // the row being staged, empty before the first: "card 12 (Smith,John)"
    std::string step;  // "reading the table Cards", "writing the card into the workspace" ...
    std::string name;  // the row's name in the failure log line: "Smith,John"
    // `message` followed by the row and the step: "<message> At card 12 (Smith,John), while
    // writing the card into the workspace.", or "<message> While reading the table Cards."
    std::string report(const std::string& message) const;
};

class ReadPhase {
public:
    struct Texts {
        const char* opening;      // "Opening MYOB Company file"
        const char* preparing;    // "Preparing Contact "
        const char* row;          // a row in the report's steps: "card" ("counting the cards")
        const char* failureTail;  // ".  User Cancel or Check ODBC setup and ..."
        const char* method;       // the error report's method and custom message
        const char* failure;
        bool logged;              // the phase logs its end and its failure
    };
    // One read of the source: its caption (none: the caption stays), its step in the report, and the read (none: only
    // the caption and the yield).
    struct TableRead {
        const char* caption;
        const char* step;
        std::function<void()> read;
    };

    virtual ~ReadPhase() = default;
    virtual const Texts& texts() const = 0;
    // Creates the source objects in their program-wide variables.
    virtual void open() = 0;
    virtual std::vector<TableRead> reads() = 0;
    // The rows held, once read; the rows themselves, to enumerate.
    virtual std::int64_t count() = 0;
    virtual com::IDispatch* rows() = 0;
    virtual void rowsReady(ReadProgress&) {}
    // Makes `row` the row being staged (its program-wide variable) and stages it as the card numbered `number`, naming
    // it in `progress`.
    virtual void stage(const vb::Variant& row, std::int32_t number, ReadProgress& progress) = 0;
    // Lets go of the source objects, which closes the source's connections.
    virtual void release() noexcept = 0;
};

// True when every row was staged; false after a cancel or a failure.
bool StageEveryRow(ReadPhase& phase, TransferSession& session);

}  // namespace transfer
