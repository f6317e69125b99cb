/*
 * Opens and creates Jet databases for a workspace and runs transactions across every file opened
 * through it. Each opened SharedFile is remembered weakly in opened_. While a transaction is open,
 * enlist raises that file's own savepoint level to the workspace's level and keeps the file alive
 * in inTransaction_ until the outcome. BeginTrans raises level_ and enlists every file still open;
 * CommitTrans and Rollback end the innermost level on each enlisted file that holds it. Connect
 * strings are read part by part, split on ';', to find the password.
 */
#include "jet_workspace.hpp"

#include <algorithm>
#include <exception>
#include <string_view>

#include "jet_database.hpp"
#include "jet_errors.hpp"
#include "vb/ascii.hpp"

namespace dao {
namespace {
constexpr int kMaxTransactionLevels = 5;  // Jet nests at most five
}

// The value is returned as written, blanks included: "MS Access; PWD = x" with key "pwd" gives "
// x". A part without '=' is skipped.
std::string connectValue(std::string_view connect, std::string_view key) {
    size_t start = 0;
    // The '<=' lets the text after the last ';' be read too, or the whole string when it has no
    // ';'. A trailing ';' leaves one empty part.
    while (start <= connect.size()) {
        size_t end = connect.find(';', start);
        if (end == std::string_view::npos) end = connect.size();
        const std::string_view part = connect.substr(start, end - start);
        const size_t eq = part.find('=');
        if (eq != std::string_view::npos) {
            // The key without the blanks around it.
            std::string_view name = part.substr(0, eq);
            // The min covers an all-blank key, for which find_first_not_of gives npos.
            name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
            // For an empty key, find_last_not_of gives npos and npos + 1 wraps to 0, so the key
            // stays empty.
            name = name.substr(0, name.find_last_not_of(' ') + 1);
            if (vb::ascii::equalsIgnoringCase(name, key)) return std::string(part.substr(eq + 1));
        }
        start = end + 1;
    }
    return "";
}

std::shared_ptr<Database> JetWorkspace::OpenDatabase(const std::string& path, bool, bool readOnly,
                                                     const std::string& connect) {
    return std::make_shared<JetDatabase>(path, enlist(SharedFile::open(path, passwordFromConnect(connect))), readOnly);
}

std::shared_ptr<Database> JetWorkspace::CreateDatabase(const std::string& path, const std::string& locale) {
    return std::make_shared<JetDatabase>(path, enlist(SharedFile::create(path, locale)), false);
}

std::shared_ptr<Connection> JetWorkspace::OpenConnection(const std::string&, int32_t, bool, const std::string&) {
    jet::raise(jet::kNotSupportedForObject, jet::kWorkspace);
}

std::shared_ptr<SharedFile> JetWorkspace::enlist(std::shared_ptr<SharedFile> file) {
    // Expired entries are pruned first. The same SharedFile reached by a second open is recorded
    // only once.
    std::erase_if(opened_, [](const std::weak_ptr<SharedFile>& w) { return w.expired(); });
    const bool known = std::any_of(opened_.begin(), opened_.end(), [&](const auto& w) { return w.lock() == file; });
    if (!known) opened_.push_back(file);
    if (level_ == 0) return file;
    while (file->transactionLevel() < level_) file->beginLevel();
    if (std::find(inTransaction_.begin(), inTransaction_.end(), file) == inTransaction_.end()) {
        inTransaction_.push_back(file);
    }
    return file;
}

void JetWorkspace::BeginTrans() {
    // The sixth nested BeginTrans raises and leaves level_ at 5.
    if (level_ >= kMaxTransactionLevels) jet::raise(jet::kTooManyTransactions, jet::kWorkspace);
    ++level_;
    for (const auto& weak : opened_) {
        if (auto file = weak.lock()) enlist(file);
    }
}

void JetWorkspace::CommitTrans(int32_t) { endLevel(true); }
void JetWorkspace::Rollback() { endLevel(false); }

void JetWorkspace::endLevel(bool commit) {
    if (level_ == 0) jet::raise(jet::kNoTransaction, jet::kWorkspace);
    // Every file ends the level even when one of them fails (the last level's end also
    // commits a statement batch that waited for it); the first failure is raised after.
    std::exception_ptr failure;
    for (const auto& file : inTransaction_) {
        // Only files holding the level being ended are touched.
        if (file->transactionLevel() != level_) continue;
        try {
            if (commit) file->commitLevel();
            else file->rollbackLevel();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Enlisted files are released only when the outermost level ends. level_ drops even when a
    // file failed.
    if (--level_ == 0) inTransaction_.clear();
    if (failure) std::rethrow_exception(failure);
}

void JetWorkspace::Close() {
    // Closing a workspace abandons what its open transactions did, as Jet does.
    while (level_ > 0) Rollback();
}

}  // namespace dao
