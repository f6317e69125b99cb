#include "contactstore/folder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <variant>

#include "contactstore/contacts_location.hpp"
#include "contactstore/errors.hpp"
#include "contactstore/find_filter.hpp"
#include "contactstore/settling.hpp"
#include "contactstore/uid.hpp"
#include "files/io_error.hpp"
#include "files/private_folders.hpp"
#include "files/recovery.hpp"
#include "files/temporary_key.hpp"
#include "files/system_calls.hpp"
#include "files/writers.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"

namespace fs = std::filesystem;

namespace contactstore {
namespace {

// Whether a file of that name is in the directory, for a path that must not raise.
bool isPlaced(const Directory& dir, const std::string& fileName) noexcept {
    try {
        return dir.stampOf(fileName).has_value();
    } catch (...) {
        return false;
    }
}

// Adds what `item` was assigned to `assigned`, each property once, its latest value winning.
void noteAssigned(std::vector<std::pair<Property, std::string>>& assigned, const ContactItem& item) {
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        if (!item.assignedProperties().test(p)) continue;
        const auto property = static_cast<Property>(p);
        const std::string& value = item.get(property);
        const auto it = std::find_if(assigned.begin(), assigned.end(), [&](const auto& a) { return a.first == property; });
        if (it == assigned.end()) {
            assigned.emplace_back(property, value);
        } else {
            it->second = value;
        }
    }
}

// How the log names a contact: by its full name, else as filed, else by its company.
std::string contactName(const ContactItem& item) {
    for (const Property p : {Property::FullName, Property::FileAs, Property::CompanyName}) {
        if (!item.get(p).empty()) return item.get(p);
    }
    return {};
}

std::vector<std::string> subdirectories(const Directory& dir) {
    std::vector<std::string> names;
    for (const DirectoryEntry& e : dir.entries()) {
        if (e.name.front() != '.' && e.kind == EntryKind::Directory) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The entry a sub-folder lookup or creation by `name` means: an exact match first, else one whose name differs only in
// letter case. Links take part, so that a link is reported rather than passed over for a directory of a similar name.
std::optional<DirectoryEntry> folderEntry(const Directory& dir, std::string_view name) {
    std::vector<DirectoryEntry> candidates;
    for (DirectoryEntry& e : dir.entries()) {
        if (e.name.front() == '.') continue;
        if (e.kind == EntryKind::Directory || e.kind == EntryKind::SymbolicLink) candidates.push_back(std::move(e));
    }
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const DirectoryEntry& e : candidates) {
        if (e.name == name) return e;
    }
    const std::string folded = vb::foldCase(name);
    for (const DirectoryEntry& e : candidates) {
        if (vb::foldCase(e.name) == folded) return e;
    }
    return std::nullopt;
}

[[noreturn]] void failLinkedFolder(const Directory& dir, const std::string& name) {
    fail(err::FileAccess, "\"" + (dir.path() / name).string() +
                              "\" is a symbolic link, which the contact store does not use as a folder");
}

// One Folder object per directory while anything holds it, so that all share one index, and one AddressBook per top
// folder while any folder of it is held, so that its saves are one batch and its lock is taken once. Keyed by device
// and inode, so two paths to one directory meet.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Folder>> registry;
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<AddressBook>> books;

}  // namespace

Folder::Folder(Private, Directory directory, std::string name, std::shared_ptr<AddressBook> book, bool createdHere)
    : directory_(std::move(directory)),
      name_(std::move(name)),
      book_(std::move(book)),
      files_(directory_, createdHere, [this](const std::string& fileName, std::string reason) { noteSkipped(fileName, std::move(reason)); }),
      index_(files_, [this](const std::string& fileName) { return pending_.contains(fileName) || placement_.placing(fileName); }),
      placement_(directory_, files_, index_, *book_) {}

// A release cannot raise: a batch that fails is discarded, nothing unsynced is in place.
Folder::~Folder() {
    if (hasPending()) book_->flushQuietly(*this);
}

std::shared_ptr<Folder> Folder::openDefault() {
    const fs::path path = defaultContactsPath();
    // The folders the store makes hold contacts, which are private.
    try {
        files::makePrivateFolders(path, "Could not create the contacts folder");
    } catch (const files::IoError& e) {
        failIo(e);
    }
    std::shared_ptr<Folder> folder = open(path, kDefaultFolderName);
    folder->book().lockForTransfer();
    return folder;
}

std::shared_ptr<Folder> Folder::open(const fs::path& directory, std::string displayName) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(directory, ec);
    if (ec) path = fs::absolute(directory);
    return adopt(Directory::open(path), std::move(displayName), nullptr);
}

