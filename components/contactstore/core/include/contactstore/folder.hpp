#pragma once
// A contacts folder: one directory of vCard files (a "vdir" address book), each saved item
// one file "<UID>.vcf"; sub-folders are sub-directories. Hidden entries (names beginning
// with '.') are neither items nor folders, so temporary files never show.
//
// Find is answered from an index of the searchable properties (User2, User3, FullName),
// built on the folder's first use (find, save or count) by reading every item file once,
// and kept up to date by every save through this process. Files that other programs add
// while the folder is in use are not seen until the folder is opened afresh.
//
// One directory is one Folder object while anything holds it, so every caller shares its
// index. Files that are not valid vCards are skipped, listed in skippedFiles(), and never
// written; so are item files that are symbolic links or larger than any card
// (vcard::kMaxCardBytes), which are not even read.
//
// Symbolic links inside a folder are never followed: a sub-folder that is a link is not a
// folder of the store (looking it up or adding one of its name raises err::FileAccess), and
// item files are opened, written and renamed relative to the folder's own descriptor. The
// directory a folder is opened at by path may itself be reached through links.
//
// Durability is batched: a save is atomic (a temporary file renamed into place, so neither
// a reader nor a killed process sees a torn file) but is not synced to disk by itself. The
// files saved since the last sync, and the directory, are synced by sync(), and at the
// latest when the last reference to the folder goes.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contactstore/contact_item.hpp"
#include "contactstore/directory.hpp"

namespace contactstore {

struct SkippedFile {
    std::filesystem::path path;
    std::string reason;
};

class Folder : public std::enable_shared_from_this<Folder> {
public:
    // The default contacts folder (see contacts_location.hpp), created when missing, with
    // the display name "Contacts".
    static std::shared_ptr<Folder> openDefault();
    // An existing directory as a folder with the given display name; raises err::FileAccess
    // when it is not a directory.
    static std::shared_ptr<Folder> open(const std::filesystem::path& directory, std::string displayName);

    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Syncs what is pending (see syncQuietly).
    ~Folder();

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return directory_.path(); }

    // Names of the sub-folders, sorted.
    std::vector<std::string> folderNames() const;
    // The sub-folder of that name: an exact match first, else one whose name differs only in
    // letter case. Raises err::FolderNotFound when there is none, err::FileAccess when the
    // entry of that name is a symbolic link.
    std::shared_ptr<Folder> folder(std::string_view name) const;
    // Creates a sub-folder. Raises err::FolderExists when one of that name (letter case
    // ignored) exists, err::FileAccess when a symbolic link has that name, err::BadArgument
    // for a name that cannot be a directory name (empty, ".", "..", containing '/' or NUL,
    // beginning with '.', not UTF-8, over 255 bytes).
    std::shared_ptr<Folder> addFolder(std::string_view name);

    // A new, unsaved item of this folder; it is not in the folder until saved.
    ContactItem addItem();

    // The first stored item matching `filter` (see find_filter.hpp; User2, User3 or FullName),
    // text compared without regard to letter case (see foldCase in text.hpp), or nothing.
    // "First" is in file-name order, which for items this store created is the order of
    // their first save (UIDs are time-ordered). With `after` (a file name), the first match
    // whose file name comes after it: the next match of a search that last found `after`.
    // Raises err::BadArgument for a filter that cannot be parsed or names a property that
    // cannot be searched.
    std::optional<ContactItem> find(std::string_view filter, std::string_view after = {});

    // Writes the item: a new item gets a fresh UID and the file "<UID>.vcf"; a stored item
    // rewrites its own file, keeping every vCard line the store does not understand. The
    // file is replaced atomically, so it is never seen half-written, and Find sees it at
    // once; it becomes durable with the folder's next sync. Raises err::FileAccess when the
    // file cannot be written (the item and the folder are then unchanged), and
    // err::BadArgument for an item of another folder or one whose card would be larger than
    // vcard::kMaxCardBytes.
    void save(ContactItem& item);

    // Makes every save since the last sync, and the sub-folders added, durable (see
    // Directory::syncFiles). Raises err::FileAccess when the system cannot; what failed
    // stays pending for the next sync.
    void sync();
    // The same for release paths, which cannot raise: false when the sync failed.
    bool syncQuietly() noexcept;

    // Items stored in the folder (valid vCard files).
    std::size_t count();
    // File names of the stored items, in file-name order (from the index).
    std::vector<std::string> itemFileNames();
    // The stored item in that file, read afresh. Raises err::FileAccess when the folder holds
    // no valid item of that name (the file is then listed in skippedFiles() if it is not a
    // valid vCard).
    ContactItem item(std::string_view fileName);
    // Files skipped because they are not valid vCards (or could not be read), with the
    // reason, in the order they were met.
    std::vector<SkippedFile> skippedFiles();

private:
    struct Private {};

public:
    Folder(Private, Directory directory, std::string name);

private:
    using IndexKeys = std::vector<std::string>;  // folded values of the indexed properties

    static std::shared_ptr<Folder> adopt(Directory directory, std::string displayName);
    void ensureLoaded();
    void indexFile(const std::string& fileName, const vcard::PropertyValues& values);
    void unindexFile(const std::string& fileName);
    void unindex(std::map<std::string, IndexKeys>::iterator entry);
    std::optional<ContactItem> loadItem(const std::string& fileName);

    const Directory directory_;
    const std::string name_;

    mutable std::mutex mutex_;
    std::vector<std::string> unsynced_;  // files saved since the last sync (a name may repeat)
    bool directoryUnsynced_ = false;     // entries added or renamed since the last sync
    bool loaded_ = false;
    std::map<std::string, IndexKeys> entries_;  // file name -> its index keys
    // Per indexed property: folded value -> file names holding it, in file-name order.
    std::vector<std::unordered_map<std::string, std::set<std::string>>> byValue_;
    std::vector<SkippedFile> skipped_;
};

}  // namespace contactstore
