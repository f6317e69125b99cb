#include "contactstore/folder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <variant>

#include "contactstore/contacts_location.hpp"
#include "contactstore/errors.hpp"
#include "contactstore/find_filter.hpp"
#include "contactstore/uid.hpp"
#include "files/io_error.hpp"
#include "vb/strings.hpp"
#include "vb/utf8.hpp"

namespace fs = std::filesystem;

namespace contactstore {
namespace {

// The indexed properties in table order; their position is their slot in the index.
const std::vector<Property>& indexedProperties() {
    static const std::vector<Property> list = [] {
        std::vector<Property> out;
        for (const PropertyInfo& info : allProperties()) {
            if (info.indexed) out.push_back(info.id);
        }
        return out;
    }();
    return list;
}

std::optional<std::size_t> indexSlot(Property p) {
    const auto& list = indexedProperties();
    const auto it = std::find(list.begin(), list.end(), p);
    if (it == list.end()) return std::nullopt;
    return static_cast<std::size_t>(it - list.begin());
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

// Creates `path` and the parents it lacks, each 0700 (whatever the umask leaves of that): the
// folders the store makes hold contacts, which are private. Folders that exist stay as they are.
void makePrivateDirectories(const fs::path& path) {
    fs::path made;
    for (const fs::path& part : path) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            failIo("Could not create the contacts folder", made.string(), errno);
        }
    }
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
      book_(std::move(book)),
      byValue_(indexedProperties().size()) {}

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
    makePrivateDirectories(path);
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

std::shared_ptr<Folder> Folder::adopt(Directory directory, std::string displayName, std::shared_ptr<AddressBook> book) {
    const auto key = directory.identity();
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    std::erase_if(books, [](const auto& entry) { return entry.second.expired(); });
    // A folder whose directory was removed does not stand for a new one that got its inode.
    if (auto existing = registry[key].lock(); existing && !existing->directory_.isRemoved()) return existing;
    directory.removeStaleTemporaries();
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
    book->addFolder(folder);
    registry[key] = folder;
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
    return adopt(directory_.openChild(name), std::string(name), book_);
}

ContactItem Folder::addItem() {
    ContactItem item;
    item.folder_ = shared_from_this();
    return item;
}

void Folder::ensureLoaded() {
    if (loaded_) return;
    std::vector<std::string> files;
    for (DirectoryEntry& e : directory_.entries()) {
        // Links and other odd entries under an item's name are met, and skipped, by loadItem.
        if (isItemFileName(e.name) && e.kind != EntryKind::Directory) files.push_back(std::move(e.name));
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (std::optional<ContactItem> item = loadItem(file)) indexFile(file, item->values_);
    }
    loaded_ = true;
}

std::optional<vcard::ReadCard> Folder::readStored(const std::string& fileName) {
    const auto pending = pending_.find(fileName);
    const std::string& stored = pending == pending_.end() ? fileName : pending->second.temporary.name();
    FileText file = directory_.readFile(stored, vcard::kMaxCardBytes);
    if (!file.problem.empty()) {
        skipped_.push_back({path() / fileName, std::move(file.problem)});
        return std::nullopt;
    }
    auto result = vcard::readCard(file.text);
    if (auto* invalid = std::get_if<vcard::InvalidCard>(&result)) {
        skipped_.push_back({path() / fileName, invalid->reason});
        return std::nullopt;
    }
    return std::move(std::get<vcard::ReadCard>(result));
}

std::optional<ContactItem> Folder::loadItem(const std::string& fileName) {
    std::optional<vcard::ReadCard> card = readStored(fileName);
    if (!card) return std::nullopt;
    ContactItem item;
    item.values_ = std::move(card->values);
    item.document_ = std::move(card->document);
    item.fileName_ = fileName;
    item.folder_ = shared_from_this();
    return item;
}

void Folder::indexFile(const std::string& fileName, const vcard::PropertyValues& values) {
    const auto& indexed = indexedProperties();
    IndexKeys keys;
    keys.reserve(indexed.size());
    for (const Property p : indexed) keys.push_back(vb::foldCase(values[indexOf(p)]));
    // A name after every indexed one, as each new item's is (UIDs rise), is not indexed yet and
    // goes at the end of every set: the hints make each insertion cost one comparison.
    const bool afterAll = entries_.empty() || entries_.rbegin()->first < fileName;
    if (!afterAll) {
        const auto it = entries_.find(fileName);
        if (it != entries_.end()) {
            if (it->second == keys) return;  // a save that changed no indexed value
            unindex(it);
        }
    }
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
        std::set<std::string>& holders = byValue_[slot][keys[slot]];
        holders.emplace_hint(holders.end(), fileName);
    }
    entries_.emplace_hint(entries_.end(), fileName, std::move(keys));
}

void Folder::unindexFile(const std::string& fileName) {
    const auto it = entries_.find(fileName);
    if (it != entries_.end()) unindex(it);
}

void Folder::unindex(std::map<std::string, IndexKeys>::iterator entry) {
    for (std::size_t slot = 0; slot < entry->second.size(); ++slot) {
        auto& byKey = byValue_[slot];
        const auto holders = byKey.find(entry->second[slot]);
        if (holders == byKey.end()) continue;
        holders->second.erase(entry->first);
        if (holders->second.empty()) byKey.erase(holders);
    }
    entries_.erase(entry);
}

void Folder::reindexFromDisk(const std::string& fileName) {
    const std::size_t skipped = skipped_.size();
    std::optional<vcard::ReadCard> stored = readStored(fileName);
    skipped_.resize(skipped);  // a file that is not there was never skipped
    if (stored) {
        indexFile(fileName, stored->values);
    } else {
        unindexFile(fileName);
    }
}

std::optional<ContactItem> Folder::find(std::string_view filter, std::string_view after) {
    const FindFilter parsed = parseFindFilter(filter);
    const std::optional<std::size_t> slot = indexSlot(parsed.property);
    if (!slot) {
        fail(err::BadArgument, "Cannot search by " + std::string(propertyInfo(parsed.property).name) +
                                   "; searchable are User2, User3 and FullName");
    }
    const std::string key = vb::foldCase(parsed.value);
    ensureLoaded();
    // The index says which files to read; each candidate is read afresh and checked, so a file
    // changed or spoiled by another program since it was indexed is re-indexed or skipped.
    // File names are never empty, so an empty `after` comes before every one.
    std::string passed(after);
    for (;;) {
        const auto holders = byValue_[*slot].find(key);
        if (holders == byValue_[*slot].end()) return std::nullopt;
        const auto next = holders->second.upper_bound(passed);
        if (next == holders->second.end()) return std::nullopt;
        const std::string fileName = *next;
        passed = fileName;
        std::optional<ContactItem> item = loadItem(fileName);
        if (!item) {
            unindexFile(fileName);
            continue;
        }
        if (vb::foldCase(item->get(parsed.property)) == key) return item;
        indexFile(fileName, item->values_);
    }
}

void Folder::writePending(ContactItem& item, const std::string& fileName, const std::string& uid,
                          files::Placement placement) {
    vcard::WrittenCard written = vcard::writeCard(item.document_, item.values_, uid);
    // Refused rather than written: a larger file would be skipped as damaged when read.
    if (written.text.size() > vcard::kMaxCardBytes) {
        fail(err::BadArgument, "A contact item of \"" + name_ + "\" would take " + std::to_string(written.text.size()) +
                                   " bytes as a vCard, more than the " + std::to_string(vcard::kMaxCardBytes) +
                                   " a contact card may hold");
    }
    files::Temporary temporary = directory_.writeTemporary(fileName, written.text, placement);
    const auto held = pending_.find(fileName);
    if (held == pending_.end()) {
        pending_.emplace(fileName, PendingSave{std::move(temporary), placement});
    } else {
        held->second.temporary = std::move(temporary);  // the earlier one goes: it was never in place
    }
    item.document_ = std::move(written.document);
    item.fileName_ = fileName;
    indexFile(fileName, item.values_);
}

void Folder::save(ContactItem& item) {
    if (item.folder_.get() != this) {
        fail(err::BadArgument, "The contact item belongs to another folder than \"" + name_ + "\"");
    }
    const bool isNew = !item.isSaved();
    bool batchFull = false;
    {
        ensureLoaded();
        const std::size_t filesBefore = pending_.size();
        if (isNew) {
            // UIDs are unique and rise within the process; a name taken by another program all
            // the same is found when the item is put in place, which then fails rather than
            // replace that file.
            const std::string uid = newUid();
            writePending(item, uid + ".vcf", uid, files::Placement::CreateNew);
        } else {
            const std::string uid = item.uid().empty() ? fs::path(item.fileName_).stem().string() : item.uid();
            writePending(item, item.fileName_, uid, files::Placement::Replace);
        }
        batchFull = book_->notePending(pending_.size() - filesBefore);
    }
    if (!batchFull) return;
    try {
        book_->flush();
    } catch (...) {
        // This save went with its batch: a new item is as if never saved.
        if (isNew) {
            item.fileName_.clear();
            item.document_ = {};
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

void Folder::collectPending(std::vector<const files::Temporary*>& out) const {
    for (const auto& [fileName, save] : pending_) out.push_back(&save.temporary);
}

void Folder::placePending() {
    std::string firstFailure;
    for (auto& [fileName, save] : pending_) {
        try {
            if (!files::place(save.temporary, save.placement) && firstFailure.empty()) {
                firstFailure = "Could not store the new item \"" + (path() / fileName).string() +
                               "\": another file took its name meanwhile";
            }
        } catch (const files::IoError& e) {
            if (firstFailure.empty()) firstFailure = e.what();
        }
    }
    // Whatever was not placed goes now, and the index follows the disk again.
    std::vector<std::string> unplaced;
    for (const auto& [fileName, save] : pending_) {
        if (save.temporary) unplaced.push_back(fileName);
    }
    pending_.clear();
    for (const std::string& fileName : unplaced) reindexFromDisk(fileName);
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

std::size_t Folder::count() {
    ensureLoaded();
    return entries_.size();
}

std::vector<std::string> Folder::itemFileNames() {
    ensureLoaded();
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
}

ContactItem Folder::item(std::string_view fileName) {
    const std::string name(fileName);
    ensureLoaded();
    if (!entries_.contains(name)) {
        fail(err::FileAccess, "The folder \"" + name_ + "\" holds no item \"" + name + "\"");
    }
    std::optional<ContactItem> loaded = loadItem(name);
    if (!loaded) {
        unindexFile(name);
        fail(err::FileAccess, "The item \"" + name + "\" in \"" + name_ + "\" is no longer a valid vCard: " +
                                  skipped_.back().reason);
    }
    indexFile(name, loaded->values_);
    return std::move(*loaded);
}

std::vector<SkippedFile> Folder::skippedFiles() {
    ensureLoaded();
    return skipped_;
}

}  // namespace contactstore