std::shared_ptr<Folder> Folder::adopt(Directory directory, std::string displayName, std::shared_ptr<AddressBook> book,
                                      bool createdHere) {
    const auto key = directory.identity();
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    std::erase_if(books, [](const auto& entry) { return entry.second.expired(); });
    // A folder whose directory was removed does not stand for a new one that got its inode.
    if (auto existing = registry[key].lock(); existing && !existing->directory_.isRemoved()) return existing;
    if (!book) {
        // The top folder opened again while a sub-folder of its book is still held.
        std::weak_ptr<AddressBook>& held = books[key];
        book = held.lock();
        if (!book) {
            book = std::make_shared<AddressBook>(directory);
            held = book;
        }
    }
    auto folder = std::make_shared<Folder>(Private{}, std::move(directory), std::move(displayName), book, createdHere);
    book->addFolder(std::shared_ptr<BookFolder>(folder, static_cast<BookFolder*>(folder.get())));
    registry[key] = folder;
    if (book->lockedForTransfer()) folder->recoverStale();
    return folder;
}

std::vector<std::string> Folder::folderNames() const { return subdirectories(directory_); }

std::shared_ptr<Folder> Folder::folder(std::string_view name) const {
    const std::optional<DirectoryEntry> entry = folderEntry(directory_, name);
    if (!entry) {
        fail(err::FolderNotFound, "The folder \"" + std::string(name) + "\" was not found in \"" + name_ + "\"");
    }
    if (entry->kind == EntryKind::SymbolicLink) failLinkedFolder(directory_, entry->name);
    return adopt(directory_.openChild(entry->name), entry->name, book_);
}

std::shared_ptr<Folder> Folder::addFolder(std::string_view name) {
    const bool usable = !name.empty() && name.size() <= 255 && name.front() != '.' &&
                        name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
                        vb::utf8::isValid(name);
    if (!usable) fail(err::BadArgument, "\"" + std::string(name) + "\" cannot be the name of a folder");
    if (const std::optional<DirectoryEntry> existing = folderEntry(directory_, name)) {
        if (existing->kind == EntryKind::SymbolicLink) failLinkedFolder(directory_, existing->name);
        fail(err::FolderExists, "A folder named \"" + existing->name + "\" already exists in \"" + name_ + "\"");
    }
    if (!directory_.makeChild(name)) {
        fail(err::FolderExists, "\"" + std::string(name) + "\" already exists in \"" + name_ + "\"");
    }
    directoryUnsynced_ = true;
    return adopt(directory_.openChild(name), std::string(name), book_, true);
}

ContactItem Folder::addItem() {
    ContactItem item;
    item.folder_ = shared_from_this();
    return item;
}

void Folder::noteSkipped(const std::string& fileName, std::string reason) {
    book_->noteSkipped(path() / fileName, std::move(reason));
}

StoredFiles::Read Folder::readStored(const std::string& fileName, bool knownCard) {
    const auto pending = pending_.find(fileName);
    const std::string& stored = pending != pending_.end() && pending->second.temporary ? pending->second.temporary.name() : fileName;
    // A card known this run is never taken for gone for a read caught mid-rewrite, so nothing waits for it here: its
    // save reads it again when it is put in place.
    if (knownCard) return files_.readOnce(fileName, stored, {.lastLook = true, .knownCard = true});
    return files_.readSettled(fileName, stored);
}

