#pragma once
// One open workspace file: the single SQLite handle that every Database object opened on the
// same file in this process shares, with its functions and collation registered, its
// prepared-statement cache and its part in the default workspace's transactions.
//
// Handles are found by path and file identity: a file deleted and made anew at the same path
// gets a handle of its own. A handle closes when the last Database (or transaction) that
// uses it lets go of it.
//
// Opening a file already open and verified in this process, by the same path text and with the
// same password, looks nothing up: no stat of the path, no password digest, no read of the
// stored hash. The handle remembers the password last verified on it (in memory only, wiped
// when replaced or closed), and a watch on the file (file_watch.hpp) tells that the path still
// names it. Anything that happens to the file's name or attributes, a new password set through
// this layer, or another password given sends the open through the full check again; a wrong
// password fails with 3031 every time.

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "file_watch.hpp"
#include "jet_sql.hpp"
#include "result_set.hpp"
#include "sqlite_util.hpp"

namespace dao {

class SharedFile {
public:
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const FileId&) const = default;
    };
    // Identifies a file by path (one stat); false when there is none.
    static bool identify(const std::string& path, FileId& id);

    // Creates a new workspace file (3204 when one exists, 3044 for a missing folder).
    static std::shared_ptr<SharedFile> create(const std::string& path, const std::string& locale);
    // Opens an existing one and checks the password (3024, 3343, 3031, 3051).
    static std::shared_ptr<SharedFile> open(const std::string& path, const std::string& password);
    // The handle of the existing file at `path`, opened when no Database has it open, without a
    // password check: for holders that read and write nothing through it (3024, 3343, 3051).
    static std::shared_ptr<SharedFile> attach(const std::string& path);
    // How many opens in this process went through the full check (path look-up, digest, stored
    // hash): the cost that opening a verified file again does without.
    static int64_t fullChecks();

    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    sqlite3* db() const { return db_.get(); }
    const std::string& path() const { return path_; }

    // Runs one user statement (INSERT, UPDATE or DELETE); returns the rows it changed.
    int32_t execute(const std::string& jetSql, const char* source);
    // Runs one user SELECT and fetches every row.
    ResultSet query(const std::string& jetSql, const char* source);

    // Work on the catalog and schema, which user statements may not touch.
    template <class F>
    decltype(auto) internal(F&& body) {
        struct Guard {
            SharedFile& f;
            bool was;
            ~Guard() { f.internal_ = was; }
        } guard{*this, internal_};
        internal_ = true;
        return body();
    }
    // Runs `body` inside a savepoint: all of it or nothing.
    template <class F>
    void atomically(F&& body) {
        internal([&] { exec("SAVEPOINT jet_atomic"); });
        try {
            body();
        } catch (...) {
            internal([&] {
                sqlite3_exec(db_.get(), "ROLLBACK TO jet_atomic; RELEASE jet_atomic", nullptr, nullptr, nullptr);
            });
            throw;
        }
        internal([&] { exec("RELEASE jet_atomic"); });
    }
    void exec(const std::string& sql);  // internal SQL

    // The workspace's transaction levels on this file.
    int transactionLevel() const { return level_; }
    void beginLevel();
    void commitLevel();
    void rollbackLevel();

    // Statement batches (dao/batch.hpp): scopes open on this file. The batch's transaction
    // begins with the first statement that changes data and is committed every
    // `commitEvery` statements and when the last scope ends, but never while a workspace
    // transaction level is open: then the commit waits for the last level to end.
    void joinBatch(int32_t commitEvery);
    // Commits what the batch holds now, unless a workspace level is open (raises on failure).
    void commitBatch();
    // Ends one scope; the last one commits. Never raises: a commit that fails is tried again
    // before the next statement and when the handle closes.
    void leaveBatch() noexcept;

    // How many statements this handle has prepared for user statements: one per shape.
    int64_t statementsPrepared() const { return statementsPrepared_; }
    // Whether statements run as their shapes with bound values (the default) or as their full
    // text with the values written in, process-wide: tests compare the two forms.
    static void setBindingLiterals(bool on);

    // Drops every cached statement (after schema changes the cache would only re-prepare).
    void clearStatementCache();

    // Forgets the password verified on this handle (its stored hash is being replaced).
    void forgetVerifiedPassword();

    // The password hash stored in the file's catalog (catalog::passwordHash), read through a
    // statement prepared once per handle: every full check of an open reads it.
    std::optional<std::string> storedPasswordHash();

