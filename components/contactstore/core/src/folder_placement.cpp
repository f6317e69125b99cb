// Putting a folder's pending saves in place once their batch is on disk (folder.hpp): a new item
// where no file has its name, a replacement over the file as it was read, or, when another
// program changed that file since, over the file as it is now with the save applied to it.

#include <variant>

#include "contactstore/errors.hpp"
#include "contactstore/folder.hpp"
#include "files/io_error.hpp"

namespace contactstore {
namespace {

// A file another program keeps rewriting is given up on after this many tries.
constexpr int kAttempts = 8;

}  // namespace

void Folder::failKeptChanging(const std::string& fileName) const {
    fail(err::FileAccess, "\"" + (path() / fileName).string() +
                              "\" kept changing while the contact store saved it; the save was not stored");
}

void Folder::collectPending(std::vector<const files::Temporary*>& out) const {
    for (const auto& [fileName, save] : pending_) out.push_back(&save.temporary);
}

void Folder::notePlaced(const std::string& fileName, const files::FileStamp& written) {
    // The file is still the save's own when it agrees with what was written, but for the change
    // time its rename moved.
    const std::optional<files::FileStamp> now = directory_.stampOf(fileName);
    const auto entry = entries_.find(fileName);
    if (entry != entries_.end()) entry->second.stamp = now && written.sameButMoved(*now) ? now : std::nullopt;
}

Folder::Rebuilt Folder::rebuildOnCurrentFile(const std::string& fileName, PendingSave& save) {
    FileRead ours = directory_.readFile(save.temporary.name(), vcard::kMaxCardBytes);
    if (ours.outcome != FileRead::Outcome::Read) {
        fail(err::FileAccess, "Could not read back the new contents of \"" + (path() / fileName).string() + "\"" +
                                  (ours.problem.empty() ? std::string() : ": " + ours.problem));
    }
    auto saved = vcard::readCard(ours.text);
    if (!std::holds_alternative<vcard::ReadCard>(saved)) {
        fail(err::FileAccess, "The new contents of \"" + (path() / fileName).string() + "\" do not read back as a vCard");
    }
    const vcard::PropertyValues& savedValues = std::get<vcard::ReadCard>(saved).values;
    for (int reading = 0; reading < kAttempts; ++reading) {
        FileRead now = directory_.readFile(fileName, vcard::kMaxCardBytes);
        switch (now.outcome) {
            case FileRead::Outcome::Missing: return {Rebuilt::Missing, {}};
            case FileRead::Outcome::Failed: fail(err::FileAccess, now.problem);
            case FileRead::Outcome::Unusable: noteSkipped(fileName, std::move(now.problem)); return {Rebuilt::Unusable, {}};
            case FileRead::Outcome::Read: break;
        }
        auto current = vcard::readCard(now.text);
        if (auto* invalid = std::get_if<vcard::InvalidCard>(&current)) {
            noteSkipped(fileName, std::move(invalid->reason));
            return {Rebuilt::Unusable, {}};
        }
        if (!now.settled) {
            // Changed within the clock's tick before this reading: a further change could still
            // hide behind its stamp. Read it again once the tick has passed.
            files::waitUntilSettled(now.stamp);
            continue;
        }
        vcard::ReadCard& card = std::get<vcard::ReadCard>(current);
        for (std::size_t p = 0; p < kPropertyCount; ++p) {
            if (save.assigned.test(p)) card.values[p] = savedValues[p];
        }
        vcard::WrittenCard merged = vcard::writeCard(card.document, card.values, save.uid);
        if (merged.text == now.text) {
            indexFile(fileName, card.values, now.stamp);
            return {Rebuilt::AlreadySaid, now.stamp};
        }
        files::Temporary temporary = directory_.writeTemporary(fileName, merged.text, files::Placement::Replace);
        const files::Temporary* const written[] = {&temporary};
        try {
            files::syncContents(written);
        } catch (const files::IoError& e) {
            failIo(e);
        }
        save.temporary = std::move(temporary);
        indexFile(fileName, card.values, std::nullopt);
        return {Rebuilt::Built, now.stamp};
    }
    failKeptChanging(fileName);
}

void Folder::placeReplacement(const std::string& fileName, PendingSave& save) {
    // The file the temporary was built on, when that is known to be the file there now.
    std::optional<files::FileStamp> basis;
    if (save.base && directory_.stampOf(fileName) == save.base) basis = save.base;
    bool noFile = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!basis && !noFile) {
            const Rebuilt rebuilt = rebuildOnCurrentFile(fileName, save);
            switch (rebuilt.outcome) {
                case Rebuilt::Unusable: save.temporary.discard(); unindexFile(fileName); return;
                case Rebuilt::AlreadySaid: save.temporary.discard(); return;
                case Rebuilt::Missing: noFile = true; break;  // deleted meanwhile: written anew from the save
                case Rebuilt::Built: basis = rebuilt.stamp; break;
            }
        }
        if (noFile) {
            if (files::place(save.temporary, files::Placement::CreateNew)) return;
            noFile = false;  // made again meanwhile
            continue;
        }
        const files::FileStamp ours = save.temporary.written();
        switch (files::exchange(save.temporary)) {
            case files::Exchanged::Unsupported:
                // The look just before is the last one: a file system that cannot swap keeps the
                // window between the two.
                files::place(save.temporary, files::Placement::Replace);
                notePlaced(fileName, ours);
                return;
            case files::Exchanged::NoTarget: noFile = true; continue;
            case files::Exchanged::Swapped: break;
        }
        // The temporary's name now holds what the save displaced: the file it was built on, or
        // one another program put there in the instant before the swap.
        const std::optional<files::FileStamp> displaced = directory_.stampOf(save.temporary.name());
        if (displaced && basis->sameButMoved(*displaced)) {
            save.temporary.discard();
            notePlaced(fileName, ours);
            return;
        }
        // Swapped back, and built again on that file. What comes back must be the save itself.
        if (files::exchange(save.temporary) != files::Exchanged::Swapped) break;
        const std::optional<files::FileStamp> back = directory_.stampOf(save.temporary.name());
        if (!back || !ours.sameButMoved(*back)) break;
        basis.reset();
    }
    failKeptChanging(fileName);
}

