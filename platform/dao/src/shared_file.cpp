#include "shared_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "catalog.hpp"
#include "files/open.hpp"
#include "dao/dao.hpp"
#include "jet_errors.hpp"
#include "key_order.hpp"
#include "schema.hpp"
#include "statement_observer.hpp"
#include "vb/ascii.hpp"
#include "vb/strings.hpp"

namespace dao {
namespace {

// ---- the SQL functions and collation every handle carries --------------------------------

int compareFolded(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = n1 < n2 ? n1 : n2;
    int i = 0;
    // Keys share long beginnings in an index: eight bytes at a time while they are the same
    // ASCII in both, which folds the same.
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y || ((x | y) & 0x8080808080808080ULL) != 0) break;
    }
    for (; i < n; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80) break;
        const int ca = static_cast<unsigned char>(vb::ascii::toLower(static_cast<char>(a[i])));
        const int cb = static_cast<unsigned char>(vb::ascii::toLower(static_cast<char>(b[i])));
        if (ca != cb) return ca - cb;
    }
    if (i == n && (i == n1 || a[i] < 0x80) && (i == n2 || b[i] < 0x80)) return n1 - n2;
    // Outside ASCII: fold the rest. Everything before i was ASCII in both, so i starts a
    // character in each, and folding is per character, so this orders as folding the whole.
    const std::string fa = vb::foldCase(std::string_view(reinterpret_cast<const char*>(a) + i, static_cast<size_t>(n1 - i)));
    const std::string fb = vb::foldCase(std::string_view(reinterpret_cast<const char*>(b) + i, static_cast<size_t>(n2 - i)));
    return fa.compare(fb);
}

void isDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const unsigned char* t = sqlite3_value_text(argv[0]);
    try {
        (void)vb::Variant(std::string(reinterpret_cast<const char*>(t))).toDate();
        sqlite3_result_int(ctx, 1);
    } catch (...) {
        sqlite3_result_int(ctx, 0);
    }
}

void prepareHandle(sqlite3* db) {
    sqlite3_create_collation_v2(db, schema::kCollation, SQLITE_UTF8, nullptr, compareFolded, nullptr);
    sqlite3_create_function_v2(db, "jet_isdate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               isDateFunction, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    // A scratch workspace rebuilt on every connect: no fsync per statement.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // Up to 64 MiB of pages kept in the connection: a large deck's tables and indexes outgrow
    // the default 2 MiB, and each insert then reads back from the system pages it has just
    // written, which made a card's staging cost grow with the deck.
    sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
}

// ---- files open in this process -----------------------------------------------------------

// A connection to the existing file at `path`, read and write (3051 with the system's reason when
// it cannot be had), without SQLite's own mutex: the data layer runs on one thread (shared_file.hpp).
sqlite::Connection connect(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite::Connection db(raw);
    if (rc != SQLITE_OK) {
        const int error = raw ? sqlite3_system_errno(raw) : 0;
        if (error != 0) jet::raiseFileError(error, jet::kWorkspace, path, jet::kCannotOpenFile);
        jet::raise(jet::kCannotOpenFile, jet::kWorkspace, path);
    }
    return db;
}

// The handles open in this process, by the file's device and inode.
using FileKey = std::pair<dev_t, ino_t>;
std::map<FileKey, std::weak_ptr<SharedFile>>& openFiles() {
    static std::map<FileKey, std::weak_ptr<SharedFile>> files;
    return files;
}

// The path texts that statement batches were opened by, each naming its batch's file while
// the batch is open.
std::map<std::string, std::weak_ptr<SharedFile>>& batchPaths() {
    static std::map<std::string, std::weak_ptr<SharedFile>> paths;
    return paths;
}

std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : p.string();
}

// ---- reading result values ----------------------------------------------------------------

ResultColumn describeColumn(sqlite3_stmt* stmt, int i) {
    ResultColumn c;
    if (const char* name = sqlite3_column_name(stmt, i)) c.name = name;
    const char* decl = sqlite3_column_decltype(stmt, i);
    const std::string_view d = decl ? decl : "";
    if (d == "INTEGER") c.type = dbLong, c.size = 4;
    else if (d.starts_with("VARCHAR(")) c.type = dbText, c.size = std::atoi(decl + 8);
    else if (d == "LONGTEXT") c.type = dbMemo, c.size = 0;
    else if (d == "CURRENCY") c.type = dbCurrency, c.size = 8;
    else if (d == "DATETIME") c.type = dbDate, c.size = 8;
    else if (d == "BOOLEAN") c.type = dbBoolean, c.size = 1;
    return c;  // type 0: an expression, typed by its values below
}

