#pragma once
// The address book as staged, put back before each trial. A trial's run must meet the book as a
// re-run meets it: files written long before, whose stamps vouch for what is read
// (files::FileStamp::settledBy); a book written the instant before would have every read taken
// for one that may have met a rewrite, and a fault that only settled files show would hide.
// A file's change time cannot be set, only aged, so copies are made some trials ahead in a
// folder beside the book and moved into place whole: renaming a folder leaves its files' stamps
// as they are. What a copy keeps of each file: its name, bytes, permissions and modification
// time (which the store's swap records and recovery read).

#include <sys/stat.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

class BookCopies {
public:
    // The files of the folder `book` as they are now; copies are made in `store` (created),
    // `ahead` of the trial that takes them.
    BookCopies(std::filesystem::path book, std::filesystem::path store, std::size_t ahead = 6);

    // Replaces the folder `book` with a copy of the files as taken, each stamped long enough ago
    // to be settled: when the copy is younger than its clock's tick, this waits until it is not
    // (a fine tick at most).
    void restore();

private:
    struct File {
        std::string name;
        std::string text;
        mode_t mode;
        struct timespec modified;
    };

    std::filesystem::path makeCopy();

    std::filesystem::path book_;
    std::filesystem::path store_;
    std::size_t ahead_;
    std::vector<File> files_;
    std::deque<std::filesystem::path> ready_;
    int made_ = 0;
};

}  // namespace sweep
