#include "contactstore/folder.hpp"

#include <algorithm>
#include <variant>

#include "contactstore/contacts_location.hpp"
#include "contactstore/errors.hpp"
#include "contactstore/find_filter.hpp"
#include "contactstore/text.hpp"
#include "contactstore/uid.hpp"

namespace fs = std::filesystem;

namespace contactstore {
namespace {

constexpr int kMaxNewNameAttempts = 8;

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

bool isItemFileName(const std::string& name) {
    return name.size() > 4 && name.front() != '.' && equalsIgnoringAsciiCase(name.substr(name.size() - 4), ".vcf");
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
    const std::string folded = foldCase(name);
    for (const DirectoryEntry& e : candidates) {
        if (foldCase(e.name) == folded) return e;
    }
    return std::nullopt;
}

[[noreturn]] void failLinkedFolder(const Directory& dir, const std::string& name) {
    fail(err::FileAccess, "\"" + (dir.path() / name).string() +
                              "\" is a symbolic link, which the contact store does not use as a folder");
}

// One Folder object per directory while anything holds it, so that all share one index.
// Keyed by device and inode, so two paths to one directory meet in one object.
std::mutex registryMutex;
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Folder>> registry;

}  // namespace

Folder::Folder(Private, Directory directory, std::string name)
    : directory_(std::move(directory)), name_(std::move(name)), byValue_(indexedProperties().size()) {}

Folder::~Folder() { syncQuietly(); }

std::shared_ptr<Folder> Folder::openDefault() {
    const fs::path path = defaultContactsPath();
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) failIo("Could not create the contacts folder", path.string(), ec.value());
    return open(path, kDefaultFolderName);
}

std::shared_ptr<Folder> Folder::open(const fs::path& directory, std::string displayName) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(directory, ec);
    if (ec) path = fs::absolute(directory);
    return adopt(Directory::open(path), std::move(displayName));
}

std::shared_ptr<Folder> Folder::adopt(Directory directory, std::string displayName) {
    const auto key = directory.identity();
    std::lock_guard lock(registryMutex);
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    // A folder whose directory was removed does not stand for a new one that got its inode.
    if (auto existing = registry[key].lock(); existing && !existing->directory_.isRemoved()) return existing;
    auto folder = std::make_shared<Folder>(Private{}, std::move(directory), std::move(displayName));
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
    return adopt(directory_.openChild(entry->name), entry->name);
}