vb::Variant readValue(sqlite3_stmt* stmt, int i, int16_t type) {
    const int t = sqlite3_column_type(stmt, i);
    if (t == SQLITE_NULL) return vb::Null;
    auto text = [&] {
        const unsigned char* p = sqlite3_column_text(stmt, i);
        return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
    };
    switch (type) {
        case dbBoolean: return vb::Variant(sqlite3_column_int64(stmt, i) != 0);
        case dbDate:
            if (t == SQLITE_TEXT) {
                try {
                    return vb::Variant(vb::Variant(text()).toDate());
                } catch (...) {
                    return vb::Variant(text());
                }
            }
            return vb::Variant(vb::Date{sqlite3_column_double(stmt, i)});
        case dbCurrency:
            if (t == SQLITE_TEXT) return vb::Variant(text());
            return vb::Variant(std::round(sqlite3_column_double(stmt, i) * 10000.0) / 10000.0);
        default: break;
    }
    if (t == SQLITE_INTEGER) {
        const int64_t v = sqlite3_column_int64(stmt, i);
        if (v >= INT32_MIN && v <= INT32_MAX) return vb::Variant(static_cast<int32_t>(v));
        return vb::Variant(static_cast<double>(v));
    }
    if (t == SQLITE_FLOAT) return vb::Variant(sqlite3_column_double(stmt, i));
    return vb::Variant(text());
}

}  // namespace

// ---- opening ------------------------------------------------------------------------------

SharedFile::SharedFile(std::string path, sqlite::Connection db) : path_(std::move(path)), db_(std::move(db)) {
    prepareHandle(db_.get());
    sqlite3_set_authorizer(db_.get(), &SharedFile::authorize, this);
}

SharedFile::~SharedFile() {
    // The last user let go. What a batch still holds is committed; workspace levels still
    // open (the process ends inside BeginTrans) are abandoned, as closing abandons them.
    try {
        batch_.scopes = 0;
        while (level_ > 0) rollbackLevel();
        commitBatch();
    } catch (...) {
        // Closing the handle rolls back whatever could not be committed.
    }
}

std::shared_ptr<SharedFile> SharedFile::create(const std::string& path, const std::string& locale) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        jet::raise(jet::kDatabaseExists, jet::kWorkspace);
    }
    const std::filesystem::path parent = std::filesystem::absolute(path, ec).parent_path();
    if (path.empty() || !std::filesystem::is_directory(parent, ec)) {
        jet::raise(jet::kInvalidPath, jet::kWorkspace, parent.string());
    }
    // A write-ahead log is kept beside the file under its name. When a handle on a file that
    // was deleted from this path is still open in this process, its log and shared memory
    // are live: the new file then keeps a rollback journal, which ignores them. Otherwise any
    // such files are leftovers of a gone file and would be replayed into the new one.
    const std::string canonical = canonicalPath(path);
    // The path names the new file from now on, also for a batch opened by it.
    std::erase_if(batchPaths(), [&](const auto& entry) { return canonicalPath(entry.first) == canonical; });
    const bool replacedFileStillOpen = std::any_of(openFiles().begin(), openFiles().end(), [&](const auto& entry) {
        const std::shared_ptr<SharedFile> live = entry.second.lock();
        return live && canonicalPath(live->path()) == canonical;
    });
    if (!replacedFileStillOpen) {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ec);
    }

    // The file holds every contact: it is made readable by its owner alone, and the engine
    // gives its log, shared memory and journal the file's own mode. Made here, exclusively and
    // never through a symbolic link, before the engine opens it as an empty database.
    if (!files::openRegular(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR)) {
        if (errno == EEXIST) jet::raise(jet::kDatabaseExists, jet::kWorkspace);
        jet::raiseFileError(errno, jet::kWorkspace, path, jet::kCannotOpenFile);
    }
    std::shared_ptr<SharedFile> file(new SharedFile(path, connect(path)));
    file->internal([&] {
        file->exec(replacedFileStillOpen ? "PRAGMA journal_mode=TRUNCATE" : "PRAGMA journal_mode=WAL");
        file->atomically([&] { catalog::create(file->db(), locale); });
    });
    if (const std::optional<files::FileStamp> stamp = files::FileStamp::of(path)) openFiles()[{stamp->device, stamp->inode}] = file;
    return file;
}

