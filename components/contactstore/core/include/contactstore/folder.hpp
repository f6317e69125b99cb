#pragma once
// A contacts folder: one directory of vCard files (a "vdir" address book), each saved item one file "<UID>.vcf";
// sub-folders are sub-directories. Hidden entries (names beginning with '.') are neither items nor folders, so
// temporary files never show. Symbolic links inside a folder are never followed (directory.hpp).
//
// Find is answered from the folder's index of the searchable properties (User2, User3, FullName), kept to what is on
// disk (folder_index.hpp) and up to date with every save of this process. An entry whose file still has the stamp it
// was made from (its one validator) is trusted; any other candidate is read again, so a file another program changed or
// spoiled since is re-indexed or passed over. A file the index knows that is gone sends the folder to the files added
// since (sync tools rename contacts): a search goes on over them, and a save or a load follows the card's UID to its
// new name.
//
// One directory is one Folder object while anything holds it, so every caller shares its index. A file the store cannot
// use is never passed over in silence: one the system cannot read raises err::FileAccess, naming the file and the
// system's error; one that is not a valid vCard, not a regular file, or larger than any card (vcard::kMaxCardBytes,
// judged before it is read) is left untouched and listed once, with its reason, in skippedFiles() (and its address
// book's). What a stored file holds now, and whether a writer may still be at it, is StoredFiles' to tell; a known
// card's file a writer may still be at stays the card's (no second contact is made for it).
//
// Durability is batched across the folder's address book (address_book.hpp): a save is seen at once by Find, item,
// count and itemFileNames, and put in place, whole, with its batch, so that others' edits survive it (placement.hpp). A
// save whose bytes equal the file's as read writes nothing, so a re-run over unchanged data leaves every file (its
// inode and times) as it was. others' edits survive it (placement.hpp). A save whose bytes equal the file's as read
// writes nothing, so a re-run over unchanged data leaves every file (its inode and times) as it was.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "contactstore/address_book.hpp"
#include "contactstore/contact_item.hpp"
#include "contactstore/directory.hpp"
#include "contactstore/folder_index.hpp"
#include "contactstore/placement.hpp"
#include "contactstore/stored_files.hpp"

namespace contactstore {

class Folder final : public std::enable_shared_from_this<Folder>, private BookFolder {
public:
    // The default contacts folder (contacts_location.hpp), created (0700, with the parents it lacks) when missing, with
    // the display name "Contacts": the top of the address book a transfer writes, whose transfer lock this takes
    // (AddressBook::lockForTransfer): raises err::InUse while another process holds it.
    static std::shared_ptr<Folder> openDefault();
    // An existing directory as a folder with the given display name, the top of its address book; raises
    // err::FileAccess when it is not a directory.
    static std::shared_ptr<Folder> open(const std::filesystem::path& directory, std::string displayName);

    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    // Puts this folder's pending saves in place, quietly (flushQuietly).
    ~Folder();

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return directory_.path(); }
    AddressBook& book() const { return *book_; }

    // Names of the sub-folders, sorted.
    std::vector<std::string> folderNames() const;
    // The sub-folder of that name: an exact match first, else one whose name differs only in letter case
    // (vb::foldCase). Raises err::FolderNotFound when there is none, and err::FileAccess, naming the folder and the
    // cause, when the entry of that name cannot be opened as a folder (a symbolic link, no permission, ...).
    std::shared_ptr<Folder> folder(std::string_view name) const;
    // Creates a sub-folder. Raises err::FolderExists when one of that name (letter case ignored) exists,
    // err::FileAccess when a symbolic link has that name, err::BadArgument for a name that cannot be a directory name
    // (empty, ".", "..", containing '/' or NUL, beginning with '.', not UTF-8, over 255 bytes).
    std::shared_ptr<Folder> addFolder(std::string_view name);

    // A new, unsaved item of this folder; it is not in the folder until saved.
    ContactItem addItem();