private:
    SharedFile(std::string path, sqlite::Connection db);
    static int authorize(void* self, int action, const char* a, const char* b, const char* dbName, const char* trigger);

    struct Prepared {
        sqlite::StatementHandle stmt;
        jet::StatementKind kind = jet::StatementKind::Empty;
        // The statement's columns as SQLite describes them, made by its first query and
        // shared by every result it gives; `untyped`: some are expressions (type 0), typed
        // by each result's values.
        std::shared_ptr<const ResultColumns> columns;
        bool untyped = false;
    };
    // A user statement ready to step, its literal values bound when it runs as its shape.
    // `values` are the handle's translation's (translated_): good until the next statement;
    // `prepared` is its cache entry, which owns `stmt`: good until the next statement is prepared.
    struct Ready {
        sqlite3_stmt* stmt = nullptr;
        jet::StatementKind kind = jet::StatementKind::Empty;
        const std::vector<jet::Literal>* values = nullptr;
        Prepared* prepared = nullptr;
    };
    // Translates and prepares a user statement, refusing what Jet refuses before running it.
    // Statements of one shape share one prepared statement; a shape SQLite will not prepare
    // as such runs as its full text, which then succeeds or fails as it always did.
    Ready prepare(const std::string& jetSql, const char* source);
    // The cached statement for `sqliteText`, prepared now when it is not cached; raises nothing:
    // nullptr with the SQLite result code in `rc` when SQLite refuses it (SQLITE_OK for a text
    // of nothing but blanks and comments, which is no statement). The entry is good until the
    // next call.
    Prepared* cached(const std::string& sqliteText, jet::StatementKind kind, int& rc);
    // Prepares `sqliteText` as it is, not cached; nullopt with the result code as cached().
    std::optional<Prepared> compile(const std::string& sqliteText, jet::StatementKind kind, int& rc);

    static std::shared_ptr<SharedFile> locate(const std::string& path, std::string& key);
    // Lets later opens by `path` with the password just verified skip the full check.
    static void rememberVerified(const std::shared_ptr<SharedFile>& file, const std::string& path,
                                 const std::string& password);
    void watch(const FileId& id);
    // The batch's part in running one statement that changes data.
    void beforeWrite();
    void afterWrite();
    // Commits a batch transaction whose scopes have all ended, once no level is open.
    void settleBatch();
    void commitBatchTransaction();

    std::string path_;
    sqlite::Connection db_;  // declared before every statement of it, so closed after them
    FileId id_;
    std::unique_ptr<FileWatch> watch_;
    std::string verifiedPassword_;  // the last password verified on this handle
    bool passwordVerified_ = false;
    bool internal_ = false;
    int level_ = 0;

    struct Batch {
        int scopes = 0;
        int32_t commitEvery = 0;   // 0: one transaction for the whole batch
        int32_t sinceCommit = 0;   // statements in the open batch transaction
        bool began = false;        // the open transaction is the batch's own
    };
    Batch batch_;

    // Least recently used first; the map points into the list.
    using CacheEntry = std::pair<std::string, Prepared>;
    std::list<CacheEntry> lru_;
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> cache_;
    static constexpr size_t kCacheSize = 64;
    // Shapes that did not prepare as such (a literal where SQLite takes a name), run as text.
    std::unordered_set<std::string> unboundShapes_;
    int64_t statementsPrepared_ = 0;
    static constexpr size_t kUnboundShapesKept = 256;

    sqlite::StatementHandle passwordQuery_;

    // The translation of the user statement running now, kept from one statement to the next
    // so that its texts and values reuse their storage. A statement's values are bound from it
    // until the statement is reset, before the next one is prepared.
    jet::TranslatedSql translated_;
};

}  // namespace dao