std::shared_ptr<SharedFile> SharedFile::handleFor(const std::string& path, const files::FileStamp& stamp) {
    auto& files = openFiles();
    const FileKey key{stamp.device, stamp.inode};
    if (const auto it = files.find(key); it != files.end()) {
        if (std::shared_ptr<SharedFile> live = it->second.lock()) return live;
    }
    std::shared_ptr<SharedFile> file(new SharedFile(path, connect(path)));
    if (!file->internal([&] { return catalog::hasFormatMark(file->db()); })) {
        jet::raise(jet::kUnrecognizedFormat, jet::kWorkspace, path);
    }
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    files[key] = file;
    return file;
}

std::shared_ptr<SharedFile> SharedFile::locate(const std::string& path, std::optional<files::FileStamp>& stamp) {
    if (const auto it = batchPaths().find(path); it != batchPaths().end()) {
        std::shared_ptr<SharedFile> file = it->second.lock();
        if (file && file->batch_.scopes > 0) return file;
    }
    stamp = files::FileStamp::of(path);
    if (!stamp) jet::raise(jet::kFileNotFound, jet::kWorkspace, path);
    return handleFor(path, *stamp);
}

std::shared_ptr<SharedFile> SharedFile::open(const std::string& path, const std::string& password) {
    std::optional<files::FileStamp> stamp;
    std::shared_ptr<SharedFile> file = locate(path, stamp);
    file->checkPassword(password, stamp);
    return file;
}

std::shared_ptr<SharedFile> SharedFile::attach(const std::string& path) {
    std::optional<files::FileStamp> stamp;
    return locate(path, stamp);
}

void SharedFile::checkPassword(const std::string& password, const std::optional<files::FileStamp>& stamp) {
    const password::Verifier verifier = password::Verifier::of(password);
    // An open that did not look at the file (a batch's) needs only the verifier to be the same.
    if (verified_ && verified_->verifier == verifier && (!stamp || verified_->stamp == stamp)) return;
    internal([&] {
        const std::optional<std::string> stored = storedPasswordHash();
        const bool verifiedBefore = verified_ && verified_->storedHash == stored && verified_->verifier == verifier;
        // A file without a password opens with any, as Jet's do.
        if (stored && !verifiedBefore && !password::matches(password, *stored)) {
            jet::raise(jet::kNotValidPassword, jet::kWorkspace);
        }
        verified_ = Verification{verifier, stored, stamp};
    });
}

// ---- user statements ----------------------------------------------------------------------

int SharedFile::authorize(void* self, int action, const char* a, const char*, const char*, const char*) {
    auto* file = static_cast<SharedFile*>(self);
    if (file->internal_) return SQLITE_OK;
    const bool layerTable = a && catalog::isCatalogName(a);
    const bool engineTable = a && std::string_view(a).rfind("sqlite_", 0) == 0;
    switch (action) {
        case SQLITE_READ:
            // The catalog is the layer's own: hidden from statements sent to the database.
            return layerTable && !engineTable ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            return layerTable ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;  // no schema changes, pragmas or attachments through SQL text
    }
}