ContactItem Folder::itemOf(const std::string& fileName, StoredFiles::Read&& read) {
    ContactItem item;
    item.fileName_ = fileName;
    item.folder_ = shared_from_this();
    if (read.outcome == StoredFiles::Read::Card) {
        StoredCard& stored = *read.card;
        item.values_ = std::move(stored.card.values);
        item.document_ = std::move(stored.card.document);
        item.base_ = std::move(static_cast<files::TextAsRead&>(stored));
    } else {
        // No card now, but this item's: it knows its UID alone (contact_item.hpp).
        if (const ItemIndex::Entry* entry = index_.items().entry(fileName)) item.document_.uid = entry->uid;
    }
    return item;
}

std::optional<ContactItem> Folder::itemFromCache(const std::string& fileName, const ItemIndex::Entry& entry) {
    StoredFiles::Read read{.outcome = StoredFiles::Read::Card, .card = ItemIndex::cachedCard(entry)};
    if (!read.card) return std::nullopt;
    return itemOf(fileName, std::move(read));
}

void Folder::load(const ContactItem& item) {
    std::string fileName = item.fileName_;
    StoredFiles::Read read = readStored(fileName, true);
    if (read.outcome == StoredFiles::Read::Gone) {
        // Renamed by another program since Find: its UID, from the index, finds it again.
        const ItemIndex::Entry* entry = index_.items().entry(fileName);
        const std::string uid = entry ? entry->uid : std::string();
        index_.items().remove(fileName);
        if (const std::optional<std::string> moved = index_.renamedFile(uid, fileName)) {
            fileName = *moved;
            read = readStored(fileName, true);
        }
    }
    if (read.outcome == StoredFiles::Read::Gone) {
        fail(err::FileAccess, "The item \"" + item.fileName_ + "\" in \"" + name_ + "\" is gone");
    }
    ContactItem loaded = itemOf(fileName, std::move(read));
    item.fileName_ = loaded.fileName_;
    item.values_ = std::move(loaded.values_);
    item.document_ = std::move(loaded.document_);
    item.base_ = std::move(loaded.base_);
    item.loaded_ = true;
}

std::optional<ContactItem> Folder::find(std::string_view filter, std::string_view after,
                                        const std::unordered_set<std::string>* passOver) {
    const FindFilter parsed = parseFindFilter(filter);
    const std::optional<std::size_t> slot = ItemIndex::slotOf(parsed.property);
    if (!slot) {
        fail(err::BadArgument, "Cannot search by " + std::string(propertyInfo(parsed.property).name) +
                                   "; searchable are User2, User3 and FullName");
    }
    const std::string key = vb::foldCase(parsed.value);
    index_.ensureLoaded();
    // File names are never empty, so an empty `after` comes before every one.
    std::string passed(after);
    bool lookedForNewFiles = false;
    for (;;) {
        const ItemIndex::Names* holders = index_.items().holders(*slot, key);
        if (!holders) return std::nullopt;
        auto next = holders->upper_bound(passed);
        while (passOver && next != holders->end() && passOver->contains(**next)) ++next;
        if (next == holders->end()) return std::nullopt;
        const std::string fileName = **next;
        passed = fileName;
        // Vouched for by the index (folder.hpp), a pending save or a file with its entry's stamp is returned without a
        // read: made of the card the index cached of it, or unread.
        ItemIndex::Entry& entry = *index_.items().entry(fileName);
        if (pending_.contains(fileName) || (entry.stamp && directory_.stampOf(fileName) == entry.stamp)) {
            if (!pending_.contains(fileName)) {
                if (std::optional<ContactItem> cached = itemFromCache(fileName, entry)) return cached;
            }
            ContactItem item;
            item.folder_ = shared_from_this();
            item.fileName_ = fileName;
            item.loaded_ = false;
            return item;
        }
        entry.cached = {};
        StoredFiles::Read read = readStored(fileName, true);
        if (read.outcome == StoredFiles::Read::Gone) {
            index_.items().remove(fileName);
            // Perhaps renamed by another program: the search goes over the files added since, from where it began,
            // once.
            if (!lookedForNewFiles) {
                lookedForNewFiles = true;
                if (index_.pickUpNewFiles()) passed = after;
            }
            continue;
        }
        if (read.outcome == StoredFiles::Read::Unusable && read.damage != StoredFiles::Read::Damage::ForGood) {
            // Caught mid-rewrite, or unwhole since read whole: still the card's contact (folder.hpp), lest the card get
            // a second one; its save waits for the writer (placement.hpp).
            entry.stamp.reset();
            return itemOf(fileName, std::move(read));
        }
        if (read.outcome == StoredFiles::Read::Unusable) {
            // No contact any more (another program's text, a link, a FIFO ...): named, search goes on.
            noteSkipped(fileName, "not a usable contact: " + read.problem);
            index_.items().remove(fileName);
            continue;
        }
        index_.items().addCard(fileName, StoredCard(*read.card));
        ContactItem item = itemOf(fileName, std::move(read));
        if (vb::foldCase(item.get(parsed.property)) == key) return item;
    }
}

