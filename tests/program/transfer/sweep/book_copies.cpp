/*
 * Keeps aged copies of a staged address book and swaps them into place, so each trial meets files
 * whose stamps are already settled. The constructor reads the book's files once. restore keeps a
 * queue of shelves made ahead by makeCopy through newShelf and writeFileAsItWas. It takes the
 * first shelf whose stamps all have the fine tick, waits until they settle, and swaps it in with
 * restoreFrom. snapshot copies the live book onto a shelf instead, and one counter numbers every
 * shelf name.
 */
#include "book_copies.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/file_stamp.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

[[noreturn]] void copyFailed(const std::string& what, const fs::path& path) {
    // errno is read only here, so this must follow the failing call directly; fileSystemNow puts a
    // saved errno back before calling it.
    throw std::runtime_error("could not " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

void writeFileAsItWas(const fs::path& path, const std::string& text, mode_t mode, const struct timespec& modified) {
    // O_EXCL with O_NOFOLLOW makes creation fail when anything, a link included, already sits at
    // the path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd < 0) copyFailed("create", path);
    // fchmod sets the exact permissions, since the mode given to open is trimmed by the umask.
    bool ok = ::fchmod(fd, mode & 07777) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write returning zero or less ends the loop as a failure.
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // The modification time is set after the last write, which would otherwise restamp it;
    // UTIME_OMIT leaves the access time alone.
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    ok = ok && ::futimens(fd, times) == 0;
    ::close(fd);
    if (!ok) copyFailed("write", path);
}

BookCopies::BookCopies(fs::path book, fs::path store, std::size_t ahead)
    : book_(std::move(book)), store_(std::move(store)), ahead_(ahead) {
    fs::create_directories(store_);
    struct stat folder {};
    if (::stat(book_.c_str(), &folder) != 0) copyFailed("inspect", book_);
    folderMode_ = folder.st_mode & 07777;
    for (const auto& entry : fs::directory_iterator(book_)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) copyFailed("inspect", entry.path());
        // lstat does not follow links, so a symbolic link is refused here rather than copied as
        // its target.
        if (!S_ISREG(st.st_mode))
            throw std::runtime_error(entry.path().string() + " is not a file; a staged book holds files only");
        files_.push_back(
            {entry.path().filename().string(), testenv::fileText(entry.path()), st.st_mode & 07777, st.st_mtim});
    }
}

fs::path BookCopies::newShelf() {
    // Pre-increment makes the first shelf shelf-1, and restoreFrom draws its names from the same
    // counter, so no two names clash.
    const fs::path shelf = store_ / ("shelf-" + std::to_string(++shelves_));
    const fs::path folder = bookOn(shelf);
    if (::mkdir(shelf.c_str(), 0700) != 0) copyFailed("create", shelf);
    // chmod repeats the mode because mkdir's is trimmed by the umask.
    if (::mkdir(folder.c_str(), folderMode_) != 0 || ::chmod(folder.c_str(), folderMode_) != 0) copyFailed("create", folder);
    return shelf;
}

fs::path BookCopies::makeCopy() {
    const fs::path copy = newShelf();
    for (const File& f : files_) writeFileAsItWas(bookOn(copy) / f.name, f.text, f.mode, f.modified);
    return copy;
}

fs::path BookCopies::snapshot() {
    const fs::path shelf = newShelf();
    for (const auto& entry : fs::directory_iterator(book_)) {
        const fs::path to = bookOn(shelf) / entry.path().filename();
        struct stat st {};
        // An entry removed between listing and lstat is skipped, not treated as an error.
        if (::lstat(entry.path().c_str(), &st) != 0) continue;  // gone meanwhile
        bool made = true;
        switch (st.st_mode & S_IFMT) {
            case S_IFREG: writeFileAsItWas(to, testenv::fileText(entry.path()), st.st_mode & 07777, st.st_mtim); break;
            case S_IFLNK: made = ::symlink(fs::read_symlink(entry.path()).c_str(), to.c_str()) == 0; break;
            // Folders are made empty; their contents are not copied.
            case S_IFDIR: made = ::mkdir(to.c_str(), st.st_mode & 07777) == 0; break;
            case S_IFIFO: made = ::mkfifo(to.c_str(), st.st_mode & 07777) == 0; break;
            default: throw std::runtime_error("cannot copy " + entry.path().string() + ", of another kind");
        }
        if (!made) copyFailed("copy", entry.path());
    }
    return shelf;
}

void BookCopies::restoreFrom(const fs::path& shelf) {
    const fs::path current = book_.parent_path();
    const fs::path spent = store_ / ("spent-shelf-" + std::to_string(++shelves_));
    // The live shelf is moved aside before the new one takes its path, so the second rename never
    // meets an existing folder; between the two renames the book is absent.
    if (::rename(current.c_str(), spent.c_str()) != 0) copyFailed("move away", current);
    if (::rename(shelf.c_str(), current.c_str()) != 0) copyFailed("put in place", shelf);
    fs::remove_all(spent);
}

std::int64_t BookCopies::fileSystemNow() const {
    const fs::path probe = store_ / ".now";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) copyFailed("make", probe);
    struct stat st {};
    // errno is saved before close and unlink can overwrite it.
    const int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    ::close(fd);
    ::unlink(probe.c_str());
    errno = error;
    if (error != 0) copyFailed("ask the time of", probe);
    // A file just created has its change time stamped by the file system's own clock.
    return files::nanoseconds(st.st_ctim);
}

void BookCopies::restore() {
    fs::path copy;
    std::int64_t wait = 0;
    while (copy.empty()) {
        while (ready_.size() <= ahead_) ready_.push_back(makeCopy());
        copy = ready_.front();
        ready_.pop_front();
        // Settled once the latest change among its folder and files is a tick of their clock
        // behind, by the file system's own time. A change stamped on the very second reads as one
        // of a clock that stamps whole seconds, whose tick is two seconds: such a copy is passed
        // over rather than waited for.
        const fs::path folder = bookOn(copy);
        const std::int64_t now = fileSystemNow();
        std::vector<fs::path> entries{folder};
        for (const File& f : files_) entries.push_back(folder / f.name);
        for (const fs::path& entry : entries) {
            struct stat st {};
            if (::lstat(entry.c_str(), &st) != 0) copyFailed("inspect", entry);
            const files::FileStamp stamp = files::FileStamp::of(st);
            // A copy with a coarse tick is removed, and the loop takes the next one.
            if (stamp.tick() != files::kFineTick) {
                fs::remove_all(copy);
                copy.clear();
                break;
            }
            // wait keeps its maximum across every entry checked, discarded copies included.
            wait = std::max(wait, files::settleDelay(stamp, now));
        }
    }
    files::pause(wait);
    restoreFrom(copy);
}

}  // namespace sweep
