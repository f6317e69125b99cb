#include "contactstore/folder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <variant>

#include "contactstore/atomic_file.hpp"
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

std::vector<std::string> subdirectories(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!name.empty() && name.front() != '.' && it->is_directory(typeError)) names.push_back(name);
    }
    if (ec) failIo("Could not list the folders in", dir.string(), ec.value());
    std::sort(names.begin(), names.end());
    return names;
}

// One Folder object per directory while anything holds it, so that all share one index.
std::mutex registryMutex;
std::map<std::string, std::weak_ptr<Folder>> registry;

}  // namespace

Folder::Folder(Private, fs::path path, std::string name)
    : path_(std::move(path)), name_(std::move(name)), byValue_(indexedProperties().size()) {}

std::shared_ptr<Folder> Folder::openDefault() {
    const fs::path path = defaultContactsPath();
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) failIo("Could not create the contacts folder", path.string(), ec.value());
    return open(path, kDefaultFolderName);
}

std::shared_ptr<Folder> Folder::open(const fs::path& directory, std::string displayName) {
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) {
        fail(err::FileAccess, "The contacts folder \"" + directory.string() + "\" is not a directory");
    }
    fs::path key = fs::weakly_canonical(directory, ec);
    if (ec) key = fs::absolute(directory);
    std::lock_guard lock(registryMutex);
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    if (auto existing = registry[key.string()].lock()) return existing;
    auto folder = std::make_shared<Folder>(Private{}, key, std::move(displayName));
    registry[key.string()] = folder;
    return folder;
}

std::vector<std::string> Folder::folderNames() const { return subdirectories(path_); }

std::shared_ptr<Folder> Folder::folder(std::string_view name) const {
    const std::vector<std::string> names = subdirectories(path_);
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        const std::string folded = foldCase(name);
        it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return foldCase(n) == folded; });
    }
    if (it == names.end()) {
        fail(err::FolderNotFound, "The folder \"" + std::string(name) + "\" was not found in \"" + name_ + "\"");
    }
    return open(path_ / *it, *it);
}

std::shared_ptr<Folder> Folder::addFolder(std::string_view name) {
    const bool usable = !name.empty() && name.size() <= 255 && name.front() != '.' &&
                        name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
                        isValidUtf8(name);
    if (!usable) fail(err::BadArgument, "\"" + std::string(name) + "\" cannot be the name of a folder");
    const std::string folded = foldCase(name);
    for (const std::string& existing : subdirectories(path_)) {
        if (foldCase(existing) == folded) {
            fail(err::FolderExists, "A folder named \"" + existing + "\" already exists in \"" + name_ + "\"");
        }
    }
    const fs::path dir = path_ / std::string(name);
    if (::mkdir(dir.c_str(), 0700) != 0) {
        if (errno == EEXIST) {
            fail(err::FolderExists, "\"" + std::string(name) + "\" already exists in \"" + name_ + "\"");
        }
        failIo("Could not create the folder", dir.string(), errno);
    }
    return open(dir, std::string(name));
}

ContactItem Folder::addItem() {
    ContactItem item;
    item.folder_ = shared_from_this();
    return item;
}

void Folder::ensureLoaded() {
    if (loaded_) return;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (isItemFileName(name) && it->is_regular_file(typeError)) files.push_back(std::move(name));
    }
    if (ec) failIo("Could not list the items in", path_.string(), ec.value());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (std::optional<ContactItem> item = loadItem(file)) indexFile(file, item->values_);
    }
    loaded_ = true;
}

std::optional<ContactItem> Folder::loadItem(const std::string& fileName) {
    const fs::path filePath = path_ / fileName;
    std::string text;
    try {
        text = readWholeFile(filePath);
    } catch (const vb::Error& e) {
        skipped_.push_back({filePath, e.description()});
        return std::nullopt;
    }
    auto result = vcard::readCard(text);
    if (auto* invalid = std::get_if<vcard::InvalidCard>(&result)) {
        skipped_.push_back({filePath, invalid->reason});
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
    unindexFile(fileName);
    IndexKeys keys;
    const auto& indexed = indexedProperties();
    keys.reserve(indexed.size());
    for (std::size_t slot = 0; slot < indexed.size(); ++slot) {
        keys.push_back(foldCase(values[indexOf(indexed[slot])]));
        byValue_[slot][keys.back()].insert(fileName);
    }
    entries_.emplace(fileName, std::move(keys));
}

void Folder::unindexFile(const std::string& fileName) {
    const auto it = entries_.find(fileName);
    if (it == entries_.end()) return;
    for (std::size_t slot = 0; slot < it->second.size(); ++slot) {
        auto& byKey = byValue_[slot];
        const auto holders = byKey.find(it->second[slot]);
        if (holders == byKey.end()) continue;
        holders->second.erase(fileName);
        if (holders->second.empty()) byKey.erase(holders);
    }
    entries_.erase(it);
}

std::optional<ContactItem> Folder::find(std::string_view filter) {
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
    std::string after;
    bool first = true;
    for (;;) {
        const auto holders = byValue_[*slot].find(key);
        if (holders == byValue_[*slot].end()) return std::nullopt;
        const auto next = first ? holders->second.begin() : holders->second.upper_bound(after);
        if (next == holders->second.end()) return std::nullopt;
        const std::string fileName = *next;
        first = false;
        after = fileName;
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
    std::lock_guard lock(mutex_);
    ensureLoaded();
    if (item.isSaved()) {
        const std::string uid = item.uid().empty() ? fs::path(item.fileName_).stem().string() : item.uid();
        vcard::WrittenCard written = vcard::writeCard(item.document_, item.values_, uid);
        writeFileAtomically(path_ / item.fileName_, written.text, WriteMode::Replace);
        item.document_ = std::move(written.document);
        indexFile(item.fileName_, item.values_);
        return;
    }
    for (int attempt = 0; attempt < kMaxNewNameAttempts; ++attempt) {
        const std::string uid = newUid();
        const std::string fileName = uid + ".vcf";
        vcard::WrittenCard written = vcard::writeCard(item.document_, item.values_, uid);
        if (!writeFileAtomically(path_ / fileName, written.text, WriteMode::CreateNew)) continue;
        item.document_ = std::move(written.document);
        item.fileName_ = fileName;
        indexFile(fileName, item.values_);
        return;
    }
    fail(err::FileAccess, "Could not find a free file name for a new item in \"" + path_.string() + "\"");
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
