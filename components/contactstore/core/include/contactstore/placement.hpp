#pragma once
// Putting one folder's saves in place once their batch is on disk, so that others' edits survive a save. A save is
// built on the file as its item read it; when that file has changed since, the save's assigned properties are set on
// the file as it is now (those values win; every other line stays) and that goes in place instead, by a swap with the
// file (files::exchange). What the swap displaced is removed only once proven the file the save was built on, with no
// process that may still write it (files::removeHolding); anything else goes back to the name at once
// (files::putBackParked), or, where a newer version has the name, is set aside and named; a swap back the system
// refuses leaves it under the temporary's name, named, for the next transfer's recovery. Where two entries cannot be
// swapped, the save is renamed over the file as files::renameOver guards it; a file moved away meanwhile gets the save
// where it went, if that is a contact of the folder (else, as for a file its file system keeps for a holder, it stays).
// A file deleted meanwhile is written anew; one renamed meanwhile gets the save under its new name (found by UID); a
// damaged file of the card's is set aside and the save takes its name; an entry of another kind (a link, folder, FIFO)
// is left as it is and named, and the save becomes a contact of its own under a new UID.
//
// A known card's file that a writer may still be at (StoredFiles) is still the card's: no second contact is made for
// it; its save is tried again a fine tick later, and fails, told, if the file is still so at the last look. While a
// file of the folder is undecided, no new item is added to it (each such save fails, told: that file may hold the
// card); every other save goes on.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contactstore/address_book.hpp"
#include "contactstore/folder_index.hpp"
#include "contactstore/properties.hpp"
#include "contactstore/stored_files.hpp"
#include "files/removal.hpp"
#include "files/replace.hpp"
#include "files/temporary.hpp"

namespace contactstore {

// The file a replacement was built on. Its stamp may say the file has changed since (the save is then built again on
// the file as it is); only its content code says the file is the same.
struct SaveBasis {
    files::FileStamp stamp;
    std::uint64_t code;  // the keyed code of its bytes (the book's temporary key), for the swap record
};

// A save not yet in place.
struct PendingSave {
    files::Temporary temporary;  // the save's contents (none once a third program's file was set aside in it)
    files::Placement placement;
    // Replace: the file the first save of this batch read; none makes the placement read the file again and apply the
    // save to it.
    std::optional<SaveBasis> basis;
    // What the saves of the batch assigned: to apply on the file as it is now.
    std::vector<std::pair<Property, std::string>> assigned;
    std::string uid;
    std::string contact;  // the contact's name, for the log
};

class Placement {
public:
    // The placement of the folder whose files are in `directory` (all four outlive it).
    Placement(const Directory& directory, StoredFiles& files, FolderIndex& index, AddressBook& book);

    // Puts every save of `batch` in place as above, the files caught mid-rewrite looked at again, together, once their
    // ticks have passed. Every save not stored is noted in the book by its contact's name and its file
    // (AddressBook::noteNotStored), and its index entry follows the disk again. Returns what to raise for them ("" when
    // every save was stored).
    std::string place(std::map<std::string, PendingSave> batch);
    // Whether a save at `fileName` is being put in place now (the message loop turns meanwhile).
    bool placing(const std::string& fileName) const { return placing_.contains(fileName); }
    // The new items the last place() put in place, by file name, with the code of what it wrote.
    const std::vector<std::pair<std::string, std::uint64_t>>& added() const { return added_; }

private:
    // A replacement built again on the file as it is now: the properties the save assigned, set on that file's card, as
    // `save`'s new temporary, durable. Nothing is written where the file already holds what the save would
    // (AlreadySaid) or holds no usable card (NoCard: `read`).
    struct Rebuilt {
        enum Outcome { Built, AlreadySaid, NoCard } outcome;
        SaveBasis basis;          // Built: the file it was built on
        StoredFiles::Read read;  // NoCard
    };

    // Puts one replacement in place. Returns what it caught of a file that reads as no usable card and may be
    // mid-rewrite, to be tried again (`lastLook` at the last). Raises err::FileAccess.
    std::optional<Caught> placeReplacement(const std::string& fileName, PendingSave& save, bool lastLook);
    Rebuilt rebuildOnCurrentFile(const std::string& fileName, PendingSave& save, bool lastLook);
    // After a swap that displaced another program's version, of any kind: it goes back to the name at once, and the
    // temporary is let go. Raises err::FileAccess, keeping that version under the temporary's name for the next
    // transfer, when the system refuses.
    void swapBack(const std::string& fileName, PendingSave& save);
    // The card `save` would write: its temporary's contents, else (they went with a swap back) the values it assigned.
    vcard::ReadCard cardOfSave(const PendingSave& save) const;
    // Writes `card` (of UID `uid`) as the new file `fileName`, durable, and puts it in place and in the index;
    // `beforePlacing` frees the name once the file is on disk. Raises err::FileAccess.
    void placeNewFile(const std::string& fileName, const vcard::ReadCard& card, const std::string& uid,
                      const std::function<void()>& beforePlacing = {});
    // The save as a contact of its own: `fileName` is no file any more (`problem`).
    void storeAsOwnContact(const std::string& fileName, PendingSave& save, const std::string& problem);
    // The save at `fileName`, a file of its card's no longer being written and no usable contact (`problem`): that file
    // is set aside and named, and the save takes its name.
    void replaceDamaged(const std::string& fileName, PendingSave& save, const std::string& problem);
    // A save whose file a process may still write (`kept`): it stays as it is, and the save is tried again a fine tick
    // later, or once a recent write is old enough (`kept.quietIn`), or, at the `lastLook`, fails, told.
    std::optional<Caught> heldOpen(const std::string& fileName, PendingSave& save, const files::Removal& kept, bool lastLook);
    [[noreturn]] void failKeptChanging(const std::string& fileName) const;
    // The index entry of a file this process just put in place from `written`.
    void notePlaced(const std::string& fileName, const files::FileStamp& written);
    std::string pathOf(const std::string& fileName) const { return (directory_.path() / fileName).string(); }

    const Directory& directory_;
    StoredFiles& files_;
    FolderIndex& index_;
    AddressBook& book_;
    std::set<std::string> placing_;  // the file names of the batch being placed
    std::vector<std::pair<std::string, std::uint64_t>> added_;
    std::string unsettled_;  // saves in place whose displaced file could not be looked at, told as a failure
    bool cannotExchange_ = false;    // its file system refused to swap two entries: asked once
};

}  // namespace contactstore
