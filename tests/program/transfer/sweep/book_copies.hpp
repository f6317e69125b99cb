#pragma once
// The address book as staged, put back before each trial. A trial's run must meet the book as a
// re-run meets it: a folder and files written long before, whose stamps vouch for what is read
// and listed (files::FileStamp::settledBy); a book written the instant before would have every
// read taken for one that may have met a rewrite, and every listing of several calls for one
// that may have missed a name, and a fault that only settled files show would hide. A change
// time cannot be set, only aged, and a rename sets the renamed entry's: so copies are made some
// trials ahead, each in a folder of its own beside the book's, and that whole folder (the
// book's parent, which holds nothing else) is renamed into place, which leaves the stamps of the
// book's folder and of its files as they were. What a copy keeps of each file: its name, bytes,
// permissions and modification time (as a backup restored with its times would).

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

// Writes a new file `path` (never through a link, never over an entry) holding `text`, with the
// permissions of `mode` and the modification time `modified`: a file as a backup restores it.
// Throws std::runtime_error naming the file when it cannot.
void writeFileAsItWas(const std::filesystem::path& path, const std::string& text, mode_t mode,
                      const struct timespec& modified);

class BookCopies {
public:
    // The files of the folder `book` as they are now; copies are made in `store` (created),
    // `ahead` of the trial that takes them. `book`'s parent folder holds the book alone.
    BookCopies(std::filesystem::path book, std::filesystem::path store, std::size_t ahead = 6);

    // Replaces the folder `book` with a copy of the files as taken, the folder and each file
    // stamped long enough ago to be settled: when the copy is younger than its clock's tick,
    // this waits until it is not (a fine tick at most).
    void restore();

    // A shelf (a folder holding a folder of the book's name) beside the book's, its book folder
    // made and empty, for a caller to fill.
    std::filesystem::path newShelf();
    // The book as it is now, on a new shelf: what a kill leaves of it. Each entry's name; a
    // file's bytes, permissions and modification time; a link's target; a FIFO; a folder (empty,
    // as the other program makes them).
    std::filesystem::path snapshot();
    // Replaces the book with the one on `shelf` (from newShelf or snapshot), whole.
    void restoreFrom(const std::filesystem::path& shelf);
    // The book's folder on `shelf`.
    std::filesystem::path bookOn(const std::filesystem::path& shelf) const { return shelf / book_.filename(); }

private:
    struct File {
        std::string name;
        std::string text;
        mode_t mode;
        struct timespec modified;
    };

    // The file system's time now, as it stamps a file made beside the copies, through the system's
    // own calls: a file-system profile may stand in for one that makes no unnamed files
    // (files::fileSystemNow).
    std::int64_t fileSystemNow() const;
    // A shelf holding a copy of the book as staged.
    std::filesystem::path makeCopy();

    std::filesystem::path book_;
    std::filesystem::path store_;
    std::size_t ahead_;
    mode_t folderMode_ = 0700;
    std::vector<File> files_;
    std::deque<std::filesystem::path> ready_;
    int shelves_ = 0;
};

}  // namespace sweep
