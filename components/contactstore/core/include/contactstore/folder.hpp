#pragma once
// A contacts folder: one directory of vCard files (a "vdir" address book), each saved item one
// file "<UID>.vcf"; sub-folders are sub-directories. Hidden entries (names beginning with '.')
// are neither items nor folders, so temporary files never show.
//
// Find is answered from an index of the searchable properties (User2, User3, FullName), built on
// the folder's first use by reading every item file once and kept up to date by every save of
// this process (item_index.hpp). An entry whose file still has the stamp it was made from
// (files::FileStamp, its one validator) is trusted; any other candidate is read again, so a file
// another program changed or spoiled since is re-indexed or passed over. A file the index knows
// that is gone sends the folder to the files added since (sync tools rename contacts): a search
// goes on over them, and a save or a load follows the card's UID to its new name. A listing that
// may have missed a name moved meanwhile is made again (files::Listing::settled).
//
// One directory is one Folder object while anything holds it, so every caller shares its index.
// Other programs write the book too, and a file the store cannot use is never passed over in
// silence:
// - one the system cannot read raises err::FileAccess, naming the file and the system's error;
// - one that is not a valid vCard, not a regular file, or larger than any card
//   (vcard::kMaxCardBytes, judged before it is read) is left untouched and listed once, with its
//   reason, in skippedFiles() (and its address book's).
// Reads are judged by the state after them (files::readRegularFile), stamps by the file system's
// own clock (files::fileSystemNow). A file that reads as no card and may have been caught in the
// middle of a rewrite in place is read again once its tick has passed. One emptied or cut short
// that may still be written (mayStillBeWritten) is given up to kRewriteWindow to be whole again
// and is never taken for old damage while it may. A known card's file met so is still the card's (no
// second contact is made for it; its save waits for the writer, and fails, told, if the file is
// still unwhole at the last look). One that a read of the folder meets so may be any card's: it is
// named, and no new item is added to the folder while it is so (each such save fails, told,
// naming the file); every other save goes on.
//
// Symbolic links inside a folder are never followed (directory.hpp).
//
// Durability is batched across the folder's address book (address_book.hpp): a save is seen at
// once by Find, item, count and itemFileNames, and put in place, whole, with its batch.
//
// Others' edits survive a save (folder_placement.cpp). A save is built on the file as its item
// read it; when that file has changed since, the save's assigned properties are set on the file
// as it is now (those values win; every other line stays) and that goes in place instead. It goes
// in place by swapping it with the file (files::exchange), and what it displaced is removed only
// once proven to be the file the save was built on and no process may still write it
// (files::removeProven); anything else goes back to the name at once (files::putBackParked), or,
// where a newer version has the name, is set aside and named. A swap back the system refuses
// leaves the other program's file under the temporary's name, named, for the next transfer's
// recovery (files/recovery.hpp). A file deleted meanwhile is written anew; one renamed meanwhile
// gets the save under its new name (found by UID); a damaged file of the card's is set aside and
// the save takes its name; an entry of another kind (a link, folder, FIFO) is left as it is and
// named, and the save becomes a contact of its own under a new UID. On a file system that cannot
// swap two entries, the save is renamed over the file after a last look at its content; the
// instant between that look and the rename remains, and the log says so once.
// A save whose bytes equal the file's as read writes nothing, so a re-run over unchanged data
// leaves every file (its inode and times) as it was.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contactstore/address_book.hpp"
#include "contactstore/contact_item.hpp"
#include "contactstore/directory.hpp"
#include "contactstore/item_index.hpp"
#include "contactstore/settling.hpp"
#include "files/file_stamp.hpp"
#include "files/recovery.hpp"
#include "files/replace.hpp"

namespace contactstore {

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
    // Puts this folder's pending saves in place, quietly (flushQuietly).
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