std::shared_ptr<Folder> Folder::addFolder(std::string_view name) {
    const bool usable = !name.empty() && name.size() <= 255 && name.front() != '.' &&
                        name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
                        isValidUtf8(name);
    if (!usable) fail(err::BadArgument, "\"" + std::string(name) + "\" cannot be the name of a folder");
    if (const std::optional<DirectoryEntry> existing = folderEntry(directory_, name)) {
        if (existing->kind == EntryKind::SymbolicLink) failLinkedFolder(directory_, existing->name);
        fail(err::FolderExists, "A folder named \"" + existing->name + "\" already exists in \"" + name_ + "\"");
    }
    if (!directory_.makeChild(name)) {
        fail(err::FolderExists, "\"" + std::string(name) + "\" already exists in \"" + name_ + "\"");
    }
    {
        std::lock_guard lock(mutex_);
        directoryUnsynced_ = true;
    }
    return adopt(directory_.openChild(name), std::string(name));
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

std::optional<ContactItem> Folder::loadItem(const std::string& fileName) {
    FileText file = directory_.readFile(fileName, vcard::kMaxCardBytes);
    if (!file.problem.empty()) {
        skipped_.push_back({path() / fileName, std::move(file.problem)});
        return std::nullopt;
    }
    auto result = vcard::readCard(file.text);
    if (auto* invalid = std::get_if<vcard::InvalidCard>(&result)) {
        skipped_.push_back({path() / fileName, invalid->reason});
        return std::nullopt;
    }
    auto& card = std::get<vcard::ReadCard>(result);
    ContactItem item;
    item.values_ = std::move(card.values);
    item.document_ = std::move(card.document);
    item.fileName_ = fileName;
    item.folder_ = shared_from_this();
    return item;
}

void Folder::indexFile(const std::string& fileName, const vcard::PropertyValues& values) {
    const auto& indexed = indexedProperties();
    IndexKeys keys;
    keys.reserve(indexed.size());
    for (const Property p : indexed) keys.push_back(foldCase(values[indexOf(p)]));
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

std::optional<ContactItem> Folder::find(std::string_view filter, std::string_view after) {
    const FindFilter parsed = parseFindFilter(filter);
    const std::optional<std::size_t> slot = indexSlot(parsed.property);
    if (!slot) {
        fail(err::BadArgument, "Cannot search by " + std::string(propertyInfo(parsed.property).name) +
                                   "; searchable are User2, User3 and FullName");
    }
    const std::string key = foldCase(parsed.value);
    std::lock_guard lock(mutex_);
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
        if (foldCase(item->get(parsed.property)) == key) return item;
        indexFile(fileName, item->values_);
    }
}

void Folder::save(ContactItem& item) {
    if (item.folder_.get() != this) {
        fail(err::BadArgument, "The contact item belongs to another folder than \"" + name_ + "\"");
    }
    // Refused rather than written: a larger file would be skipped as damaged when read.
    const auto requireCardSize = [&](const vcard::WrittenCard& written) {
        if (written.text.size() <= vcard::kMaxCardBytes) return;
        fail(err::BadArgument, "A contact item of \"" + name_ + "\" would take " + std::to_string(written.text.size()) +
                                   " bytes as a vCard, more than the " + std::to_string(vcard::kMaxCardBytes) +
                                   " a contact card may hold");
    };
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (item.isSaved()) {
        const std::string uid = item.uid().empty() ? fs::path(item.fileName_).stem().string() : item.uid();
        vcard::WrittenCard written = vcard::writeCard(item.document_, item.values_, uid);
        requireCardSize(written);
        directory_.writeFile(item.fileName_, written.text, WriteMode::Replace);
        unsynced_.push_back(item.fileName_);
        directoryUnsynced_ = true;
        item.document_ = std::move(written.document);
        indexFile(item.fileName_, item.values_);
        return;
    }
    for (int attempt = 0; attempt < kMaxNewNameAttempts; ++attempt) {
        const std::string uid = newUid();
        const std::string fileName = uid + ".vcf";
        vcard::WrittenCard written = vcard::writeCard(item.document_, item.values_, uid);
        requireCardSize(written);
        if (!directory_.writeFile(fileName, written.text, WriteMode::CreateNew)) continue;
        unsynced_.push_back(fileName);
        directoryUnsynced_ = true;
        item.document_ = std::move(written.document);
        item.fileName_ = fileName;
        indexFile(fileName, item.values_);
        return;
    }
    fail(err::FileAccess, "Could not find a free file name for a new item in \"" + path().string() + "\"");
}

void Folder::sync() {
    std::lock_guard lock(mutex_);
    if (unsynced_.empty() && !directoryUnsynced_) return;
    std::sort(unsynced_.begin(), unsynced_.end());
    unsynced_.erase(std::unique(unsynced_.begin(), unsynced_.end()), unsynced_.end());
    directory_.syncFiles(unsynced_);
    unsynced_.clear();
    directoryUnsynced_ = false;
}

bool Folder::syncQuietly() noexcept {
    try {
        sync();
        return true;
    } catch (...) {
        return false;
    }
}

std::size_t Folder::count() {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return entries_.size();
}

std::vector<std::string> Folder::itemFileNames() {
    std::lock_guard lock(mutex_);
    ensureLoaded();
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
}

ContactItem Folder::item(std::string_view fileName) {
    const std::string name(fileName);
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    ensureLoaded();
    return skipped_;
}

}  // namespace contactstore