void Folder::save(ContactItem& item) {
    if (item.folder_.get() != this) {
        fail(err::BadArgument, "The contact item belongs to another folder than \"" + name_ + "\"");
    }
    index_.ensureLoaded();
    item.load();
    // An item whose save was never stored (its add refused, say) is new again: no file, no entry.
    const bool isNew = !item.isSaved() || (!pending_.contains(item.fileName_) && !index_.items().contains(item.fileName_) &&
                                           !isPlaced(directory_, item.fileName_));
    std::string fileName;
    std::string uid;
    if (isNew) {
        // UIDs are unique and rise within the process; a name taken by another program all the same is found when the
        // item is put in place, which then fails rather than replace that file.
        uid = newUid();
        fileName = uid + ".vcf";
    } else {
        fileName = item.fileName_;
        uid = item.document_.uid.empty() ? fs::path(fileName).stem().string() : item.document_.uid;
    }
    vcard::WrittenCard written = vcard::writeCard(item.document_, item.values_, uid);
    // Refused rather than written: a larger file would be skipped as damaged when read.
    if (written.text.size() > vcard::kMaxCardBytes) {
        fail(err::BadArgument, "A contact item of \"" + name_ + "\" would take " + std::to_string(written.text.size()) +
                                   " bytes as a vCard, more than the " + std::to_string(vcard::kMaxCardBytes) +
                                   " a contact card may hold");
    }
    const auto held = pending_.find(fileName);
    if (!isNew && held == pending_.end() && item.base_ && item.base_->text == written.text) {
        item.document_ = std::move(written.document);  // the same lines, as written
        return;
    }
    const files::Placement placement = isNew ? files::Placement::CreateNew : files::Placement::Replace;
    files::Temporary temporary = directory_.writeTemporary(book_->temporaryKey(), fileName, written.text, placement);
    if (held == pending_.end()) {
        PendingSave save{std::move(temporary), placement, std::nullopt, {}, uid, contactName(item)};
        if (!isNew && item.base_ && item.base_->stamp.inode != 0) {
            save.basis = SaveBasis{item.base_->stamp, book_->temporaryKey().code(item.base_->text)};
        }
        noteAssigned(save.assigned, item);
        pending_.emplace(fileName, std::move(save));
    } else {
        held->second.temporary = std::move(temporary);  // the earlier one goes: it was never in place
        noteAssigned(held->second.assigned, item);
    }
    item.document_ = std::move(written.document);
    item.fileName_ = fileName;
    // What this item now holds is its own save; a later save of it compares with that, and is applied to the file
    // afresh once this one is in place.
    item.base_ = ContactItem::Base{std::move(written.text)};
    index_.items().add(fileName, item.values_, std::nullopt, uid);
    if (!book_->notePending(held == pending_.end() ? 1 : 0, item.base_->text.size())) return;
    try {
        book_->flushFull();
    } catch (...) {
        // This save went with its batch: a new item is as if never saved.
        if (isNew && !pending_.contains(fileName) && !isPlaced(directory_, fileName)) {
            item.fileName_.clear();
            item.document_ = {};
            item.base_.reset();
        }
        throw;
    }
}

