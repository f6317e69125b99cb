/*
 * Removes a named regular file only when three things hold: its contents, read under a read lease,
 * satisfy the caller's proof; no writer may still have it; and the name still refers to the same
 * file. Each failure comes back as an outcome with a reason rather than a throw. A remove
 * callback, when given, replaces the plain unlink.
 */
#include "files/removal.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/io.hpp"
#include "files/open.hpp"
#include "files/system_calls.hpp"
#include "files/writers.hpp"

namespace files {
namespace {

Removal ended(Removal::Outcome outcome, std::string reason = {}) { return {outcome, std::move(reason)}; }

}  // namespace

Removal removeProven(int dirFd, const std::string& name, std::size_t largestOwn,
                     const std::function<bool(std::string_view contents)>& proves, const std::function<int(const struct stat&)>& remove) noexcept {
    try {
        struct stat st {};
        // Read only, as a read lease may only be taken on such a descriptor; never blocking.
        const UniqueFd fd = openRegular(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, &st);
        if (!fd) {
            if (errno == ENOENT) return ended(Removal::Outcome::Gone);
            if (errno == ELOOP || errno == kNotRegularFile) return ended(Removal::Outcome::Unproven, "it is " + errorText(errno));
            return ended(Removal::Outcome::Failed, "it could not be read: " + errorText(errno));
        }
        // The lease is held from before the read, so an opener for writing that arrives later
        // shows at the breaking check just before removal.
        const ReadLease lease(fd.get());
        std::string text;
        text.reserve(static_cast<std::size_t>(st.st_size) + 1);
        // At most largestOwn bytes are read; anything larger cannot be the writer's, so it is
        // Unproven rather than Failed.
        if (const int error = readRest(fd.get(), text, largestOwn)) {
            if (error == EFBIG) return ended(Removal::Outcome::Unproven, "it is larger than any file its writer makes");
            return ended(Removal::Outcome::Failed, "it could not be read: " + errorText(error));
        }
        if (!proves(text)) return ended(Removal::Outcome::Unproven);
        // A possible writer leaves the file in place, reported as MayBeWritten with the verdict's
        // why and quietIn.
        if (const WriterVerdict writers = writingNow(dirFd, fd.get(), st.st_dev, lease); writers.mayBeWritten) {
            return {Removal::Outcome::MayBeWritten, writers.why, writers.quietIn};
        }
        // The name must still be the file proven: another entry may have taken it meanwhile.
        struct stat named {};
        if (sys().fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            return ended(error == ENOENT ? Removal::Outcome::Gone : Removal::Outcome::Failed, errorText(error));
        }
        // A different file now at the name is left alone.
        if (!sameFile(named, st)) return ended(Removal::Outcome::Unproven);
        if (lease.breaking()) return ended(Removal::Outcome::MayBeWritten, "another program is opening it for writing");
        // A callback decides how the proven file goes (renameOver's rename, for one), and any
        // errno it returns counts as failure.
        const int error = remove ? remove(st) : (sys().unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno);
        if (error != 0) return ended(Removal::Outcome::Failed, "it could not be removed: " + errorText(error));
        return ended(Removal::Outcome::Removed);
    } catch (...) {
        // Any exception, such as a failed string allocation, becomes Failed, which keeps the
        // function noexcept.
        return ended(Removal::Outcome::Failed, "out of memory");
    }
}

}  // namespace files
