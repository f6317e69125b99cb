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

// How long ago, in words, for the log: `nanoseconds` of the file system's clock.
std::string agoText(std::int64_t nanoseconds) {
    const std::int64_t seconds = nanoseconds / 1'000'000'000;
    if (seconds < 1) return "less than a second ago";
    if (seconds < 120) return std::to_string(seconds) + (seconds == 1 ? " second ago" : " seconds ago");
    if (seconds < 7200) return std::to_string(seconds / 60) + " minutes ago";
    return std::to_string(seconds / 3600) + " hours ago";
}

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

std::vector<std::string> subdirectories(const Directory& dir) {
    std::vector<std::string> names;
    for (const DirectoryEntry& e : dir.entries()) {
        if (e.name.front() != '.' && e.kind == EntryKind::Directory) names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The entry a sub-folder lookup or creation by `name` means: an exact match first, else one
// whose name differs only in letter case. Links take part, so that a link is reported rather
// than passed over for a directory of a similar name.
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

// One Folder object per directory while anything holds it, so that all share one index, and
// one AddressBook per top folder while any folder of it is held, so that its saves are one batch
// and its lock is taken once. Keyed by device and inode, so two paths to one directory meet.
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Folder>> registry;
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<AddressBook>> books;

}  // namespace

Folder::Folder(Private, Directory directory, std::string name, std::shared_ptr<AddressBook> book)
    : directory_(std::move(directory)),
      name_(std::move(name)),
      book_(std::move(book)) {}

Folder::~Folder() {
    if (!hasPending()) return;
    Folder* const self = this;
    try {
        book_->flushFolders({&self, 1});
    } catch (...) {
        // A release cannot raise: the batch was discarded, nothing unsynced is in place.
    }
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
    auto folder = std::make_shared<Folder>(Private{}, std::move(directory), std::move(displayName), book);
    folder->createdHere_ = createdHere;
    book->addFolder(folder);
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

void Folder::ensureLoaded() {
    if (loaded_) return;
    bool missed = indexFiles(listItemFiles());
    // A file the listing named and its read did not find was renamed or removed meanwhile: the
    // files added since are looked at, so that one renamed is indexed under its new name.
    for (int round = 0; missed && round < kSettleRounds; ++round) {
        missed = false;
        pickUpNewFiles(&missed);
    }
    loaded_ = true;
}

std::vector<std::string> Folder::listItemFiles() {
    files::Listing listing;
    lookUntilSettled(
        std::vector<int>{0},
        [&](int, bool lastLook) -> std::optional<Caught> {
            listing = directory_.list();
            if (listing.settled || lastLook || createdHere_) return std::nullopt;
            const std::optional<std::int64_t> now = directory_.timeReference();
            return Caught{now ? files::settleDelay(listing.stamp, *now) : listing.stamp.tick(), false};
        },
        [this] { directory_.fileSystemNow(); });
    std::vector<std::string> names;
    for (DirectoryEntry& e : listing.entries) {
        // Folders, links and other odd entries under an item's name are met, and named, by readOnce.
        if (isItemFileName(e.name)) names.push_back(std::move(e.name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Folder::indexFiles(std::vector<std::string> fileNames) {
    bool missed = false;
    lookUntilSettled(
        std::move(fileNames),
        [&](const std::string& file, bool lastLook) -> std::optional<Caught> {
            StoredRead read = readOnce(file, {.lastLook = lastLook});
            switch (read.outcome) {
                case StoredRead::Unsettled: return read.caught;
                case StoredRead::Gone: missed = true; break;
                case StoredRead::Unusable:
                    // Still being written once given its time: it may be any card's contact, so no
                    // card can be told to have none (placePending refuses new contacts here).
                    if (read.damage == StoredRead::Damage::BeingWritten) undecided_.emplace(file, read.problem);
                    break;
                case StoredRead::Card: index_.addCard(file, std::move(*read.card)); break;
            }
            return std::nullopt;
        },
        [this] { directory_.fileSystemNow(); });
    return missed;
}

bool Folder::mayStillBeWritten(const std::string& stored, const files::FileStamp& stamp) {
    const files::Writers writers = files::writersOf(directory_.fd(), stored.c_str(), stamp);
    if (writers == files::Writers::Some) return true;
    // Nobody has it open for writing now, or the kernel cannot tell: a recent change, by the file
    // system's own clock, may be a writer's that comes back to it.
    const std::optional<std::int64_t> now = directory_.fileSystemNow();
    if (!now) return writers == files::Writers::Unknown;
    const std::int64_t since = metUnwhole_.try_emplace(stored, *now).first->second;
    return stamp.changed > since - kComeBackWindow;
}

std::string Folder::unwholeSince(const files::FileStamp& stamp) const {
    const std::optional<std::int64_t> now = directory_.timeReference();
    return "it was emptied or cut short " + (now ? agoText(*now - stamp.changed) : std::string("at a time its file system cannot tell"));
}

bool Folder::pickUpNewFiles(bool* missed) {
    std::vector<std::string> added;
    for (std::string& name : listItemFiles()) {
        // A file judged still being written this transfer is not waited for again.
        if (!index_.contains(name) && !pending_.contains(name) && !undecided_.contains(name)) added.push_back(std::move(name));
    }
    if (added.empty()) return false;
    const bool goneAgain = indexFiles(std::move(added));
    if (missed) *missed = goneAgain;
    return true;
}

std::optional<std::string> Folder::renamedFile(const std::string& uid, const std::string& formerName) {
    if (uid.empty()) return std::nullopt;
    pickUpNewFiles();
    for (const auto& [fileName, entry] : index_.entries()) {
        if (entry.uid == uid && fileName != formerName && !pending_.contains(fileName) && !placing_.contains(fileName)) {
            return fileName;
        }
    }
    return std::nullopt;
}

void Folder::noteSkipped(const std::string& fileName, std::string reason) {
    book_->noteSkipped(path() / fileName, std::move(reason));
}

Folder::StoredRead Folder::readOnce(const std::string& fileName, ReadMode mode) {
    const auto pending = mode.onDisk ? pending_.end() : pending_.find(fileName);
    const bool ours = pending != pending_.end() && pending->second.temporary;
    const std::string& stored = ours ? pending->second.temporary.name() : fileName;
    FileRead file = directory_.readFile(stored, vcard::kMaxCardBytes);
    auto result = vcard::readCard(file.text);
    if (!std::holds_alternative<vcard::ReadCard>(result) && file.mayBeMidRewrite()) {
        // No usable card, perhaps only for the moment: when the file changed after the time last
        // asked, the time now may vouch for a second read (a file spoiled for good, long enough ago).
        const std::optional<std::int64_t> asked = directory_.timeReference();
        if (asked && file.stamp.changed >= *asked - file.stamp.tick() && directory_.fileSystemNow()) {
            file = directory_.readFile(stored, vcard::kMaxCardBytes);
            result = vcard::readCard(file.text);
        }
    }
    StoredRead out;
    const auto unusable = [&](std::string problem, bool cutShort) {
        // Emptied or cut short: perhaps a writer pausing between truncating and writing (folder.hpp).
        using Damage = StoredRead::Damage;
        out.damage = !cutShort                                 ? (file.mayBeMidRewrite() ? Damage::MayBeTorn : Damage::ForGood)
                     : mayStillBeWritten(stored, file.stamp) ? Damage::BeingWritten
                                                             : Damage::CutShort;
        const bool beingWritten = out.damage == Damage::BeingWritten;
        if (!mode.lastLook && (beingWritten || file.mayBeMidRewrite())) {
            out.outcome = StoredRead::Unsettled;
            const std::optional<std::int64_t> now = directory_.timeReference();
            out.caught = Caught{now ? files::settleDelay(file.stamp, *now) : file.stamp.tick(), beingWritten};
            return std::move(out);
        }
        out.outcome = StoredRead::Unusable;
        out.problem = beingWritten ? "is being written by another program (" + unwholeSince(file.stamp) + ", and it is not whole yet)"
                                   : std::move(problem);
        if (!mode.knownCard) {
            noteSkipped(fileName, beingWritten ? out.problem + "; no new contact is added to its folder in this transfer, as it "
                                                               "may hold any card's"
                                               : "not a usable contact: " + out.problem);
        }
        return std::move(out);
    };
    switch (file.outcome) {
        case FileRead::Outcome::Read: break;
        case FileRead::Outcome::Missing: return out;
        case FileRead::Outcome::Unusable:
            out.otherKind = file.stamp.inode == 0;  // a link, folder, FIFO or device; not one too large
            return unusable(std::move(file.problem), false);
        case FileRead::Outcome::Failed: fail(err::FileAccess, file.problem);
    }
    if (auto* invalid = std::get_if<vcard::InvalidCard>(&result)) return unusable(std::move(invalid->reason), invalid->cutShort);
    metUnwhole_.erase(stored);
    out.outcome = StoredRead::Card;
    out.card = StoredCard{std::move(static_cast<files::TextAsRead&>(file)), std::move(std::get<vcard::ReadCard>(result))};
    return out;
}

Folder::StoredRead Folder::readStored(const std::string& fileName, bool knownCard) {
    // A card known this run is never taken for gone for a read caught mid-rewrite, so nothing
    // waits for it here: its save reads it again when it is put in place.
    if (knownCard) return readOnce(fileName, {.lastLook = true, .knownCard = true});
    StoredRead result;
    lookUntilSettled(
        std::vector{fileName},
        [&](const std::string& file, bool lastLook) -> std::optional<Caught> {
            StoredRead read = readOnce(file, {.lastLook = lastLook});
            if (read.outcome == StoredRead::Unsettled) return read.caught;
            result = std::move(read);
            return std::nullopt;
        },
        [this] { directory_.fileSystemNow(); });
    return result;
}

ContactItem Folder::itemOf(const std::string& fileName, StoredRead&& read) {
    ContactItem item;
    item.fileName_ = fileName;
    item.folder_ = shared_from_this();
    if (read.outcome == StoredRead::Card) {
        StoredCard& stored = *read.card;
        item.values_ = std::move(stored.card.values);
        item.document_ = std::move(stored.card.document);
        item.base_ = std::move(static_cast<files::TextAsRead&>(stored));
    } else {
        // No card now, but this item's: it knows its UID alone (contact_item.hpp).
        if (const ItemIndex::Entry* entry = index_.entry(fileName)) item.document_.uid = entry->uid;
    }
    return item;
}

std::optional<ContactItem> Folder::itemFromCache(const std::string& fileName, const ItemIndex::Entry& entry) {
    StoredRead read{.outcome = StoredRead::Card, .card = ItemIndex::cachedCard(entry)};
    if (!read.card) return std::nullopt;
    return itemOf(fileName, std::move(read));
}

void Folder::load(const ContactItem& item) {
    std::string fileName = item.fileName_;
    StoredRead read = readStored(fileName, true);
    if (read.outcome == StoredRead::Gone) {
        // Renamed by another program since Find: its UID, from the index, finds it again.
        const ItemIndex::Entry* entry = index_.entry(fileName);
        const std::string uid = entry ? entry->uid : std::string();
        index_.remove(fileName);
        if (const std::optional<std::string> moved = renamedFile(uid, fileName)) {
            fileName = *moved;
            read = readStored(fileName, true);
        }
    }
    if (read.outcome == StoredRead::Gone) {
        fail(err::FileAccess, "The item \"" + item.fileName_ + "\" in \"" + name_ + "\" is gone");
    }
    ContactItem loaded = itemOf(fileName, std::move(read));
    item.fileName_ = loaded.fileName_;
    item.values_ = std::move(loaded.values_);
    item.document_ = std::move(loaded.document_);
    item.base_ = std::move(loaded.base_);
    item.loaded_ = true;
}

void Folder::reindexFromDisk(const std::string& fileName) {
    StoredRead read = readStored(fileName, false);
    if (read.outcome == StoredRead::Card) {
        index_.add(fileName, read.card->card.values, read.card->validator(), read.card->card.document.uid);
    } else {
        index_.remove(fileName);
    }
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
    ensureLoaded();
    // File names are never empty, so an empty `after` comes before every one.
    std::string passed(after);
    bool lookedForNewFiles = false;
    for (;;) {
        const ItemIndex::Names* holders = index_.holders(*slot, key);
        if (!holders) return std::nullopt;
        auto next = holders->upper_bound(passed);
        while (passOver && next != holders->end() && passOver->contains(**next)) ++next;
        if (next == holders->end()) return std::nullopt;
        const std::string fileName = **next;
        passed = fileName;
        // Vouched for by the index (folder.hpp), a pending save or a file with its entry's stamp is
        // returned without a read: made of the card the index cached of it, or unread.
        ItemIndex::Entry& entry = *index_.entry(fileName);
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
        StoredRead read = readStored(fileName, true);
        if (read.outcome == StoredRead::Gone) {
            index_.remove(fileName);
            // Perhaps renamed by another program: the search goes over the files added since,
            // from where it began, once.
            if (!lookedForNewFiles) {
                lookedForNewFiles = true;
                if (pickUpNewFiles()) passed = after;
            }
            continue;
        }
        if (read.outcome == StoredRead::Unusable && read.damage != StoredRead::Damage::ForGood) {
            // Caught mid-rewrite, or unwhole since read whole: still the card's contact (folder.hpp),
            // lest the card get a second one; its save waits for the writer (folder_placement.cpp).
            entry.stamp.reset();
            return itemOf(fileName, std::move(read));
        }
        if (read.outcome == StoredRead::Unusable) {
            // No contact any more (another program's text, a link, a FIFO ...): named, search goes on.
            noteSkipped(fileName, "not a usable contact: " + read.problem);
            index_.remove(fileName);
            continue;
        }
        index_.addCard(fileName, StoredCard(*read.card));
        ContactItem item = itemOf(fileName, std::move(read));
        if (vb::foldCase(item.get(parsed.property)) == key) return item;
    }
}

void Folder::save(ContactItem& item) {
    if (item.folder_.get() != this) {
        fail(err::BadArgument, "The contact item belongs to another folder than \"" + name_ + "\"");
    }
    ensureLoaded();
    item.load();
    const bool isNew = !item.isSaved();
    std::string fileName;
    std::string uid;
    if (isNew) {
        // UIDs are unique and rise within the process; a name taken by another program all the
        // same is found when the item is put in place, which then fails rather than replace
        // that file.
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
    files::Temporary temporary = directory_.writeTemporary(temporaryKey(), fileName, written.text, placement);
    if (held == pending_.end()) {
        PendingSave save{std::move(temporary), placement, std::nullopt, {}, uid};
        if (!isNew && item.base_ && item.base_->stamp.inode != 0) {
            save.basis = SaveBasis{item.base_->stamp, contentCodeOf(item.base_->text)};
        }
        noteAssigned(save.assigned, item);
        pending_.emplace(fileName, std::move(save));
    } else {
        held->second.temporary = std::move(temporary);  // the earlier one goes: it was never in place
        noteAssigned(held->second.assigned, item);
    }
    item.document_ = std::move(written.document);
    item.fileName_ = fileName;
    // What this item now holds is its own save; a later save of it compares with that, and is
    // applied to the file afresh once this one is in place.
    item.base_ = ContactItem::Base{std::move(written.text)};
    index_.add(fileName, item.values_, std::nullopt, uid);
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
    ensureLoaded();
    return index_.size();
}

std::vector<std::string> Folder::itemFileNames() {
    ensureLoaded();
    std::vector<std::string> names;
    names.reserve(index_.size());
    for (const auto& entry : index_.entries()) names.push_back(entry.first);
    return names;
}

ContactItem Folder::item(std::string_view fileName) {
    const std::string name(fileName);
    ensureLoaded();
    if (!index_.contains(name)) {
        fail(err::FileAccess, "The folder \"" + name_ + "\" holds no item \"" + name + "\"");
    }
    StoredRead read = readStored(name, false);
    if (read.outcome != StoredRead::Card) {
        index_.remove(name);
        fail(err::FileAccess, "The item \"" + name + "\" in \"" + name_ + "\" is gone or no longer a usable vCard");
    }
    ContactItem loaded = itemOf(name, std::move(read));
    index_.add(name, loaded.values_, loaded.base_->validator(), loaded.document_.uid);
    return loaded;
}

const files::CodeKey& Folder::temporaryKey() { return book_->temporaryKey(); }

std::uint64_t Folder::contentCodeOf(std::string_view text) { return temporaryKey().code(text); }

void Folder::recoverStale() {
    files::RecoveryRules rules;
    rules.wanted = isItemFileName;
    rules.belongsAt = [this](const std::string& parked, const std::string& target) { return whereCardIsNow(parked, target); };
    rules.largestOwn = vcard::kMaxCardBytes;
    if (book_->keyRecords_) rules.keys = book_->keyRecords_->keys();
    const files::Recovery recovered = files::recoverStaleTemporaries(directory_.fd(), directory_.list(), rules);
    for (const std::string& name : recovered.putBack) {
        if (loaded_) reindexFromDisk(name);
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
        // It cannot be read (another user's file, say), so its card cannot be told: where its name
        // holds no contact now (renamed since, perhaps), it is set aside rather than put back
        // beside wherever its card went.
        ensureLoaded();
        return index_.contains(target) ? target : std::string();
    }
    if (file.outcome != FileRead::Outcome::Read) return target;
    const auto card = vcard::readCard(file.text);
    const auto* read = std::get_if<vcard::ReadCard>(&card);
    if (!read || read->document.uid.empty()) return target;
    ensureLoaded();
    const std::string& uid = read->document.uid;
    if (const ItemIndex::Entry* at = index_.entry(target); at && at->uid == uid) return target;
    for (const auto& [fileName, entry] : index_.entries()) {
        if (entry.uid == uid) return fileName;
    }
    return target;
}

std::vector<SkippedFile> Folder::skippedFiles() {
    ensureLoaded();
    std::vector<SkippedFile> own;
    for (const SkippedFile& f : book_->skippedFiles()) {
        if (f.path.parent_path() == path()) own.push_back(f);
    }
    return own;
}

}  // namespace contactstore
