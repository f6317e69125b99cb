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

namespace {

// Whether a connect string's key, blanks around it aside, is "pwd" without regard to case.
bool isPasswordKey(std::string_view key) {
    const size_t first = key.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    return vb::ascii::equalsIgnoringCase(key.substr(first, key.find_last_not_of(' ') + 1 - first), "pwd");
}

}  // namespace

std::string passwordFromConnect(const std::string& connect) {
    const std::string_view text(connect);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        const size_t eq = part.find('=');
        if (eq != std::string_view::npos && isPasswordKey(part.substr(0, eq))) return std::string(part.substr(eq + 1));
        start = end + 1;
    }
    return "";
}

std::shared_ptr<Database> JetWorkspace::OpenDatabase(const std::string& path, bool, bool readOnly,
                                                     const std::string& connect) {
    std::shared_ptr<SharedFile> file = SharedFile::open(path, passwordFromConnect(connect));
    enlist(file);
    return std::make_shared<JetDatabase>(path, std::move(file), readOnly);
}

std::shared_ptr<Database> JetWorkspace::CreateDatabase(const std::string& path, const std::string& locale) {
    std::shared_ptr<SharedFile> file = SharedFile::create(path, locale);
    enlist(file);
    return std::make_shared<JetDatabase>(path, std::move(file), false);
}

std::shared_ptr<Connection> JetWorkspace::OpenConnection(const std::string&, int32_t, bool, const std::string&) {
    jet::raise(jet::kNotSupportedForObject, jet::kWorkspace);
}

void JetWorkspace::enlist(const std::shared_ptr<SharedFile>& file) {
    std::erase_if(opened_, [](const std::weak_ptr<SharedFile>& w) { return w.expired(); });
    const bool known = std::any_of(opened_.begin(), opened_.end(), [&](const auto& w) { return w.lock() == file; });
    if (!known) opened_.push_back(file);
    if (level_ == 0) return;
    while (file->transactionLevel() < level_) file->beginLevel();
    if (std::find(inTransaction_.begin(), inTransaction_.end(), file) == inTransaction_.end()) {
        inTransaction_.push_back(file);
    }
}

void JetWorkspace::BeginTrans() {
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
        if (file->transactionLevel() != level_) continue;
        try {
            if (commit) file->commitLevel();
            else file->rollbackLevel();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (--level_ == 0) inTransaction_.clear();
    if (failure) std::rethrow_exception(failure);
}

void JetWorkspace::Close() {
    // Closing a workspace abandons what its open transactions did, as Jet does.
    while (level_ > 0) Rollback();
}

}  // namespace dao