std::optional<SharedFile::Prepared> SharedFile::compile(const std::string& sqliteText, jet::StatementKind kind, int& rc) {
    Prepared p;
    p.kind = kind;
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    ++statementsPrepared_;
    rc = sqlite3_prepare_v3(db_.get(), sqliteText.c_str(), static_cast<int>(sqliteText.size()),
                            SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    p.stmt.reset(raw);
    if (rc != SQLITE_OK || !p.stmt) return std::nullopt;  // refused, or no statement at all
    for (const char* c = tail; c && *c; ++c) {
        if (!std::isspace(static_cast<unsigned char>(*c))) {
            rc = -1;  // characters after the end
            return std::nullopt;
        }
    }
    return p;
}

SharedFile::Prepared* SharedFile::cached(const std::string& sqliteText, jet::StatementKind kind, int& rc) {
    if (auto it = cache_.find(sqliteText); it != cache_.end()) {
        lru_.splice(lru_.end(), lru_, it->second);
        return &it->second->second;
    }
    std::optional<Prepared> p;
    if (kind == jet::StatementKind::Select) {
        // A plain read of one table runs in key order (key_order.hpp); should SQLite refuse the
        // ordered text, the statement runs as sent.
        if (const std::string ordered = jet::inKeyOrder(sqliteText); ordered.size() != sqliteText.size()) {
            p = compile(ordered, kind, rc);
        }
    }
    if (!p) p = compile(sqliteText, kind, rc);
    if (!p) return nullptr;
    if (cache_.size() >= kCacheSize) {
        cache_.erase(lru_.front().first);
        lru_.pop_front();
    }
    lru_.emplace_back(sqliteText, std::move(*p));
    cache_[sqliteText] = std::prev(lru_.end());
    return &lru_.back().second;
}

SharedFile::Prepared& SharedFile::prepare(const std::string& jetSql, const char* source) {
    jet::TranslatedSql& t = translated_;
    if (bindingLiterals_) jet::translateShape(jetSql, t);
    else t = jet::translateStatement(jetSql);
    if (t.moreAfterEnd) jet::raise(jet::kCharactersAfterEnd, source);
    if (t.kind == jet::StatementKind::Empty || t.kind == jet::StatementKind::Other) {
        jet::raise(jet::kInvalidSqlStatement, source);
    }
    int rc = SQLITE_OK;
    if (bindingLiterals_ && !t.shape.empty() && (unboundShapes_.empty() || !unboundShapes_.count(t.shape))) {
        if (Prepared* p = cached(t.shape, t.kind, rc);
            p && sqlite3_bind_parameter_count(p->stmt.get()) == static_cast<int>(t.values.size())) {
            return *p;
        }
        // Not the same statement as a shape (a literal where SQLite takes a name, a '?' in a
        // comment ...): it runs as its text from now on.
        if (unboundShapes_.size() >= kUnboundShapesKept) unboundShapes_.clear();
        unboundShapes_.insert(t.shape);
    }
    if (t.sql.empty()) t = jet::translateStatement(jetSql);
    t.values.clear();
    Prepared* const p = cached(t.sql, t.kind, rc);
    if (!p) {
        if (rc == SQLITE_OK) jet::raise(jet::kInvalidSqlStatement, source);  // no statement in the text
        if (rc == -1) jet::raise(jet::kCharactersAfterEnd, source);
        if (rc == SQLITE_AUTH) jet::raise(jet::kInvalidOperation, source);
        sqlite::raiseFromSqlite(db_.get(), rc, source, jetSql, t.kind);
    }
    return *p;
}

namespace {

// Binds a shape's values; text stays owned by `values` until the statement is reset.
void bindValues(sqlite3_stmt* stmt, const std::vector<jet::Literal>& values) {
    int index = 1;
    for (const jet::Literal& v : values) {
        if (v.isText) sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
        else sqlite3_bind_int64(stmt, index, v.integer);
        ++index;
    }
}

}  // namespace

int32_t SharedFile::execute(const std::string& jetSql, const char* source) {
    notifyStatement(jetSql);
    Prepared& entry = prepare(jetSql, source);
    sqlite3_stmt* const stmt = entry.stmt.get();
    if (entry.kind == jet::StatementKind::Select) jet::raise(jet::kCannotExecuteSelect, source);
    beforeWrite();
    int32_t changed = 0;
    {
        const sqlite::ResetOnExit reset{stmt};
        bindValues(stmt, translated_.values);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // A refused statement is undone by the engine on its own (each statement runs in a
        // statement transaction of its own), inside a batch as outside one.
        if (rc != SQLITE_DONE) internal([&] { sqlite::raiseFromSqlite(db_.get(), rc, source, jetSql, entry.kind); });
        changed = sqlite3_changes(db_.get());
    }
    afterWrite();
    return changed;
}

ResultSet SharedFile::query(const std::string& jetSql, const char* source) {
    notifyStatement(jetSql);
    Prepared& entry = prepare(jetSql, source);
    sqlite3_stmt* const stmt = entry.stmt.get();
    if (entry.kind != jet::StatementKind::Select || !sqlite3_stmt_readonly(stmt)) {
        jet::raise(jet::kInvalidOperation, source);
    }
    const sqlite::ResetOnExit reset{stmt};
    bindValues(stmt, translated_.values);
    const int n = sqlite3_column_count(stmt);
    if (!entry.columns || entry.columns->size() != static_cast<size_t>(n)) {
        std::vector<ResultColumn> described;
        described.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) described.push_back(describeColumn(stmt, i));
        entry.untyped = std::any_of(described.begin(), described.end(), [](const ResultColumn& c) { return c.type == 0; });
        entry.columns = std::make_shared<const ResultColumns>(std::move(described));
    }
    ResultSet result;
    // Expression columns take their type from this result's first value that is not Null.
    std::vector<ResultColumn> typed;
    if (entry.untyped) typed = entry.columns->list();
    const ResultColumn* columns = entry.untyped ? typed.data() : entry.columns->list().data();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<vb::Variant> row;
        row.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            if (entry.untyped && typed[static_cast<size_t>(i)].type == 0) {
                ResultColumn& c = typed[static_cast<size_t>(i)];
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_INTEGER: c.type = dbLong, c.size = 4; break;
                    case SQLITE_FLOAT: c.type = kDoubleType, c.size = 8; break;
                    case SQLITE_TEXT: c.type = dbMemo, c.size = 0; break;
                    default: break;
                }
            }
            row.push_back(readValue(stmt, i, columns[i].type));
        }
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) internal([&] { sqlite::raiseFromSqlite(db_.get(), rc, source, jetSql, entry.kind); });
    if (entry.untyped) {
        for (ResultColumn& c : typed) {
            if (c.type == 0) c.type = dbLong, c.size = 4;  // only Nulls seen (MAX over no rows)
        }
        result.columns = std::make_shared<const ResultColumns>(std::move(typed));
    } else {
        result.columns = entry.columns;
    }
    return result;
}