    // The first stored item matching `filter` (find_filter.hpp), text compared without regard to
    // letter case (vb::foldCase), or nothing. The item is read when first used (contact_item.hpp),
    // unless Find had to read it to know it matches. "First" is in file-name order, which for items
    // this store created is the order of their first save (UIDs are time-ordered). With `after` (a
    // file name), the first match whose file name comes after it: the next match of a search that
    // last found `after`. With `passOver`, the matches whose file names it holds are passed over
    // without a look (a caller's own saves). Raises err::FileAccess for a candidate file the system
    // cannot read, err::BadArgument for a filter that cannot be parsed or names a property that
    // cannot be searched.
    std::optional<ContactItem> find(std::string_view filter, std::string_view after = {},
                                    const std::unordered_set<std::string>* passOver = nullptr);

    // Writes the item: a new item gets a fresh UID and the file "<UID>.vcf"; a stored item
    // rewrites its own file, keeping every vCard line the store does not understand, unless its
    // card comes out byte for byte as the file it read (then nothing is written). Raises
    // err::FileAccess when the card cannot be written (the item and the folder are then unchanged),
    // or when this save filled the batch and the batch could not be made durable (its saves are not
    // stored: a new item is as if never saved). Raises err::BadArgument for an item of another
    // folder or one whose card would be larger than vcard::kMaxCardBytes.
    void save(ContactItem& item);

    // AddressBook::flush of this folder's address book: every save of the book, and the
    // sub-folders added, made durable and put in place. Raises err::FileAccess.
    void flush();
    // The same for release paths, which cannot raise: false when the flush failed (batch discarded).
    bool flushQuietly() noexcept;

    // Items stored in the folder (valid vCard files). Raises err::FileAccess as find does.
    std::size_t count();
    // File names of the stored items, in file-name order (from the index).
    std::vector<std::string> itemFileNames();
    // The stored item in that file, read afresh. Raises err::FileAccess when the folder holds
    // no usable item of that name (a file that is not one is then listed in skippedFiles()).
    ContactItem item(std::string_view fileName);
    // The files of this folder the store met and left untouched because it cannot use them,
    // each once, with the reason, in the order they were met.
    std::vector<SkippedFile> skippedFiles();

private:
    struct Private {};

public:
    Folder(Private, Directory directory, std::string name, std::shared_ptr<AddressBook> book);

private:
    friend class AddressBook;
    friend class ContactItem;
    // The file a replacement was built on. Its stamp may say the file has changed since (the save
    // is then built again on the file as it is); only its content code says the file is the same.
    struct SaveBasis {
        files::FileStamp stamp;
        std::uint64_t code;  // the keyed code of its bytes (temporaryKey), for the swap record
    };
    // What the saves of a batch assigned to one item: to apply on the file as it is now.
    using AssignedValues = std::vector<std::pair<Property, std::string>>;

    // A save not yet in place.
    struct PendingSave {
        files::Temporary temporary;  // the save's contents (none once a third program's file was set aside in it)
        files::Placement placement;
        // Replace: the file the first save of this batch read; none makes the placement read the
        // file again and apply the save to it.
        std::optional<SaveBasis> basis;
        AssignedValues assigned;
        std::string uid;
    };

    // The folder of `directory`: the one already open, else a new one in `book` (a new book
    // when null). `createdHere`: this process made the directory, empty, just now.
    static std::shared_ptr<Folder> adopt(Directory directory, std::string displayName,
                                         std::shared_ptr<AddressBook> book, bool createdHere = false);
    void ensureLoaded();
    // The names of the item files, from a settled listing (see above).
    std::vector<std::string> listItemFiles();