    // The first stored item matching `filter` (find_filter.hpp), text compared without regard to letter case
    // (vb::foldCase), or nothing. The item is read when first used (contact_item.hpp), unless Find had to read it to
    // know it matches. "First" is in file-name order, which for items this store created is the order of their first
    // save (UIDs are time-ordered). With `after` (a file name), the first match whose file name comes after it: the
    // next match of a search that last found `after`. With `passOver`, the matches whose file names it holds are passed
    // over without a look (a caller's own saves). Raises err::FileAccess for a candidate file the system cannot read,
    // err::BadArgument for a filter that cannot be parsed or names a property that cannot be searched.
    std::optional<ContactItem> find(std::string_view filter, std::string_view after = {},
                                    const std::unordered_set<std::string>* passOver = nullptr);

    // Writes the item: a new item gets a fresh UID and the file "<UID>.vcf"; a stored item rewrites its own file,
    // keeping every vCard line the store does not understand, unless its card comes out byte for byte as the file it
    // read (then nothing is written). Raises err::FileAccess when the card cannot be written (the item and the folder
    // are then unchanged), or when this save filled the batch and the batch could not be made durable (its saves are
    // not stored: a new item is as if never saved); err::BadArgument for an item of another folder or one whose card
    // would be larger than vcard::kMaxCardBytes.
    void save(ContactItem& item);

    // AddressBook::flush of this folder's address book: every save of the book, and the sub-folders added, made durable
    // and put in place. Raises err::FileAccess.
    void flush();
    // The same for release paths, which cannot raise: false when the flush failed (batch discarded).
    bool flushQuietly() noexcept;

    // Items stored in the folder (valid vCard files). Raises err::FileAccess as find does.
    std::size_t count();
    // File names of the stored items, in file-name order (from the index).
    std::vector<std::string> itemFileNames();
    // The stored item in that file, read afresh. Raises err::FileAccess when the folder holds no usable item of that
    // name (a file that is not one is then listed in skippedFiles()).
    ContactItem item(std::string_view fileName);
    // The files of this folder the store met and left untouched because it cannot use them, each once, with the reason,
    // in the order they were met.
    std::vector<SkippedFile> skippedFiles();

private:
    struct Private {};

public:
    Folder(Private, Directory directory, std::string name, std::shared_ptr<AddressBook> book, bool createdHere);

private:
    friend class ContactItem;

    // The folder of `directory`: the one already open, else a new one in `book` (a new book when null). `createdHere`:
    // this process made the directory, empty, just now.
    static std::shared_ptr<Folder> adopt(Directory directory, std::string displayName,
                                         std::shared_ptr<AddressBook> book, bool createdHere = false);
    // The card stored in `fileName`, or pending for it: Card, Gone or Unusable; read again while caught mid-rewrite
    // unless `knownCard` (read once: its caller takes such a file for the card's). Raises err::FileAccess.
    StoredFiles::Read readStored(const std::string& fileName, bool knownCard);
    // An item of this folder made of what `read` found in `fileName`: its card, or, for a known card's file that no
    // longer reads as one, an item that knows only its file and UID (contact_item.hpp).
    ContactItem itemOf(const std::string& fileName, StoredFiles::Read&& read);
    // The stored item in `fileName` as the index cached it (ItemIndex::Entry::cached), unread.
    std::optional<ContactItem> itemFromCache(const std::string& fileName, const ItemIndex::Entry& entry);
    // ContactItem::load: reads the card of an item Find returned unread.
    void load(const ContactItem& item);
    void noteSkipped(const std::string& fileName, std::string reason);
    // Where the card of the parked file `parked` is now (recoverStale): the file holding its UID, `target` first;
    // `target` when none does; "" (it is set aside) when it cannot be read and `target` holds no contact now.
    std::string whereCardIsNow(const std::string& parked, const std::string& target);

    // BookFolder, for the folder's address book, which holds its lock while it calls them.
    bool hasPending() const override { return !pending_.empty() || directoryUnsynced_; }
    void collectPending(std::vector<const files::Temporary*>& out) const override;
    void placePending() override;
    void discardPending() noexcept override;
    void recoverStale() override;
    void readAnew() override { index_.forget(); }
    void twinsOfTheLastBatch(bool remove, std::vector<std::string>& removed, std::vector<std::string>& left) override;

    const Directory directory_;
    const std::string name_;
    const std::shared_ptr<AddressBook> book_;
    StoredFiles files_;
    FolderIndex index_;
    Placement placement_;
    std::map<std::string, PendingSave> pending_;  // item file name -> its save not yet in place
    bool directoryUnsynced_ = false;              // sub-folders added since the last flush
};

}  // namespace contactstore