void SharedFile::exec(const std::string& sql) {
    internal([&] { sqlite::exec(db_.get(), sql, jet::kDatabase); });
}

std::optional<std::string> SharedFile::storedPasswordHash() {
    return internal([&] {
        if (!passwordQuery_) passwordQuery_.emplace(db_.get(), catalog::kPasswordHashQuery);
        return catalog::passwordHash(*passwordQuery_);
    });
}

// ---- transactions -------------------------------------------------------------------------
// A workspace level is a savepoint. Begun inside a batch transaction it nests in it, so that
// releasing or rolling back the level leaves the batch's other statements alone; begun
// outside one it is the file's transaction itself, which its outermost release commits.

void SharedFile::beginLevel() {
    exec("SAVEPOINT jet_trans_" + std::to_string(level_ + 1));
    ++level_;
}
void SharedFile::commitLevel() {
    exec("RELEASE jet_trans_" + std::to_string(level_));
    --level_;
    settleBatch();
}
void SharedFile::rollbackLevel() {
    const std::string name = "jet_trans_" + std::to_string(level_);
    exec("ROLLBACK TO " + name + "; RELEASE " + name);
    --level_;
    settleBatch();
}

// ---- statement batches --------------------------------------------------------------------

void SharedFile::joinBatch(const std::string& path, int32_t commitEvery) {
    if (batch_.scopes++ == 0) batch_.commitEvery = commitEvery > 0 ? commitEvery : 0;
    batch_.paths.push_back(path);
    batchPaths()[path] = weak_from_this();
}

void SharedFile::leaveBatch() noexcept {
    if (batch_.scopes > 0) --batch_.scopes;
    if (batch_.scopes > 0) return;
    for (const std::string& path : batch_.paths) {
        const auto it = batchPaths().find(path);
        if (it != batchPaths().end() && it->second.lock().get() == this) batchPaths().erase(it);
    }
    batch_.paths.clear();
    try {
        commitBatch();
    } catch (...) {
        // Kept open: settled before the next statement or when the handle closes.
    }
}

void SharedFile::settleBatch() {
    if (batch_.scopes == 0) commitBatch();
}

void SharedFile::commitBatch() {
    if (!batch_.began) return;
    if (sqlite3_get_autocommit(db_.get())) {  // the engine abandoned it after a failure of the file
        batch_.began = false;
        return;
    }
    if (level_ > 0) return;  // the last level's end commits it
    exec("COMMIT");
    batch_.began = false;
    batch_.sinceCommit = 0;
}

void SharedFile::beforeWrite() {
    settleBatch();
    if (batch_.scopes == 0 || !sqlite3_get_autocommit(db_.get())) return;
    exec("BEGIN");
    batch_.began = true;
    batch_.sinceCommit = 0;
}

void SharedFile::afterWrite() {
    if (batch_.scopes == 0 || !batch_.began || batch_.commitEvery == 0) return;
    if (++batch_.sinceCommit >= batch_.commitEvery) commitBatch();
}

}  // namespace dao
