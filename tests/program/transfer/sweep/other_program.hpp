#pragma once
// Another program writing the address book (a sync tool, a phone, an editor, a backup tool),
// acting through the system's own calls, never the files layer's seam: what it does is not a
// step of the run it interrupts. Each version it writes carries a line of its own
// ("NICKNAME:<token>"), so that where its edits went can be told from the files' contents
// afterwards; it remembers where each belongs (the name it last gave the version carrying it)
// and whether that version is still its newest of the contact.

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sweep {

// What the other program did to the book, as far as the book should keep it.
struct TheirRecord {
    struct Edit {
        std::string place;  // the file name it last gave the version carrying the edit (hidden for a planted one)
        bool newest;        // that version is its newest of the contact (a later one of its own did not drop it)
    };
    std::map<std::string, Edit> edits;  // by token
    // Contacts it moved: the new name -> the UID the file there held.
    std::map<std::string, std::string> moves;
    // The names of the copies it made: these contacts are its own, not the transfer's.
    std::vector<std::string> copies;
    // The hidden files it planted, under the names it gave them.
    std::vector<std::string> planted;
    // The notes (the NOTE line) of the contacts it removed, or replaced by an entry of another
    // kind: what the run stored of those cards may have gone with them.
    std::vector<std::string> removedNotes;
    // Entries of other kinds than a file it put in a contact's place (a symbolic link, a folder,
    // a FIFO), by the name it gave each: its kind (st_mode's type bits) and inode.
    struct OtherEntry {
        mode_t kind;
        ino_t inode;
    };
    std::map<std::string, OtherEntry> otherEntries;
};

class OtherProgram {
public:
    // `book`: the address book's folder; `tokenPrefix` makes its tokens unique; `earlier`: what
    // it did before (its edits are followed as it moves or removes their files).
    OtherProgram(std::filesystem::path book, std::string tokenPrefix, TheirRecord earlier = {});
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // An editor saving in place: the file is opened with O_TRUNC (empty from here on) and
    // written whole, with its edit, by completeRewrite().
    void beginRewriteInPlace(const std::string& file);
    // How a writer that never makes the file a whole contact until completeRewrite() goes on.
    enum class NeverWhole {
        AppendingSlowly,  // held open, emptied, and a byte more of it written at each keepAtIt()
        KeptTouched,      // cut short and closed; its times set to now at each keepAtIt()
        EmptiedAndLeft,   // emptied and closed; nothing more until completeRewrite()
    };
    void beginNeverWhole(const std::string& file, NeverWhole how);
    // An editor that keeps the file open for writing while its user edits: opened without
    // emptying it (never blocking: a lease held on it fails the open), and written, its edit
    // added, only by completeRewrite(), through that descriptor, wherever the file's name has
    // gone since. Its edit belongs at `file` from the start.
    void beginHeldOpen(const std::string& file);
    // What beginHeldOpen holds, held again in the folder as it is now (a kill left a copy of the
    // folder, in which the file it held is the hidden one that holds what it opened, or the one
    // at its name): a kill ends the killed program's descriptors, not the other program's.
    void holdAgain();
    // The inode of the file a rewrite under way opened; 0 when none is under way.
    ino_t rewritten() const;
    // A moment of a writer's that never makes the file whole (nothing for any other).
    void keepAtIt();
    // Writes what beginRewriteInPlace or beginNeverWhole held back, into the file it opened
    // (wherever that file's name has gone since), and closes it. Nothing when no rewrite is
    // under way.
    void completeRewrite();
    // A rewrite in place that keeps the file's size (its edit in place of a line as long) and
    // puts its modification time back, as `rsync --inplace -t` or a copy that keeps times onto
    // the file does: inode, size and modification time are as they were.
    void rewriteInPlaceKeepingSizeAndTime(const std::string& file);
    // A new version, written beside the file under a hidden name of its own and renamed over it;
    // returns its edit's token.
    std::string renameNewVersionOver(const std::string& file);
    // The file moved to a new name, as sync tools rename contacts after their server's names.
    void moveToNewName(const std::string& file);
    void remove(const std::string& file);
    // A copy of the contact under a new name, carrying its UID, with an edit of its own.
    void copyWithItsUid(const std::string& file);
    // The contact replaced by an entry of another kind (`kind`: S_IFLNK, S_IFDIR or S_IFIFO), as
    // a sync tool that links contacts to its own store does; the file goes.
    void replaceWithAnotherKind(const std::string& file, mode_t kind);
    // Two hidden files beside the contact, in the format of the names of the store's temporaries
    // (temporary_names.hpp), one without and one with a swap record, each holding a version of
    // the contact: a file of another user's, say, in a folder they share. With `replayed`, the
    // names are ones the store's own temporaries had (namesSeen), with their tags; else their
    // tags are forged. Nobody but their writer may remove them, nor move one but the one that
    // carries a swap record and a true tag: by its name, the store may take it for a version of
    // the contact's that a save displaced, which goes back to the contact (or is kept and named).
    void plantTemporariesOf(const std::string& file, bool replayed);
    // The names the store's temporaries had, each with its contact file, for plantTemporariesOf.
    void knowNamesSeen(std::vector<std::pair<std::string, std::string>> names) { namesSeen_ = std::move(names); }
    // Keeps the file's contents and modification time, as a backup does...
    void backUp(const std::string& file);
    // ...and puts them back, with an edit, under the file's name (written beside it and renamed
    // over it, its old modification time restored), as a restore from a backup does. Nothing
    // for a file it has no backup of.
    void restoreBackup(const std::string& file);

    // Renames `file` to `newName`.
    void rename(const std::string& file, const std::string& newName);

    const TheirRecord& record() const { return record_; }
    const std::filesystem::path& book() const { return book_; }
    // How many of its acts above it has done.
    int acts() const { return acts_; }
    // Takes `record` for its own: what another program did before it (the record's tokens and
    // its own must differ: another prefix).
    void continueFrom(TheirRecord record) { record_ = std::move(record); }

private:
    std::string nextToken();
    // `text` with the token's line added before its end.
    static std::string withEdit(std::string text, const std::string& token);
    std::filesystem::path at(const std::string& name) const { return book_ / name; }
    // Notes the version carrying `token`, with `text`, now at `file` in place of `replaced` (what
    // the name held just before). An edit of its own that `replaced` held and the new version
    // drops, it dropped itself: gone. One that `replaced` did not hold (another program moved
    // that version aside meanwhile) is its newest no longer, but still its own to keep.
    void noteNewVersion(const std::string& file, const std::string& replaced, const std::string& text,
                        const std::string& token);

    // The version of `file` carrying `token` planted under the hidden name `planted`; where it
    // belongs, and whether it is the newest there, as noted in the record.
    void plant(const std::string& file, const std::string& planted, const std::string& token, const std::string& place,
               bool newest);

    struct Rewrite {
        int fd;  // open for writing, or (KeptTouched, EmptiedAndLeft) for reading only
        std::string text;
        std::string opened;  // what the file held when it was opened (held open: what it holds until written)
        std::string file;
        std::optional<NeverWhole> neverWhole;
        std::size_t written = 0;
    };
    struct Backup {
        std::string text;
        struct timespec modified;
    };

    std::filesystem::path book_;
    std::string tokenPrefix_;
    int nextEdit_ = 0;
    std::optional<Rewrite> rewriting_;
    std::map<std::string, Backup> backups_;
    std::vector<std::pair<std::string, std::string>> namesSeen_;
    TheirRecord record_;
    int acts_ = 0;
};

// The line an edit's token is written as, with the line ends around it.
std::string editLine(const std::string& token);
// The tokens of the other program's edits in a file's text.
std::vector<std::string> editTokensIn(const std::string& text);
// The UID line's value in a vCard's text; "" when there is none.
std::string uidIn(const std::string& text);
// The NOTE line's value in a vCard's text; "" when there is none.
std::string notesIn(const std::string& text);

}  // namespace sweep
