/*
 * Joins a workspace file's shared statement batch for the life of a scope. Construction attaches
 * and joins with a commit interval, and commit or destruction leaves the batch.
 */
#include "dao/batch.hpp"

#include "shared_file.hpp"

namespace dao {

StatementBatch::StatementBatch(const std::string& workspacePath, int32_t commitEvery)
    : file_(SharedFile::attach(workspacePath)) {
    file_->joinBatch(workspacePath, commitEvery);
}

StatementBatch::~StatementBatch() {
    // After commit the file is released, so the destructor leaves only once.
    if (file_) file_->leaveBatch();
}

void StatementBatch::commit() {
    if (!file_) return;  // committed already: this scope holds nothing more
    file_->commitBatch();
    file_->leaveBatch();
    file_.reset();
}

}  // namespace dao