void Folder::placePending() {
    std::string firstFailure;
    const auto noteFailure = [&](std::string text) {
        if (firstFailure.empty()) firstFailure = std::move(text);
    };
    for (auto& [fileName, save] : pending_) {
        try {
            if (save.placement == files::Placement::Replace) {
                placeReplacement(fileName, save);
                continue;
            }
            const files::FileStamp written = save.temporary.written();
            if (!files::place(save.temporary, files::Placement::CreateNew)) {
                noteFailure("Could not store the new item \"" + (path() / fileName).string() +
                            "\": another file took its name meanwhile");
                continue;
            }
            notePlaced(fileName, written);
        } catch (const files::IoError& e) {
            noteFailure(e.what());
        } catch (const vb::Error& e) {
            noteFailure(e.description());
        }
    }
    // Whatever was not placed goes now, and the index follows the disk again.
    std::vector<std::string> unplaced;
    for (const auto& [fileName, save] : pending_) {
        if (save.temporary) unplaced.push_back(fileName);
    }
    pending_.clear();
    for (const std::string& fileName : unplaced) {
        try {
            reindexFromDisk(fileName);
        } catch (const vb::Error& e) {
            unindexFile(fileName);
            noteFailure(e.description());
        }
    }
    directoryUnsynced_ = true;
    directory_.sync();
    directoryUnsynced_ = false;
    if (!firstFailure.empty()) fail(err::FileAccess, firstFailure);
}

void Folder::discardPending() noexcept {
    std::vector<std::string> names;
    for (const auto& entry : pending_) names.push_back(entry.first);
    pending_.clear();  // each temporary is removed as it goes
    for (const std::string& fileName : names) {
        try {
            reindexFromDisk(fileName);
        } catch (...) {
            unindexFile(fileName);
        }
    }
}

}  // namespace contactstore