    // One read of a stored file (or of the pending save for it).
    struct StoredRead {
        enum Outcome {
            Card,
            Gone,
            Unusable,   // noted as skipped, unless it was known as a card
            Unsettled,  // no usable card, but caught mid-rewrite: read again later (`caught`)
        } outcome = Gone;
        // Unusable: how far the file may yet be a card, from least to most.
        enum class Damage {
            ForGood,       // no card, and nothing says a rewrite was met
            MayBeTorn,     // no card, but the read may have met a rewrite in place (its stamp cannot vouch for it)
            CutShort,      // emptied or cut short (vcard::InvalidCard::cutShort), no writer at it
            BeingWritten,  // emptied or cut short, and it may still be being written (mayStillBeWritten)
        } damage = Damage::ForGood;
        bool otherKind = false;  // Unusable: no regular file (a link, folder, FIFO or device)
        std::optional<StoredCard> card;
        Caught caught;        // Unsettled
        std::string problem;  // Unusable
    };
    struct ReadMode {
        bool lastLook = false;   // the file is taken as it is, even caught mid-rewrite
        bool knownCard = false;  // the index, or an item, read it as a card this run: an unusable file is the caller's to judge
        bool onDisk = false;     // the file itself, not the pending save for it
    };
    // Reads `fileName` once. A file caught mid-rewrite (unsettled, or emptied or cut short while
    // it may still be being written) is Unsettled unless `mode.lastLook`. An unusable file not
    // `mode.knownCard` is noted as skipped. Raises err::FileAccess when the system cannot read it.
    StoredRead readOnce(const std::string& fileName, ReadMode mode);
    // The card stored in `fileName`, or pending for it: Card, Gone or Unusable; read again while
    // caught mid-rewrite unless `knownCard` (read once: its caller takes such a file for the card's).
    // Raises err::FileAccess.
    StoredRead readStored(const std::string& fileName, bool knownCard);
    // Reads and indexes `fileNames`, with one wait for all caught mid-rewrite; true when one was
    // gone by its read. One still being written once given kRewriteWindow goes to undecided_.
    bool indexFiles(std::vector<std::string> fileNames);
    // Whether the file `stored`, read emptied or cut short and stamped `stamp`, may still be being
    // written: a process has it open for writing (files::writersOf), or it changed within
    // kComeBackWindow before this transfer first met it so, or since (by its file system's clock).
    // Where neither the kernel nor that clock can tell, only the kernel's word that nobody has it
    // open for writing says it is not.
    bool mayStillBeWritten(const std::string& stored, const files::FileStamp& stamp);
    // "it was emptied or cut short ... ago", of a file stamped `stamp`, by the file system's clock.
    std::string unwholeSince(const files::FileStamp& stamp) const;
    // Indexes the item files added to the directory since it was read: true when there were any.
    // Sets `missed` when one was gone again by its read.
    bool pickUpNewFiles(bool* missed = nullptr);
    // The file added meanwhile that now holds the card of UID `uid`, once `formerName` (gone).
    std::optional<std::string> renamedFile(const std::string& uid, const std::string& formerName);
    // An item of this folder made of what `read` found in `fileName`: its card, or, for a known
    // card's file that no longer reads as one, an item that knows only its file and UID (contact_item.hpp).
    ContactItem itemOf(const std::string& fileName, StoredRead&& read);
    // The stored item in `fileName` as the index cached it (ItemIndex::Entry::cached), unread.
    std::optional<ContactItem> itemFromCache(const std::string& fileName, const ItemIndex::Entry& entry);
    // ContactItem::load: reads the card of an item Find returned unread.
    void load(const ContactItem& item);
    void noteSkipped(const std::string& fileName, std::string reason);
    // Index entry of `fileName` as it stands on disk (after its pending save was let go).
    void reindexFromDisk(const std::string& fileName);
    // The key of the book's temporaries (AddressBook::temporaryKey), and the code of a file's bytes
    // under it, for a swap record; raise err::FileAccess when the key cannot be had.
    const files::CodeKey& temporaryKey();
    std::uint64_t contentCodeOf(std::string_view text);
    // Puts right what a killed save left in this folder (files::recoverStaleTemporaries), only under
    // the book's lock: another program's file a killed save parked goes back to where its card is now.
    void recoverStale();
    // Where the card of the parked file `parked` is now (recoverStale): the file holding its
    // UID, `target` first; `target` when none does; "" (it is set aside) when it cannot be read
    // and `target` holds no contact now.
    std::string whereCardIsNow(const std::string& parked, const std::string& target);

