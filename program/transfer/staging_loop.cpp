#include "transfer/staging_loop.hpp"

#include <optional>
#include <string>

#include "com/create.hpp"
#include "dao/batch.hpp"
#include "log/error_handler.hpp"
#include "state/globals.hpp"
#include "transfer/long_arithmetic.hpp"
#include "vb/error.hpp"
#include "vb/hooks.hpp"

namespace transfer {

std::string ReadProgress::report(const std::string& message) const {
    if (step.empty()) return message;
    return message + (row.empty() ? " While " : " At " + row + ", while ") + step + ".";
}

namespace {

// Workspace statements per transaction of the staging loop: about a thousand cards. Each commit writes every page the
// transaction touched to the write-ahead log, and the indexes' upper pages are touched by every card, so fewer, larger
// transactions write far less (a thousand statements per transaction made the staging loop about 6% slower on a quiet
// machine and up to a third on a busy one, where the writes wait); the log stays a few megabytes.
constexpr std::int32_t kStatementsPerCommit = 20000;

// The loop up to the phase's exit: the result, false after a cancel or a failure (reported here).
bool stageRows(ReadPhase& phase, TransferSession& session) {
    const ReadPhase::Texts& texts = phase.texts();
    TransferDisplay& display = session.display;
    std::int32_t number = 0;  // N: the row being prepared
    bool result = false;
    ReadProgress progress;

    display.SetCaption(texts.opening);
    display.SetProgress(0);
    display.Repaint();
    session.cancelled = false;
    try {
        progress.step = "opening the data source \"MYOB\"";
        phase.open();
        number = 1;

        const std::vector<ReadPhase::TableRead> reads = phase.reads();
        std::int32_t count = 0;  // M
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const ReadPhase::TableRead& read = reads[i];
            if (read.caption) display.SetCaption(read.caption);
            if (read.read) {
                progress.step = read.step;
                read.read();
            }
            vb::DoEvents();
            display.Repaint();
            if (i + 1 == reads.size()) {
                progress.step = std::string("counting the ") + texts.row + "s";
                count = toLong(phase.count());
            }
            if (session.cancelled) return false;
        }
        phase.rowsReady(progress);

        const std::string row = texts.row;
        // The statements, their texts and order are as without batches. Opened only when there is a row, so an empty
        // source touches no workspace; a commit's error (a full disk ...) takes the failure path.
        std::optional<dao::StatementBatch> batch;
        if (count > 0) batch.emplace(globals::WorkspacePath, kStatementsPerCommit);
        for (const vb::Variant& entry : com::enumerate(phase.rows())) {
            progress.step = "starting " + row + " " + std::to_string(number);
            display.SetCaption(texts.preparing + std::to_string(number) + " of " + std::to_string(count) + ".");
            display.SetProgress(progressPercent(number, count));
            phase.stage(entry, number, progress);
            progress.step = "going on to the next " + row;

            number = addLong(number, 1);
            globals::CurrentCard = nullptr;
            vb::DoEvents();
            if (session.cancelled) {
                if (batch) batch->commit();
                return false;
            }
        }
        if (batch) batch->commit();

        display.SetProgress(100);
        number = addLong(number, -1);
        const std::string done =
            "Transfer Complete " + std::to_string(number) + " of " + std::to_string(phase.count()) + " Cards Added.";
        display.SetCaption(done);
        if (texts.logged) merrorhandler::WriteLog(done);
        result = true;
    } catch (...) {
        const vb::Error e = vb::currentError();
        result = false;
        display.SetCaption("Read Failed at Card " + std::to_string(number) + texts.failureTail);
        if (texts.logged)
            merrorhandler::WriteLog("Read Failed at Card (" + std::to_string(number) + ") " + progress.name +
                                    texts.failureTail);
        merrorhandler::LogError(e, texts.method, progress.report(texts.failure));
    }
    return result;
}

}  // namespace

bool StageEveryRow(ReadPhase& phase, TransferSession& session) {
    const bool result = stageRows(phase, session);
    phase.release();
    return result;
}

}  // namespace transfer
