#include "private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "files/io.hpp"
#include "files/io_error.hpp"
#include "files/open.hpp"
#include "files/random.hpp"
#include "files/system_calls.hpp"
#include "rename_no_replace.hpp"
#include "unnamed_file.hpp"

namespace files {

bool privateToThisUser(const struct stat& st) noexcept { return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0; }

namespace {

NewPrivateFile write(int dirFd, const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                     std::string_view what, bool unnamed) {
    const std::filesystem::path path = folder / name;
    UniqueFd fd = unnamed ? openUnnamed(dirFd) : UniqueFd();
    if (unnamed && !fd) return write(dirFd, folder, name, bytes, what, false);
    std::string draft;  // the name it is written under, where it has no name of its own yet
    if (!fd) {
        draft = "." + name + "." + std::to_string(randomValue<std::uint32_t>());
        fd = openRegular(dirFd, draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (!fd) throw IoError(what, folder / draft, errno);
    }
    const auto removeDraft = [&] {
        if (!draft.empty()) sys().unlinkat(dirFd, draft.c_str(), 0);
    };
    const auto fail = [&](int error) {
        removeDraft();
        throw IoError(what, path, error);
    };
    struct stat st {};
    if (sys().fstat(fd.get(), &st) != 0) fail(errno);
    if (!privateToThisUser(st)) {
        fd.reset();
        removeDraft();
        return NewPrivateFile::NotPrivateHere;
    }
    int error = writeAll(fd.get(), bytes);
    if (error == 0 && sys().fsync(fd.get()) != 0) error = errno;
    if (error != 0) fail(error);
    if (draft.empty()) {
        error = linkUnder(fd.get(), dirFd, name);
        if (error != 0 && error != EEXIST && cannotLinkHere(error)) return write(dirFd, folder, name, bytes, what, false);
        if (error == 0) error = fd.close();
    } else {
        error = fd.close();  // some file systems (NFS) report a failed write only here
        if (error == 0) error = renameNoReplace(dirFd, draft.c_str(), name.c_str());
    }
    if (error == EEXIST) {
        removeDraft();
        return NewPrivateFile::Taken;
    }
    if (error != 0) fail(error);
    if (sys().fsync(dirFd) != 0) throw IoError("Could not flush the folder", folder, errno);
    return NewPrivateFile::Written;
}

}  // namespace

NewPrivateFile writeNewPrivateFile(int dirFd, const std::filesystem::path& folder, const std::string& name,
                                   std::string_view bytes, std::string_view what) {
    return write(dirFd, folder, name, bytes, what, true);
}

PrivateFileRead readPrivateFile(int dirFd, const char* name, std::size_t limit) {
    PrivateFileRead out;
    struct stat st {};
    const UniqueFd fd = openRegular(dirFd, name, O_RDONLY | O_NOFOLLOW, 0, &st);
    if (!fd) {
        if (errno != ENOENT) {
            out.outcome = PrivateFileRead::Outcome::Failed;
            out.error = errno;
        }
        return out;
    }
    if (!privateToThisUser(st)) {
        out.outcome = PrivateFileRead::Outcome::NotPrivate;
        return out;
    }
    out.text.reserve(limit + 1);
    if (const int error = readRest(fd.get(), out.text, limit)) {
        out.outcome = PrivateFileRead::Outcome::Failed;
        out.error = error;
        out.text.clear();
        return out;
    }
    out.outcome = PrivateFileRead::Outcome::Read;
    return out;
}

}  // namespace files
