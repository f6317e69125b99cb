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
// (vcard::kMaxCardBytes), which are not even read. Opening a folder removes the temporaries
// that killed saves left in it, never one that a running save still holds.
//
// Symbolic links inside a folder are never followed: a sub-folder that is a link is not a
// folder of the store (looking it up or adding one of its name raises err::FileAccess), and
// item files are opened, written and renamed relative to the folder's own descriptor. The
// directory a folder is opened at by path may itself be reached through links.
//
// Durability is batched across the folder's address book (address_book.hpp): a save is written
// as a temporary, seen at once by Find, item, count and itemFileNames, and put in place with
// its batch once the batch is on disk, so neither a reader, nor a killed process, nor a crash
// of the machine finds a torn or empty item. flush() puts every save of the address book in
// place; the last reference to a folder going puts its own saves in place.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contactstore/address_book.hpp"
#include "contactstore/contact_item.hpp"
#include "contactstore/directory.hpp"
#include "files/replace.hpp"

namespace contactstore {

struct SkippedFile {
    std::filesystem::path path;
    std::string reason;
};

class Folder : public std::enable_shared_from_this<Folder> {
public:
    // The default contacts folder (see contacts_location.hpp), created (0700, with the parents
    // it lacks) when missing, with the display name "Contacts". It is the top of the address
    // book a transfer writes, and this takes the transfer lock of that book (see
    // AddressBook::lockForTransfer): raises err::InUse while another process holds it.
    static std::shared_ptr<Folder> openDefault();
    // An existing directory as a folder with the given display name, the top of its address
    // book; raises err::FileAccess when it is not a directory.
    static std::shared_ptr<Folder> open(const std::filesystem::path& directory, std::string displayName);

    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Puts this folder's pending saves in place, quietly: a batch that cannot be made durable
    // is discarded, never put in place.
    ~Folder();

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return directory_.path(); }
    AddressBook& book() const { return *book_; }

    // Names of the sub-folders, sorted.
    std::vector<std::string> folderNames() const;
    // The sub-folder of that name: an exact match first, else one whose name differs only in
    // letter case (vb::foldCase). Raises err::FolderNotFound when there is none, and
    // err::FileAccess, naming the folder and the cause, when the entry of that name cannot be
    // opened as a folder (a symbolic link, no permission, ...).
    std::shared_ptr<Folder> folder(std::string_view name) const;
    // Creates a sub-folder. Raises err::FolderExists when one of that name (letter case
    // ignored) exists, err::FileAccess when a symbolic link has that name, err::BadArgument
    // for a name that cannot be a directory name (empty, ".", "..", containing '/' or NUL,
    // beginning with '.', not UTF-8, over 255 bytes).
    std::shared_ptr<Folder> addFolder(std::string_view name);

    // A new, unsaved item of this folder; it is not in the folder until saved.
    ContactItem addItem();

    // The first stored item matching `filter` (see find_filter.hpp; User2, User3 or FullName),
    // text compared without regard to letter case (vb::foldCase, the folding of the whole
    // system), or nothing.
    // "First" is in file-name order, which for items this store created is the order of
    // their first save (UIDs are time-ordered). With `after` (a file name), the first match
    // whose file name comes after it: the next match of a search that last found `after`.
    // Raises err::BadArgument for a filter that cannot be parsed or names a property that
    // cannot be searched.
    std::optional<ContactItem> find(std::string_view filter, std::string_view after = {});

    // Writes the item: a new item gets a fresh UID and the file "<UID>.vcf"; a stored item
    // rewrites its own file, keeping every vCard line the store does not understand. Find sees
    // it at once; it is put in place, whole, with its batch (see above). Raises err::FileAccess
    // when the card cannot be written (the item and the folder are then unchanged), or when
    // this save filled the batch and the batch could not be made durable (the saves of that
    // batch are then not stored, and a new item is as if never saved). Raises
    // err::BadArgument for an item of another folder or one whose card would be larger than
    // vcard::kMaxCardBytes.
    void save(ContactItem& item);

    // AddressBook::flush of this folder's address book: every save of the book, and the
    // sub-folders added, made durable and put in place. Raises err::FileAccess.
    void flush();
    // The same for release paths, which cannot raise: false when the flush failed (the
    // batch is then discarded).
    bool flushQuietly() noexcept;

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
    Folder(Private, Directory directory, std::string name, std::shared_ptr<AddressBook> book);

private:
    friend class AddressBook;
    using IndexKeys = std::vector<std::string>;  // folded values of the indexed properties

    // A save not yet in place: its temporary, and how it goes in place.
    struct PendingSave {
        files::Temporary temporary;
        files::Placement placement;
    };

    // The folder of `directory`: the one already open, else a new one in `book` (a new book
    // when null), whose directory is cleared of stale temporaries.
    static std::shared_ptr<Folder> adopt(Directory directory, std::string displayName,
                                         std::shared_ptr<AddressBook> book);
    void ensureLoaded();
    void indexFile(const std::string& fileName, const vcard::PropertyValues& values);
    void unindexFile(const std::string& fileName);
    void unindex(std::map<std::string, IndexKeys>::iterator entry);
    // The card stored in `fileName`, or pending for it; nothing (the file then listed in
    // skipped_) when it cannot be read.
    std::optional<vcard::ReadCard> readStored(const std::string& fileName);
    // The same as an item of this folder.
    std::optional<ContactItem> loadItem(const std::string& fileName);
    // Index entry of `fileName` as it stands on disk (after its pending save was let go).
    void reindexFromDisk(const std::string& fileName);
    // The card of `item`, made pending under `fileName`, and the item and index updated.
    void writePending(ContactItem& item, const std::string& fileName, const std::string& uid,
                      files::Placement placement);

    // For AddressBook, which holds the book's lock while it calls these.
    void collectPending(std::vector<const files::Temporary*>& out) const;
    // Puts every pending save in place; raises err::FileAccess for the first that could not
    // be (the others are put in place all the same), after syncing the directory.
    void placePending();
    // Lets every pending save go, unplaced.
    void discardPending() noexcept;
    bool hasPending() const { return !pending_.empty() || directoryUnsynced_; }

    const Directory directory_;
    const std::string name_;
    const std::shared_ptr<AddressBook> book_;

    std::map<std::string, PendingSave> pending_;  // item file name -> its save not yet in place
    bool directoryUnsynced_ = false;  // sub-folders added since the last flush
    bool loaded_ = false;
    std::map<std::string, IndexKeys> entries_;  // file name -> its index keys
    // Per indexed property: folded value -> file names holding it, in file-name order.
    std::vector<std::unordered_map<std::string, std::set<std::string>>> byValue_;
    std::vector<SkippedFile> skipped_;
};

}  // namespace contactstore