void Folder::flush() { book_->flush(); }

bool Folder::flushQuietly() noexcept {
    try {
        flush();
        return true;
    } catch (...) {
        return false;
    }
}

std::size_t Folder::count() {
    index_.ensureLoaded();
    return index_.items().size();
}

std::vector<std::string> Folder::itemFileNames() {
    index_.ensureLoaded();
    std::vector<std::string> names;
    names.reserve(index_.items().size());
    for (const auto& entry : index_.items().entries()) names.push_back(entry.first);
    return names;
}

ContactItem Folder::item(std::string_view fileName) {
    const std::string name(fileName);
    index_.ensureLoaded();
    if (!index_.items().contains(name)) {
        fail(err::FileAccess, "The folder \"" + name_ + "\" holds no item \"" + name + "\"");
    }
    StoredFiles::Read read = readStored(name, false);
    if (read.outcome != StoredFiles::Read::Card) {
        index_.items().remove(name);
        fail(err::FileAccess, "The item \"" + name + "\" in \"" + name_ + "\" is gone or no longer a usable vCard");
    }
    ContactItem loaded = itemOf(name, std::move(read));
    index_.items().add(name, loaded.values_, loaded.base_->validator(), loaded.document_.uid);
    return loaded;
}

void Folder::recoverStale() {
    files::RecoveryRules rules;
    rules.wanted = isItemFileName;
    rules.belongsAt = [this](const std::string& parked, const std::string& target) { return whereCardIsNow(parked, target); };
    rules.largestOwn = vcard::kMaxCardBytes;
    rules.keys = book_->recordedKeys();
    const files::Recovery recovered = files::recoverStaleTemporaries(directory_.fd(), directory_.list(), rules);
    for (const std::string& name : recovered.putBack) {
        if (index_.loaded() && !pending_.contains(name)) index_.reindexFromDisk(name);
    }
    for (const files::Recovery::NotPutBack& away : recovered.notPutBack) {
        noteSkipped(away.name, away.reason + " (found after a save that was interrupted)");
    }
    for (const std::string& aside : recovered.setAsideEarlier) {
        noteSkipped(aside, "a version of a contact that an earlier transfer set aside, kept for you to look at");
    }
    const std::size_t unproven = recovered.unproven.size();
    for (const files::Recovery::Unproven& u : recovered.unproven) {
        noteSkipped(u.name, u.reason + " (" + std::to_string(unproven) + (unproven == 1 ? " such file" : " such files") +
                                " in \"" + path().string() + "\")");
    }
}

std::string Folder::whereCardIsNow(const std::string& parked, const std::string& target) {
    const FileRead file = directory_.readFile(parked, vcard::kMaxCardBytes);
    if (file.outcome == FileRead::Outcome::Failed) {
        // It cannot be read (another user's file, say), so its card cannot be told: where its name holds no contact now
        // (renamed since, perhaps), it is set aside rather than put back beside wherever its card went.
        index_.ensureLoaded();
        return index_.items().contains(target) ? target : std::string();
    }
    if (file.outcome != FileRead::Outcome::Read) return target;
    const auto card = vcard::readCard(file.text);
    const auto* read = std::get_if<vcard::ReadCard>(&card);
    if (!read || read->document.uid.empty()) return target;
    index_.ensureLoaded();
    const std::string& uid = read->document.uid;
    if (const ItemIndex::Entry* at = index_.items().entry(target); at && at->uid == uid) return target;
    for (const auto& [fileName, entry] : index_.items().entries()) {
        if (entry.uid == uid) return fileName;
    }
    return target;
}

