/*
 * Wraps an open directory descriptor for the contact store, and resolves every lookup, read, write
 * and listing relative to it without following symbolic links. System failures become file-access
 * errors whose messages name the full path. A file-system time reference is fetched on first need,
 * cached, and passed to listings and reads, and fileSystemNow refreshes it. readFile reports
 * problems as a FileRead outcome rather than raising, and explains permission failures by owner,
 * mode and a chmod to run.
 */
#include "contactstore/directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "contactstore/errors.hpp"
#include "files/file_system_clock.hpp"
#include "files/home_folder.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/read_file.hpp"
#include "files/replace.hpp"
#include "files/system_calls.hpp"
#include "vb/ascii.hpp"

namespace contactstore {
namespace {

std::string sizeText(std::size_t bytes) {
    // Whole mebibytes print as MiB: 1048576 gives "1 MiB", while 1000 gives "1000 bytes".
    if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// `path` as a shell reads it back: in single quotes.
std::string shellQuoted(const std::string& path) {
    std::string quoted = "'";
    // Each quote becomes '\'' (close, escaped quote, reopen), so a'b gives 'a'\''b'.
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What to do about the contact `name` at `path` that this user may not read: whose it is, who may make it readable, and
// why it must be; "" when the file cannot be looked at either.
std::string notReadableBy(int dirFd, const std::string& name, const std::string& path) {
    struct stat st {};
    // The result is appended to an error message, so "" adds nothing when the file cannot even be
    // inspected.
    if (files::sys().fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
    const std::string mode = files::modeText(st.st_mode);
    const std::string runner = files::userName(::geteuid());
    const std::string rule = "; every contact in the address book must be readable and writable by the user who runs the "
                             "transfer (it stops at one it cannot read, which may hold any card, rather than give that card "
                             "a second contact): ";
    // Ownership is judged against the effective user ID, the one the permission checks use.
    if (st.st_uid == ::geteuid()) {
        return ". It is " + runner + "'s own, but its mode (" + mode + ") does not let " + runner + " read it" + rule +
               "chmod u+rw " + shellQuoted(path) + ", then run the transfer again";
    }
    const std::string owner = files::userName(st.st_uid);
    return ". It belongs to " + owner + " (mode " + mode + "), and this transfer runs as " + runner + rule + "have " +
           (st.st_uid == 0 ? owner : owner + " or root") + " let " + runner +
           " read and write it (in a folder the two share through its group: chmod g+rw " + shellQuoted(path) +
           "), or move it out of the address book, then run the transfer again";
}

}  // namespace

bool isItemFileName(std::string_view name) {
    // At least one character must come before ".vcf", so ".vcf" alone and hidden names are not
    // items. The extension matches in any letter case, as in "A.VCF".
    return name.size() > 4 && name.front() != '.' && vb::ascii::equalsIgnoringCase(name.substr(name.size() - 4), ".vcf");
}

Directory Directory::open(const std::filesystem::path& path) {
    files::UniqueFd fd = files::openDirectory(path.c_str());
    if (!fd) {
        // A missing path or a non-directory gets its own message, and any other errno is described
        // by failIo.
        if (errno == ENOENT || errno == ENOTDIR) {
            fail(err::FileAccess, "The contacts folder \"" + path.string() + "\" is not a directory");
        }
        failIo("Could not open the contacts folder", path.string(), errno);
    }
    return Directory(std::move(fd), path);
}

std::string Directory::pathOf(std::string_view name) const { return (path_ / std::string(name)).string(); }

std::pair<dev_t, ino_t> Directory::identity() const {
    struct stat st {};
    // Device and inode together identify the directory whatever path was used to reach it.
    if (files::sys().fstat(fd_.get(), &st) != 0) failIo("Could not inspect", path_.string(), errno);
    return {st.st_dev, st.st_ino};
}

bool Directory::isRemoved() const {
    struct stat st {};
    // A removed directory has a link count of zero, and a failed fstat counts as removed too.
    return files::sys().fstat(fd_.get(), &st) != 0 || st.st_nlink == 0;
}

std::optional<std::int64_t> Directory::fileSystemNow() const {
    // A failed fetch is cached as empty and still counts as asked, so timeReference does not retry
    // it.
    timeReference_ = files::fileSystemNow(fd_.get());
    timeAsked_ = true;
    return timeReference_;
}

std::optional<std::int64_t> Directory::timeReference() const {
    if (!timeAsked_) return fileSystemNow();
    return timeReference_;
}

files::Listing Directory::list() const {
    files::Listing listing;
    if (const int error = files::listDirectory(fd_.get(), listing, timeReference())) {
        failIo("Could not list", path_.string(), error);
    }
    return listing;
}

Directory Directory::openChild(std::string_view name) const {
    const std::string child(name);
    files::UniqueFd fd = files::openDirectory(fd_.get(), child.c_str(), false);
    if (!fd) {
        const int error = errno;
        struct stat st {};
        // errno is saved first because fstatat may overwrite it. Either ELOOP or a no-follow stat
        // showing a link means a symbolic link.
        if (error == ELOOP ||
            (files::sys().fstatat(fd_.get(), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))) {
            fail(err::FileAccess, "\"" + pathOf(name) + "\" is a symbolic link, which the contact store does not follow");
        }
        if (error == ENOTDIR) fail(err::FileAccess, "\"" + pathOf(name) + "\" is not a directory");
        failIo("Could not open the folder", pathOf(name), error);
    }
    return Directory(std::move(fd), path_ / child);
}

bool Directory::makeChild(std::string_view name) const {
    const std::string child(name);
    // 0700 keeps the folder private to its owner. An existing entry of any kind gives false rather
    // than an error.
    if (files::sys().mkdirat(fd_.get(), child.c_str(), 0700) == 0) return true;
    if (errno == EEXIST) return false;
    failIo("Could not create the folder", pathOf(name), errno);
}

files::Temporary Directory::writeTemporary(const files::CodeKey& key, std::string_view name, std::string_view contents,
                                           files::Placement placement) const {
    const std::string entry(name);
    // Contacts are personal data: a new file is readable by its owner only.
    const mode_t permissions =
        placement == files::Placement::Replace ? files::replacementMode(fd_.get(), entry.c_str()) : 0600;
    try {
        return files::writeTemporary(key, fd_.get(), path_, entry, contents, permissions);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

FileRead Directory::readFile(std::string_view name, std::size_t limit) const {
    const std::string file(name);
    files::FileContents read = files::readRegularFile(fd_.get(), file.c_str(), limit, timeReference());
    FileRead out;
    out.stamp = read.stamp;
    out.settled = read.settled;
    // Text is kept only from a successful read, but stamp and settled are copied in every case.
    if (read.error == 0) out.text = std::move(read.text);
    const auto unusable = [&](std::string problem) {
        out.outcome = FileRead::Outcome::Unusable;
        out.problem = std::move(problem);
        return std::move(out);
    };
    switch (read.error) {
        case 0:
            out.outcome = FileRead::Outcome::Read;
            return out;
        // A missing file returns with outcome and problem as FileRead defaults them.
        case ENOENT: return out;
        case ELOOP: return unusable("is a symbolic link, which the contact store does not follow");
        case files::kNotRegularFile: {
            struct stat st {};
            // A no-follow stat tells a folder from a FIFO, socket or device. If the stat fails,
            // the entry is described as not a regular file.
            const bool folder = files::sys().fstatat(fd_.get(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            return unusable(folder ? "is a folder, not a contact file" : "is not a regular file (a FIFO, socket or device)");
        }
        // EFBIG means the file is over `limit`: with a limit of 1048576, the message reads "over 1
        // MiB".
        case EFBIG: return unusable("is larger than any contact card (over " + sizeText(limit) + ")");
        default:
            out.outcome = FileRead::Outcome::Failed;
            out.problem = "Could not read the contact file \"" + pathOf(name) + "\": " + files::errorText(read.error);
            // Only permission failures get the ownership explanation appended.
            if (read.error == EACCES || read.error == EPERM) out.problem += notReadableBy(fd_.get(), file, pathOf(name));
            return out;
    }
}

std::optional<files::FileStamp> Directory::stampOf(std::string_view name) const {
    struct stat st {};
    // The stamp is that of the entry itself, never of a link's target.
    if (files::sys().fstatat(fd_.get(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return files::FileStamp::of(st);
    }
    // A missing entry gives nullopt, and any other failure raises.
    if (errno == ENOENT) return std::nullopt;
    failIo("Could not inspect", pathOf(name), errno);
}

void Directory::sync() const {
    try {
        files::syncDirectory(fd_.get(), path_);
    } catch (const files::IoError& e) {
        failIo(e);
    }
}

}  // namespace contactstore
