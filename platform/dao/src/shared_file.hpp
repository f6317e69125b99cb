#pragma once
// One open workspace file: the single SQLite handle every Database opened on the file in this process shares, with its
// functions and collation registered, its prepared-statement cache and its part in the default workspace's
// transactions.
//
// Handles are found by file identity (device and inode as the path is opened): a file deleted and made anew at the same
// path gets a handle of its own, two paths naming one file share one. A handle closes when the last Database,
// transaction or statement batch using it lets go.
//
// Every open looks its path up once (one stat), except that while a statement batch (dao/batch.hpp) is open on a file,
// its path text names the batch's file without a lookup. A workspace this process makes anew at that path ends this at
// once; another process's replacement is seen once the batch ends.
//
// Every open checks its password. A handle remembers the password verified on it last as a verifier
// (password::Verifier; never its text) validated by the file's stamp (files/file_stamp.hpp): the same stamp and
// verifier let an open in without reading the file. Otherwise the stored hash is read: the hash as verified and the
// same verifier let the open in and renew the stamp; anything else checks the password in full, a wrong one failing
// with 3031 every time. A password set through this layer forgets the verification at once. Another process's change is
// seen as the stamp changes: at the latest once the engine checkpoints its write-ahead log into the file.
//
// Threads: the data layer runs on the program's one user-interface thread only, so the process-wide table of open files
// and all a handle holds are unsynchronised, and SQLite connections are opened without their own mutex
// (SQLITE_OPEN_NOMUTEX).

#include <sqlite3.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/file_stamp.hpp"
#include "jet_sql.hpp"
#include "password.hpp"
#include "result_set.hpp"
#include "sqlite_util.hpp"

namespace dao {

class SharedFile : public std::enable_shared_from_this<SharedFile> {
public:
    // Creates a new workspace file (3204 when one exists, 3044 for a missing folder, 3026 or 3043 when the disk is full
    // or fails, 3051 with the system's reason otherwise).
    static std::shared_ptr<SharedFile> create(const std::string& path, const std::string& locale);
    // Opens an existing one and checks the password (3024 missing, 3343 no workspace, 3031, 3043 when it cannot be
    // read, 3051 with the system's reason when it cannot be opened).
    static std::shared_ptr<SharedFile> open(const std::string& path, const std::string& password);
    // The handle of the existing file at `path`, opened when no Database has it open, without a password check: for
    // holders that read and write nothing through it (as open()).
    static std::shared_ptr<SharedFile> attach(const std::string& path);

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

    // Statement batches (dao/batch.hpp): scopes open on this file, each opened by a path text that then names this file
    // until the last scope ends. The batch's transaction begins with the first statement that changes data and is
    // committed every `commitEvery` statements and when the last scope ends, but never while a workspace transaction
    // level is open: then the commit waits for the last level to end.
    void joinBatch(const std::string& path, int32_t commitEvery);
    // Commits what the batch holds now, unless a workspace level is open (raises on failure).
    void commitBatch();
    // Ends one scope; the last one commits. Never raises: a commit that fails is tried again before the next statement
    // and when the handle closes.
    void leaveBatch() noexcept;

    // How many statements this handle has prepared for user statements: one per shape.
    int64_t statementsPrepared() const { return statementsPrepared_; }
    // Whether statements run as their shapes with bound values (the default) or as their full text with the values
    // written in, process-wide: tests compare the two forms.
    static void setBindingLiterals(bool on) { bindingLiterals_ = on; }

    // Forgets the password verified on this handle (its stored hash is being replaced).
    void forgetVerifiedPassword() { verified_.reset(); }

    // The password hash stored in the file's catalog (catalog::passwordHash), read through a statement prepared once
    // per handle.
    std::optional<std::string> storedPasswordHash();

private:
    SharedFile(std::string path, sqlite::Connection db);
    static int authorize(void* self, int action, const char* a, const char* b, const char* dbName, const char* trigger);

    struct Prepared {
        sqlite::StatementHandle stmt;
        jet::StatementKind kind = jet::StatementKind::Empty;
        // The statement's columns as SQLite describes them, made by its first query and shared by every result it
        // gives; `untyped`: some are expressions (type 0), typed by each result's values.
        std::shared_ptr<const ResultColumns> columns;
        bool untyped = false;
    };
    // Translates and prepares a user statement, refusing what Jet refuses before running it. Statements of one shape
    // share one prepared statement; a shape SQLite will not prepare as such runs as its full text, which then succeeds
    // or fails as it always did. The entry is the cache's (good until the next statement is prepared); the values to
    // bind to it are the translation's (translated_.values, none when it runs as its text).
    Prepared& prepare(const std::string& jetSql, const char* source);
    // The cached statement for `sqliteText`, prepared now when it is not cached; raises nothing: nullptr with the
    // SQLite result code in `rc` when SQLite refuses it (SQLITE_OK for a text of nothing but blanks and comments, which
    // is no statement). The entry is good until the next call.
    Prepared* cached(const std::string& sqliteText, jet::StatementKind kind, int& rc);
    // Prepares `sqliteText` as it is, not cached; nullopt with the result code as cached().
    std::optional<Prepared> compile(const std::string& sqliteText, jet::StatementKind kind, int& rc);

    // The handle of the file `path` names: the file of a statement batch opened by this very path text, or else the
    // file the path names now (its stamp set in `stamp`), the handle open in this process or a new one (3024, 3343,
    // 3043, 3051 as for open()).
    static std::shared_ptr<SharedFile> locate(const std::string& path, std::optional<files::FileStamp>& stamp);
    // The handle of the file `stamp` was taken of at `path`: the one open in this process, or a new one (3343 when the
    // file is no workspace, 3043 or 3051 when it cannot be read or opened).
    static std::shared_ptr<SharedFile> handleFor(const std::string& path, const files::FileStamp& stamp);
    // Lets `password` in or raises 3031; `stamp` is the file's as this open found it, nullopt when the open did not
    // look (the file of a batch).
    void checkPassword(const std::string& password, const std::optional<files::FileStamp>& stamp);
    // The batch's part in running one statement that changes data.
    void beforeWrite();
    void afterWrite();
    // Commits a batch transaction whose scopes have all ended, once no level is open.
    void settleBatch();

    std::string path_;
    sqlite::Connection db_;  // declared before every statement of it, so closed after them
    // The password verified on this handle last: against which stored hash (none: the file has no password), and the
    // file's stamp when it was (none: not looked at then).
    struct Verification {
        password::Verifier verifier;
        std::optional<std::string> storedHash;
        std::optional<files::FileStamp> stamp;
    };
    std::optional<Verification> verified_;
    bool internal_ = false;
    int level_ = 0;

    struct Batch {
        int scopes = 0;
        std::vector<std::string> paths;  // the path texts its scopes were opened by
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
    static inline bool bindingLiterals_ = true;

    std::optional<sqlite::Statement> passwordQuery_;

    // The translation of the user statement running now, kept from one statement to the next so that its texts and
    // values reuse their storage. A statement's values are bound from it until the statement is reset, before the next
    // one is prepared.
    jet::TranslatedSql translated_;
};

}  // namespace dao
