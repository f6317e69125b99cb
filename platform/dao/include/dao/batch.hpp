#pragma once
// StatementBatch: a scope that holds the statements sent to one workspace file in a few large
// transactions instead of one transaction each. Nothing a caller sends changes: the same
// statement texts run in the same order, with the same results and errors; only the moments
// at which the file commits them do.
//
//   {
//       dao::StatementBatch batch(workspacePath);
//       ... any number of Databases opened on the file, their statements and queries ...
//       batch.commit();          // optional: commits now and reports a failure
//   }                            // otherwise the scope commits as it ends, whatever the way out
//
// Contract
// - The scope belongs to the file that is at `workspacePath` when it opens. It holds that
//   file's shared handle, the one every Database opened on the file in this process uses (it
//   opens the handle when no Database has the file open, refusing a missing file with 3024, a
//   file that is no workspace with 3343 and an unreadable one with 3051). It asks for no
//   password and reads or writes nothing itself; every Database still needs the password.
// - While it is open, each statement that changes data (Database::Execute) on that file, from
//   any Database, old or opened later, joins the batch's transaction, which begins with the
//   first such statement. Queries see every statement run before them. Other files are not
//   affected.
// - Every `commitEvery` statements the batch commits what it holds and begins afresh with the
//   next statement (0: one transaction for the whole scope). The scope's end commits the rest:
//   the destructor on every way out (normal end, return, exception), never raising; commit()
//   commits now, ends the scope and raises the engine's error (3026 disk full, 3218 locked ...)
//   when the file refuses, keeping the scope open so that its destructor tries once more.
// - A statement is still all or nothing: a statement that is refused (3022, 3163, 3315, 3464 ...)
//   changes nothing and leaves the statements before it in the batch.
// - Transactions of the default workspace (BeginTrans, CommitTrans, Rollback) keep their
//   meaning inside a batch. A level begun inside the batch is nested in it: Rollback undoes
//   exactly the statements since its BeginTrans, CommitTrans keeps them in the batch. The batch
//   never commits while a workspace level is open on the file: its periodic commit waits, and a
//   scope that ends (or commits) meanwhile leaves its statements to be committed as the last
//   level ends, by CommitTrans or Rollback, which then raise the commit's failure. A batch opened
//   inside a workspace transaction holds statements that belong to that transaction: a Rollback
//   undoes them, as it undoes every statement since BeginTrans.
// - A second scope on the same file, nested or overlapping, joins the same batch and keeps the
//   first scope's `commitEvery`. The batch commits when the last scope ends, or when any scope
//   commits explicitly (later statements then begin a new transaction).
// - While the scope is open, its path text names its file: a Database opened by that text is
//   the file's without the path being looked up again (it is looked up once per batch, not at
//   every open). A workspace this process makes anew at the path is another file: opens by
//   the path find it from then on, it gets a handle of its own and its statements commit one
//   by one; the scope stays with its file. A file another process puts at the path while the
//   scope is open is found once the batch ends.
// - A failure of the file itself (disk full, an I/O error) can make the engine abandon the open
//   transaction, losing the statements since the last commit; the statement that met it
//   reports the error, and the next statement begins a new transaction. `commitEvery` bounds
//   what such a failure can take.
// - Single-threaded, as the rest of the data-access layer.

#include <cstdint>
#include <memory>
#include <string>

namespace dao {

class SharedFile;

class StatementBatch {
public:
    // Statements per transaction: keeps the write-ahead log small and what a failed file can
    // take bounded, and costs a commit once per about fifty staged cards.
    static constexpr int32_t kDefaultCommitEvery = 1000;

    explicit StatementBatch(const std::string& workspacePath, int32_t commitEvery = kDefaultCommitEvery);
    ~StatementBatch();
    StatementBatch(const StatementBatch&) = delete;
    StatementBatch& operator=(const StatementBatch&) = delete;

    // Commits what the batch holds now and ends this scope (see the contract above).
    void commit();
    // Whether this scope is still open (commit() has not yet succeeded).
    bool isOpen() const { return file_ != nullptr; }

private:
    std::shared_ptr<SharedFile> file_;
};

}  // namespace dao