void Folder::collectPending(std::vector<const files::Temporary*>& out) const {
    for (const auto& [fileName, save] : pending_) out.push_back(&save.temporary);
}

void Folder::placePending() {
    // The batch is the placement's own from here: the message loop turns while files settle, and a save made meanwhile
    // is pending for the next flush, never met half placed.
    const std::string failure = placement_.place(std::exchange(pending_, {}));
    directoryUnsynced_ = true;
    directory_.sync();
    directoryUnsynced_ = false;
    if (!failure.empty()) fail(err::FileAccess, failure);
}

void Folder::discardPending() noexcept {
    std::vector<std::string> names;
    for (const auto& entry : pending_) names.push_back(entry.first);
    pending_.clear();  // each temporary is removed as it goes
    for (const std::string& fileName : names) {
        try {
            index_.reindexFromDisk(fileName);
        } catch (...) {
            index_.items().remove(fileName);
        }
    }
}

void Folder::twinsOfTheLastBatch(bool remove, std::vector<std::string>& removed, std::vector<std::string>& left) {
    using Added = std::pair<std::string, std::uint64_t>;
    if (!remove) {
        for (const Added& a : placement_.added()) left.push_back((path() / a.first).string());
        return;
    }
    readAnew();
    index_.ensureLoaded();
    const auto valuesOf = [&](const std::string& name) {
        StoredFiles::Read read = readStored(name, true);
        return read.outcome == StoredFiles::Read::Card ? std::optional(std::move(read.card->card.values)) : std::nullopt;
    };
    // This batch's adds, and each file found another's twin, pass over: one twin each.
    std::set<std::string> passedOver;
    for (const Added& a : placement_.added()) passedOver.insert(a.first);
    std::vector<Added> twins;
    for (const Added& a : placement_.added()) {
        const std::optional<vcard::PropertyValues> ours = valuesOf(a.first);
        const ItemIndex::Names* same =
            ours ? index_.items().holders(*ItemIndex::slotOf(Property::FullName), vb::foldCase((*ours)[indexOf(Property::FullName)])) : nullptr;
        for (const std::string* other : same ? *same : ItemIndex::Names()) {
            if (passedOver.contains(*other) || valuesOf(*other) != ours) continue;
            passedOver.insert(*other);
            twins.push_back(a);
            break;
        }
    }
    const files::CodeKey& key = book_->temporaryKey();
    lookUntilSettled(
        std::move(twins),
        [&](const Added& twin, bool lastLook) -> std::optional<Caught> {
            const files::Removal removal = files::removeProven(directory_.fd(), twin.first, vcard::kMaxCardBytes,
                                                               [&](std::string_view contents) { return key.code(contents) == twin.second; });
            if (removal.outcome == files::Removal::Outcome::MayBeWritten && !lastLook) {
                return Caught{removal.quietIn > 0 ? removal.quietIn : files::kFineTick, removal.quietIn == 0};
            }
            const bool gone = removal.outcome == files::Removal::Outcome::Removed || removal.outcome == files::Removal::Outcome::Gone;
            if (gone) index_.items().remove(twin.first);
            (gone ? removed : left).push_back((path() / twin.first).string());
            return std::nullopt;
        },
        [this] { files_.newTimeReference(); });
}

std::vector<SkippedFile> Folder::skippedFiles() {
    index_.ensureLoaded();
    std::vector<SkippedFile> own;
    for (const SkippedFile& f : book_->skippedFiles()) {
        if (f.path.parent_path() == path()) own.push_back(f);
    }
    return own;
}

}  // namespace contactstore
