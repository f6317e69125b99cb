#pragma once
// StatementBatch: a scope that gathers the statements sent to one workspace file into a few large
// transactions. Statement texts, order, results and errors stay the same; only the moments at
// which the file commits them change.
//
//   {
//       dao::StatementBatch batch(workspacePath);
//       ... any number of Databases opened on the file, their statements and queries ...
//       batch.commit();          // optional: commits now and reports a failure
//   }                            // otherwise the scope commits as it ends, whatever the way out
//
// Contract
// - The scope belongs to the file at `workspacePath` when it opens and holds that file's shared
//   handle, the one every Database on the file in this process uses (opened if no Database has
//   the file open: a missing file 3024, no workspace 3343, an unreadable one 3051). It asks for
//   no password and reads or writes nothing itself; every Database still needs the password.
// - While open, each Database::Execute on that file, from any Database old or opened later,
//   joins the batch's transaction, begun by the first such statement. Queries see every
//   statement run before them. Other files are not affected.
// - Every `commitEvery` statements (0: one transaction for the whole scope) the batch commits
//   and begins afresh. The rest is committed by the destructor on every way out, never raising,
//   or by commit(), which ends the scope now and raises the engine's error (3026 disk full, 3218
//   locked ...) when the file refuses, keeping the scope open so its destructor tries once more.
// - A refused statement (3022, 3163, 3315, 3464 ...) changes nothing and keeps those before it.
// - Workspace transactions (BeginTrans, CommitTrans, Rollback) keep their meaning: a level begun
//   inside the batch nests in it (Rollback undoes exactly its statements, CommitTrans keeps them
//   in the batch). The batch never commits while a level is open on the file: its periodic commit
//   waits, and a scope that ends meanwhile leaves its statements to the last level's CommitTrans
//   or Rollback, which then raise the commit's failure. A batch opened inside a workspace
//   transaction holds statements of that transaction: a Rollback undoes them too.
// - A second scope on the same file, nested or overlapping, joins the batch with the first
//   scope's `commitEvery`. It commits when the last scope ends or when any scope commits.
// - While open, the scope's path text names its file: a Database opened by that text gets the
//   file without a lookup (one per batch). A workspace this process makes anew at the path is
//   another file, found by later opens, with a handle of its own whose statements commit one by
//   one; the scope stays with its file. One another process puts there is found once the batch ends.
// - A failure of the file itself (disk full, I/O error) can make the engine drop the open
//   transaction, losing the statements since the last commit; the statement that met it reports
//   the error and the next begins a new transaction. `commitEvery` bounds the loss.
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
