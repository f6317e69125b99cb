#include "book_copies.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/file_stamp.hpp"
#include "files/file_system_clock.hpp"
#include "files/open.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

[[noreturn]] void copyFailed(const std::string& what, const fs::path& path) {
    throw std::runtime_error("could not " + what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

BookCopies::BookCopies(fs::path book, fs::path store, std::size_t ahead)
    : book_(std::move(book)), store_(std::move(store)), ahead_(ahead) {
    fs::create_directories(store_);
    for (const auto& entry : fs::directory_iterator(book_)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) copyFailed("inspect", entry.path());
        if (!S_ISREG(st.st_mode))
            throw std::runtime_error(entry.path().string() + " is not a file; a staged book holds files only");
        files_.push_back(
            {entry.path().filename().string(), testenv::fileText(entry.path()), st.st_mode & 07777, st.st_mtim});
    }
}

fs::path BookCopies::makeCopy() {
    const fs::path copy = store_ / ("copy-" + std::to_string(++made_));
    if (::mkdir(copy.c_str(), 0700) != 0) copyFailed("create", copy);
    for (const File& f : files_) {
        const fs::path path = copy / f.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, f.mode);
        if (fd < 0) copyFailed("create", path);
        bool ok = ::fchmod(fd, f.mode) == 0;
        for (std::size_t done = 0; ok && done < f.text.size();) {
            const ssize_t n = ::write(fd, f.text.data() + done, f.text.size() - done);
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
        const struct timespec times[2] = {{0, UTIME_OMIT}, f.modified};
        ok = ok && ::futimens(fd, times) == 0;
        ::close(fd);
        if (!ok) copyFailed("write", path);
    }
    return copy;
}

void BookCopies::restore() {
    fs::path copy;
    std::int64_t wait = 0;
    while (copy.empty()) {
        while (ready_.size() <= ahead_) ready_.push_back(makeCopy());
        copy = ready_.front();
        ready_.pop_front();
        // Settled once the latest change among its files is a tick of their clock behind. A
        // change stamped on the very second reads as one of a clock that stamps whole seconds,
        // whose tick is two seconds: such a copy is passed over rather than waited for.
        const files::UniqueFd copyFd = files::openDirectory(copy.c_str());
        const std::optional<std::int64_t> fileSystemTime = copyFd ? files::fileSystemNow(copyFd.get()) : std::nullopt;
        if (!fileSystemTime) copyFailed("ask the time of", copy);
        const std::int64_t now = *fileSystemTime;
        for (const File& f : files_) {
            struct stat st {};
            if (::lstat((copy / f.name).c_str(), &st) != 0) copyFailed("inspect", copy / f.name);
            const files::FileStamp stamp = files::FileStamp::of(st);
            if (stamp.tick() != files::kFineTick) {
                fs::remove_all(copy);
                copy.clear();
                break;
            }
            wait = std::max(wait, files::settleDelay(stamp, now));
        }
    }
    files::pause(wait);
    if (fs::exists(book_)) {
        const fs::path spent = store_ / ("spent-" + std::to_string(made_));
        if (::rename(book_.c_str(), spent.c_str()) != 0) copyFailed("move away", book_);
        fs::remove_all(spent);
    }
    if (::rename(copy.c_str(), book_.c_str()) != 0) copyFailed("put in place", copy);
}

}  // namespace sweep