    // For AddressBook, which holds the book's lock while it calls these.
    void collectPending(std::vector<const files::Temporary*>& out) const;
    // Puts every pending save in place; raises err::FileAccess for the first that could not
    // be (the others are put in place all the same), after syncing the directory.
    void placePending();
    // Puts one replacement in place (see above). Returns what it caught of a file that reads as no
    // usable card and may be mid-rewrite, to be tried again (`lastLook` at the last). Raises err::FileAccess.
    std::optional<Caught> placeReplacement(const std::string& fileName, PendingSave& save, bool lastLook);
    // A replacement built again on the file as it is now: the properties the save assigned, set
    // on that file's card, as `save`'s new temporary, durable. Nothing is written where the file
    // already holds what the save would (AlreadySaid) or holds no usable card (NoCard: `read` says
    // what it found).
    struct Rebuilt {
        enum Outcome { Built, AlreadySaid, NoCard } outcome;
        SaveBasis basis;  // Built: the file it was built on
        StoredRead read;  // NoCard
    };
    Rebuilt rebuildOnCurrentFile(const std::string& fileName, PendingSave& save, bool lastLook);
    // After a swap that displaced another program's version, of any kind: it goes back to the name
    // at once (files::putBackParked; see above), and the temporary is let go. Raises err::FileAccess,
    // keeping that version under the temporary's name for the next transfer, when the system refuses.
    void swapBack(const std::string& fileName, PendingSave& save);
    // The card `save` would write: its temporary's contents, else (they went with a swap back) the
    // values it assigned.
    vcard::ReadCard cardOfSave(const PendingSave& save) const;
    // Writes `card` (of UID `uid`) as the new file `fileName`, durable, and puts it in place and in
    // the index; `beforePlacing` frees the name once the file is on disk. Raises err::FileAccess.
    void placeNewFile(const std::string& fileName, const vcard::ReadCard& card, const std::string& uid,
                      const std::function<void()>& beforePlacing = {});
    // The save as a contact of its own (see above): `fileName` is no file any more (`problem`).
    void storeAsOwnContact(const std::string& fileName, PendingSave& save, const std::string& problem);
    // The save at `fileName`, a file of its card's no longer being written and no usable contact
    // (`problem`): that file is set aside and named, and the save takes its name.
    void replaceDamaged(const std::string& fileName, PendingSave& save, const std::string& problem);
    // A save whose file a process may still write (`why`): it stays as it is, and the save is tried
    // again a fine tick later, or, at the `lastLook`, fails, told.
    std::optional<Caught> heldOpen(const std::string& fileName, PendingSave& save, const std::string& why, bool lastLook);
    [[noreturn]] void failKeptChanging(const std::string& fileName) const;
    // The index entry of a file this process just put in place from `written`.
    void notePlaced(const std::string& fileName, const files::FileStamp& written);
    // Lets every pending save go, unplaced.
    void discardPending() noexcept;
    bool hasPending() const { return !pending_.empty() || directoryUnsynced_; }

    const Directory directory_;
    const std::string name_;
    const std::shared_ptr<AddressBook> book_;

    std::map<std::string, PendingSave> pending_;  // item file name -> its save not yet in place
    std::set<std::string> placing_;               // the file names of the batch placePending is placing
    bool directoryUnsynced_ = false;  // sub-folders added since the last flush
    bool loaded_ = false;
    bool cannotExchange_ = false;  // its file system refused to swap two entries: asked once
    // Files still being written once given their time, whose cards cannot be told (see above).
    std::map<std::string, std::string> undecided_;  // file name -> why it is undecided
    // The file system's time at which this transfer first met each file emptied or cut short that
    // is not whole again since (mayStillBeWritten).
    std::map<std::string, std::int64_t> metUnwhole_;
    // This process made the directory, empty: its first listing misses no file moved meanwhile
    // (none was there to move) and need not wait to be settled.
    bool createdHere_ = false;
    ItemIndex index_;
};

}  // namespace contactstore
