/*
 * Keeps an in-memory index of a folder's item files in step with the disk. ensureLoaded reads
 * every listed file once, then re-lists up to kSettleRounds times to pick up files renamed while
 * they were being read. forget drops every entry whose name the saving_ predicate rejects and
 * clears the undecided files, so the next ensureLoaded reads the folder again. renamedFile and
 * reindexFromDisk later refresh single names.
 */
#include "contactstore/folder_index.hpp"

#include <utility>

namespace contactstore {

FolderIndex::FolderIndex(StoredFiles& files, std::function<bool(const std::string&)> saving)
    : files_(files), saving_(std::move(saving)) {}

void FolderIndex::ensureLoaded() {
    if (loaded_) return;
    // indexFiles returns true when a listed file was gone by the time it was read.
    bool missed = indexFiles(files_.listItemFiles());
    // A file the listing named and its read did not find was renamed or removed meanwhile: the files added since are
    // looked at, so that one renamed is indexed under its new name.
    for (int round = 0; missed && round < kSettleRounds; ++round) {
        missed = false;
        pickUpNewFiles(&missed);
    }
    loaded_ = true;
}

void FolderIndex::forget() {
    std::vector<std::string> read;
    for (const auto& entry : index_.entries()) {
        if (!saving_(entry.first)) read.push_back(entry.first);
    }
    for (const std::string& name : read) index_.remove(name);
    files_.forgetUndecided();
    loaded_ = false;
}

bool FolderIndex::indexFiles(std::vector<std::string> fileNames) {
    bool missed = false;
    lookUntilSettled(
        std::move(fileNames),
        [&](const std::string& file, bool lastLook) -> std::optional<Caught> {
            StoredFiles::Read read = files_.readOnce(file, file, {.lastLook = lastLook});
            switch (read.outcome) {
                // Returning what was caught makes lookUntilSettled look at this file again later.
                case StoredFiles::Read::Unsettled: return read.caught;
                case StoredFiles::Read::Gone: missed = true; break;
                case StoredFiles::Read::Unusable:
                    // Only a file judged still being written is marked undecided; other unusable
                    // files are just left out of the index.
                    if (read.damage == StoredFiles::Read::Damage::BeingWritten) files_.markUndecided(file, read.problem);
                    break;
                case StoredFiles::Read::Card: index_.addCard(file, std::move(*read.card)); break;
            }
            return std::nullopt;
        },
        [this] { files_.newTimeReference(); });
    return missed;
}

bool FolderIndex::pickUpNewFiles(bool* missed) {
    std::vector<std::string> added;
    for (std::string& name : files_.listItemFiles()) {
        // A file judged still being written this transfer is not waited for again.
        if (!index_.contains(name) && !saving_(name) && !files_.undecided().contains(name)) added.push_back(std::move(name));
    }
    // Returns false with nothing new, leaving `*missed` untouched.
    if (added.empty()) return false;
    const bool goneAgain = indexFiles(std::move(added));
    // The pointer may be null, as in renamedFile's call.
    if (missed) *missed = goneAgain;
    return true;
}

std::optional<std::string> FolderIndex::renamedFile(const std::string& uid, const std::string& formerName) {
    // An empty uid would match every entry without one, so none is looked for.
    if (uid.empty()) return std::nullopt;
    pickUpNewFiles();
    for (const auto& [fileName, entry] : index_.entries()) {
        if (entry.uid == uid && fileName != formerName && !saving_(fileName)) return fileName;
    }
    return std::nullopt;
}

void FolderIndex::reindexFromDisk(const std::string& fileName) {
    StoredFiles::Read read = files_.readSettled(fileName, fileName);
    if (read.outcome == StoredFiles::Read::Card) {
        index_.add(fileName, read.card->card.values, read.card->validator(), read.card->card.document.uid);
    } else {
        index_.remove(fileName);
    }
}

}  // namespace contactstore
