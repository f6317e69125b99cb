#include "contactstore/placement.hpp"

#include <algorithm>
#include <functional>
#include <variant>

#include "contactstore/errors.hpp"
#include "contactstore/settling.hpp"
#include "contactstore/uid.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/recovery.hpp"
#include "files/set_aside.hpp"
#include "files/version.hpp"

namespace fs = std::filesystem;

namespace contactstore {
namespace {

// A file other programs keep changing is given up on after this many tries.
constexpr int kAttempts = 8;

// Makes one temporary durable, as its batch was.
void syncOne(const files::Temporary& temporary) {
    const files::Temporary* const written[] = {&temporary};
    try {
        files::syncContents(written);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

// Sets on `values` what the saves of a batch assigned.
void applyAssigned(vcard::PropertyValues& values, const std::vector<std::pair<Property, std::string>>& assigned) {
    for (const auto& [property, value] : assigned) values[indexOf(property)] = value;
}

}  // namespace

void Placement::failKeptChanging(const std::string& fileName) const {
    fail(err::FileAccess, "\"" + pathOf(fileName) +
                              "\" kept changing while the contact store saved it; the save was not stored");
}

Placement::Placement(const Directory& directory, StoredFiles& files, FolderIndex& index, AddressBook& book)
    : directory_(directory), files_(files), index_(index), book_(book) {}

void Placement::notePlaced(const std::string& fileName, const files::FileStamp& written) {
    // Still the save's own file where it agrees with what was written, but for the change time its rename moved.
    const std::optional<files::FileStamp> now = directory_.stampOf(fileName);
    if (ItemIndex::Entry* entry = index_.items().entry(fileName)) entry->stamp = now && written.sameButMoved(*now) ? now : std::nullopt;
}

Placement::Rebuilt Placement::rebuildOnCurrentFile(const std::string& fileName, PendingSave& save, bool lastLook) {
    StoredFiles::Read now = files_.readOnce(fileName, fileName, {.lastLook = lastLook, .knownCard = true});
    if (now.outcome != StoredFiles::Read::Card) return {Rebuilt::NoCard, {}, std::move(now)};
    StoredCard& current = *now.card;
    vcard::ReadCard& card = current.card;
    applyAssigned(card.values, save.assigned);
    vcard::WrittenCard merged = vcard::writeCard(card.document, card.values, save.uid);
    if (merged.text == current.text) {
        index_.items().add(fileName, card.values, current.validator(), card.document.uid);
        save.temporary.discard();
        return {Rebuilt::AlreadySaid, {}, {}};
    }
    files::Temporary temporary = directory_.writeTemporary(book_.temporaryKey(), fileName, merged.text, files::Placement::Replace);
    syncOne(temporary);
    save.temporary = std::move(temporary);
    index_.items().add(fileName, card.values, std::nullopt, card.document.uid);
    return {Rebuilt::Built, SaveBasis{current.stamp, book_.temporaryKey().code(current.text)}, {}};
}

void Placement::swapBack(const std::string& fileName, PendingSave& save) {
    const std::string parked = save.temporary.name();
    const auto keepAndFail = [&](const std::string& cause, const std::string& kept) {
        save.temporary.release();
        fail(err::FileAccess, "Could not put back \"" + pathOf(fileName) +
                                  "\", which another program changed while it was being saved (" + cause +
                                  "); its version is kept as \"" + pathOf(kept) +
                                  "\" and the next transfer puts it back");
    };
    const files::CodeKey& key = save.temporary.key();
    // What the swap displaced is recorded before it goes back, so that whatever a kill leaves
    // behind tells the version a swap back returned to the name from one written there since.
    try {
        files::prepareToPutBack(save.temporary, files::versionAt(key, directory_.fd(), parked, vcard::kMaxCardBytes).code);
    } catch (const files::IoError& e) {
        keepAndFail(e.what(), parked);
    }
    const files::PutBack put = files::putBackParked(key, directory_.fd(), save.temporary.name(), fileName,
                                                    *save.temporary.swapRecord(), vcard::kMaxCardBytes);
    save.temporary.release();  // its name holds nothing of this save's any more, or is kept
    if (put.outcome == files::PutBack::Outcome::Parked) keepAndFail(put.reason, put.entry);
    if (!put.entry.empty()) book_.noteSkipped(directory_.path() / put.entry, put.reason);
}

vcard::ReadCard Placement::cardOfSave(const PendingSave& save) const {
    vcard::ReadCard card{{}, vcard::defaultValues()};
    if (save.temporary) {
        if (const FileRead ours = directory_.readFile(save.temporary.name(), vcard::kMaxCardBytes);
            ours.outcome == FileRead::Outcome::Read) {
            auto read = vcard::readCard(ours.text);
            if (auto* valid = std::get_if<vcard::ReadCard>(&read)) card = std::move(*valid);
        }
    }
    applyAssigned(card.values, save.assigned);
    return card;
}

void Placement::placeNewFile(const std::string& fileName, const vcard::ReadCard& card, const std::string& uid,
                          const std::function<void()>& beforePlacing) {
    const vcard::WrittenCard written = vcard::writeCard(card.document, card.values, uid);
    files::Temporary temporary = directory_.writeTemporary(book_.temporaryKey(), fileName, written.text, files::Placement::CreateNew);
    syncOne(temporary);
    const files::FileStamp stamp = temporary.written();
    if (beforePlacing) beforePlacing();
    if (!files::place(temporary, files::Placement::CreateNew)) failKeptChanging(fileName);
    index_.items().add(fileName, card.values, std::nullopt, uid);
    notePlaced(fileName, stamp);
}

void Placement::storeAsOwnContact(const std::string& fileName, PendingSave& save, const std::string& problem) {
    vcard::ReadCard card = cardOfSave(save);
    // A new UID, so that the entry left as it is never shares one with it should it be a card again.
    std::erase_if(card.document.lines, [](const vcard::CardLine& l) { return l.role == vcard::LineRole::Uid; });
    card.document.uid.clear();
    const std::string uid = newUid();
    const std::string ownName = uid + ".vcf";
    placeNewFile(ownName, card, uid);
    save.temporary.discard();
    index_.items().remove(fileName);
    book_.noteSkipped(directory_.path() / fileName, "not a usable contact: " + problem + "; the contact saved to it is stored as \"" + ownName + "\"");
}

void Placement::replaceDamaged(const std::string& fileName, PendingSave& save, const std::string& problem) {
    placeNewFile(fileName, cardOfSave(save), save.uid, [&] {
        const std::string aside = files::setAside(directory_.fd(), fileName, files::names::stem(book_.temporaryKey(), fileName));
        if (aside == fileName) {
            fail(err::FileAccess, "Could not set aside \"" + pathOf(fileName) + "\", which is no usable contact (" +
                                      problem + "); the contact saved to it was not stored");
        }
        book_.noteSkipped(directory_.path() / aside, "not a usable contact: " + problem + "; set aside from \"" + fileName +
                               "\", where the contact saved to it is stored");
    });
    save.temporary.discard();
}

std::optional<Caught> Placement::heldOpen(const std::string& fileName, PendingSave& save, const files::Removal& kept, bool lastLook) {
    // A save still held is durable with its batch and built on the file, which stays: tried again as
    // it is, unless the file changes meanwhile (placeReplacement), not written and synced anew.
    if (!save.temporary) save.basis.reset();
    if (!lastLook) return kept.quietIn > 0 ? Caught{kept.quietIn, false} : Caught{files::kFineTick, true};
    save.temporary.discard();  // the save's own contents, never placed
    fail(err::FileAccess, "\"" + pathOf(fileName) + "\" is left as it is, as " + kept.reason +
                              "; the contact saved to it was not stored (the next transfer saves it)");
}

std::optional<Caught> Placement::placeReplacement(const std::string& fileName, PendingSave& save, bool lastLook) {
    std::string target = fileName;
    // The basis vouches for the temporary only while it is the file there now: a stamp that says it changed sends the
    // save to be built again (a new name or link moves the change time alone; the content is proven at the last look).
    const std::optional<files::FileStamp> now = directory_.stampOf(target);
    if (save.basis && !(now && save.basis->stamp.sameButMoved(*now))) save.basis.reset();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!save.basis) {
            Rebuilt rebuilt = rebuildOnCurrentFile(target, save, lastLook);
            if (rebuilt.outcome == Rebuilt::AlreadySaid) return std::nullopt;
            if (rebuilt.outcome == Rebuilt::Built) {
                save.basis = std::move(rebuilt.basis);
            } else if (rebuilt.read.outcome == StoredFiles::Read::Unsettled) {
                return rebuilt.read.caught;
            } else if (rebuilt.read.outcome == StoredFiles::Read::Unusable && rebuilt.read.damage == StoredFiles::Read::Damage::BeingWritten) {
                // Emptied or cut short since the save's card read it whole, and not written whole again in time: a
                // rewrite still under way. No second contact is made for the card; the next transfer saves it again.
                save.temporary.discard();
                fail(err::FileAccess, "\"" + pathOf(target) + "\" " + rebuilt.read.problem +
                                          " while the contact store saved it; the save was not stored");
            } else if (rebuilt.read.outcome == StoredFiles::Read::Unusable && rebuilt.read.otherKind) {
                storeAsOwnContact(target, save, rebuilt.read.problem);
                return std::nullopt;
            } else if (rebuilt.read.outcome == StoredFiles::Read::Unusable) {
                replaceDamaged(target, save, rebuilt.read.problem);
                return std::nullopt;
            } else {
                index_.items().remove(target);
                if (const std::optional<std::string> renamed = index_.renamedFile(save.uid, target)) {
                    target = *renamed;  // renamed by another program: the save goes there
                    continue;
                }
                // Deleted meanwhile: written anew from the save, or from what it assigned when the
                // save's own contents went with a swap back.
                if (!save.temporary) {
                    vcard::PropertyValues values = vcard::defaultValues();
                    applyAssigned(values, save.assigned);
                    save.temporary = directory_.writeTemporary(book_.temporaryKey(), target, vcard::writeCard({}, values, save.uid).text,
                                                               files::Placement::CreateNew);
                    syncOne(save.temporary);
                }
                const files::FileStamp written = save.temporary.written();
                const std::string placedAt = save.temporary.target();  // `target`, unless it was followed to a name since gone too
                if (!files::place(save.temporary, files::Placement::CreateNew)) continue;  // made again meanwhile
                index_.reindexFromDisk(placedAt);
                notePlaced(placedAt, written);
                return std::nullopt;
            }
        }
        const files::FileStamp ours = save.temporary.written();
        const files::Exchanged exchanged =
            cannotExchange_ ? files::Exchanged::Unsupported : files::exchange(save.temporary, save.basis->code);
        if (exchanged == files::Exchanged::NoTarget) {
            save.basis.reset();
            continue;
        }
        if (exchanged == files::Exchanged::Unsupported) {
            cannotExchange_ = true;
            const files::RenamedOver over = files::renameOver(save.temporary, save.basis->code, vcard::kMaxCardBytes);
            if (!over.anchor.empty()) {
                // Its file had another name too: where that is a contact of this folder now, the save goes there;
                // else (a name its file system keeps for a program holding it open, or another folder) it stays.
                const std::optional<std::string> movedTo = index_.renamedFile(save.uid, target);
                const files::TakenBack back = files::settleMovedAway(save.temporary.key(), directory_.fd(), target, over.anchor,
                                                                     save.temporary.writtenCode(), vcard::kMaxCardBytes, !!movedTo);
                if (back.error != 0) {
                    fail(err::FileAccess, "Could not replace \"" + pathOf(target) + "\": another program moved it in the instant its "
                                          "save was put in place, and the save could not be taken back off the name, where it "
                                          "stays until the next transfer takes it back: " + files::errorText(back.error));
                }
                if (movedTo) {
                    const std::string kept = back.keptAs.empty() ? "" : " (it waits as \"" + pathOf(back.keptAs) + "\")";
                    book_.notice("\"" + pathOf(target) + "\" was moved by another program in the instant its save was put in "
                                 "place: the save was taken back from that name" + kept + ", and is stored where the contact is now");
                    index_.items().remove(target);
                    target = *movedTo;
                    save.basis.reset();
                    continue;
                }
            }
            switch (over.removal.outcome) {
                case files::Removal::Outcome::Removed: notePlaced(target, ours); return std::nullopt;
                case files::Removal::Outcome::MayBeWritten: return heldOpen(target, save, over.removal, lastLook);
                case files::Removal::Outcome::Failed:
                    fail(err::FileAccess, "Could not replace \"" + pathOf(target) + "\": " + over.removal.reason);
                case files::Removal::Outcome::Gone:
                case files::Removal::Outcome::Unproven: break;
            }
            save.basis.reset();
            continue;
        }
        // Swapped: what the swap displaced is under the temporary's name.
        const files::CodeKey& key = save.temporary.key();
        const files::Removal displaced = files::removeHolding({&key, 1}, directory_.fd(), save.temporary.name(),
                                                              vcard::kMaxCardBytes, files::Holds::Basis);
        switch (displaced.outcome) {
            case files::Removal::Outcome::Removed:
            case files::Removal::Outcome::Gone:
                save.temporary.release();  // its name holds nothing now
                notePlaced(target, ours);
                return std::nullopt;
            case files::Removal::Outcome::Failed:
                notePlaced(target, ours);  // in place: only what it displaced waits, for the next transfer
                unsettled_ += (unsettled_.empty() ? "The save of \"" : "; the save of \"") + pathOf(target) +
                              "\" is in place, but what it displaced could not be looked at (" + displaced.reason +
                              "): it is kept as \"" + save.temporary.release().string() + "\" and the next transfer puts it right";
                return std::nullopt;
            case files::Removal::Outcome::MayBeWritten:
                swapBack(target, save);
                return heldOpen(target, save, displaced, lastLook);
            case files::Removal::Outcome::Unproven: break;
        }
        // Another program's version, of whatever kind: back to the name at once, by arrival, and
        // the save built again on what has the name then.
        swapBack(target, save);
        save.basis.reset();
    }
    save.temporary.discard();  // at the end of a try it holds the save's own contents, or nothing
    failKeptChanging(target);
}

std::string Placement::place(std::map<std::string, PendingSave> batch) {
    std::map<std::string, std::string> notStored;  // file name -> why, for each save not stored
    std::string firstFailure;
    std::size_t refusedAdds = 0;  // new items not added while a file of the folder is undecided
    const std::map<std::string, std::string>& undecided = files_.undecided();
    // Places one save; what it caught of a file caught mid-rewrite, to be tried again.
    const auto placeOne = [&](const std::string& fileName, PendingSave& save, bool lastLook) -> std::optional<Caught> {
        std::string failure;
        try {
            if (save.placement == files::Placement::Replace) return placeReplacement(fileName, save, lastLook);
            const files::FileStamp written = save.temporary.written();
            if (!undecided.empty()) {
                ++refusedAdds;
                failure = "it was not added, as \"" + pathOf(undecided.begin()->first) + "\" may hold any card's contact";
            } else if (const std::uint64_t code = save.temporary.writtenCode(); files::place(save.temporary, files::Placement::CreateNew)) {
                notePlaced(fileName, written);
                added_.emplace_back(fileName, code);
                return std::nullopt;
            } else {
                failure = "Could not store the new item \"" + pathOf(fileName) + "\": another file took its name meanwhile";
            }
        } catch (const files::IoError& e) {
            failure = e.what();
        } catch (const vb::Error& e) {
            failure = e.description();
        } catch (const std::exception& e) {
            failure = "Could not put the save of \"" + pathOf(fileName) + "\" in place: " + e.what();
        }
        // A temporary that carries a swap record may hold what a swap displaced: kept, for the next transfer to put
        // right (files/recovery.hpp), never removed here.
        if (save.temporary && save.temporary.armed()) save.temporary.release();
        save.temporary.discard();
        if (firstFailure.empty() && refusedAdds == 0) firstFailure = failure;
        notStored.emplace(fileName, std::move(failure));
        return std::nullopt;
    };
    added_.clear();
    unsettled_.clear();
    placing_.clear();
    for (const auto& entry : batch) placing_.insert(entry.first);
    // Files caught mid-rewrite are looked at again, together, once their ticks have passed.
    lookUntilSettled(
        std::vector<std::string>(placing_.begin(), placing_.end()),
        [&](const std::string& fileName, bool lastLook) { return placeOne(fileName, batch.at(fileName), lastLook); },
        [this] { files_.newTimeReference(); });
    placing_.clear();
    // What was not stored is named, each by its contact, and the index follows the disk again.
    for (const auto& [fileName, why] : notStored) {
        book_.noteNotStored(pathOf(fileName), batch.at(fileName).contact, why);
        try {
            index_.reindexFromDisk(fileName);
        } catch (const vb::Error& e) {
            index_.items().remove(fileName);
            if (firstFailure.empty()) firstFailure = e.description();
        }
    }
    if (refusedAdds > 0) {
        const auto& [file, why] = *undecided.begin();
        const std::string of = " of \"" + directory_.path().string() + "\"";
        firstFailure = "\"" + pathOf(file) + "\" " + why + ", and it may hold any card's contact: " +
                       (refusedAdds == 1 ? "a new contact" + of + " was not added (it is added"
                                         : std::to_string(refusedAdds) + " new contacts" + of + " were not added (they are added") +
                       " once that file is whole)" + (firstFailure.empty() ? "" : "; also: " + firstFailure);
    }
    if (!unsettled_.empty()) firstFailure += (firstFailure.empty() ? "" : "; also: ") + unsettled_;
    return firstFailure;
}

}  // namespace contactstore
