#include "read_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "files/file_stamp.hpp"
#include "files/file_system_clock.hpp"
#include "files/open.hpp"
#include "files/system_calls.hpp"
#include "locked_file.hpp"
#include "reg_text.hpp"

namespace registry::detail {
namespace {

struct Kept {
    std::string file;                      // the path as the caller gave it; "" before any read
    std::optional<files::FileStamp> identity;  // of the file read; nullopt: there was no file
    bool settled = false;                  // the identity vouches for the content (see above)
    std::string text;                      // the bytes read
    std::shared_ptr<const Hive> hive;      // their parse
};

Kept& kept() {
    static Kept k;
    return k;
}

// The kept parse still answers for `file`: the path names a file of the kept identity, or, as
// when the parse was kept, no file.
bool stillAnswers(const Kept& k, const std::filesystem::path& file) {
    if (!k.settled || !k.hive || k.file != file.native()) return false;
    struct stat st {};
    if (files::sys().fstatat(AT_FDCWD, file.c_str(), &st, 0) != 0) return errno == ENOENT && !k.identity;
    return k.identity && *k.identity == files::FileStamp::of(st);
}

}  // namespace

std::shared_ptr<const Hive> readHive(const std::filesystem::path& file) {
    Kept& k = kept();
    if (stillAnswers(k, file)) return k.hive;

    // The file system's time before the read, in the registry's own folder: what the file's stamp
    // is judged by (the program's clock may run apart from it).
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const files::UniqueFd folderFd = files::openDirectory(folder.c_str());
    const std::optional<std::int64_t> readStart = folderFd ? files::fileSystemNow(folderFd.get()) : std::nullopt;
    const FileLock lock(file, FileLock::Mode::Shared);
    struct stat st {};
    const files::UniqueFd d = files::openRegular(file.c_str(), O_RDONLY, 0, &st);
    if (!d && errno == ENOENT) {
        const bool keepEmpty = k.hive && k.file == file.native() && !k.identity;
        k = Kept{file.native(), std::nullopt, true, {}, keepEmpty ? k.hive : std::make_shared<const Hive>()};
        return k.hive;
    }
    if (!d) raiseIo("Cannot open the registry file", file, errno);
    const files::FileStamp identity = files::FileStamp::of(st);
    std::string text = readAll(d.get(), file);
    if (!(k.hive && k.file == file.native() && k.identity && k.text == text)) {
        k.hive = std::make_shared<const Hive>(parseRegText(text, file.string()));
        k.text = std::move(text);
    }
    k.file = file.native();
    k.identity = identity;
    k.settled = readStart && identity.settledBy(*readStart);
    return k.hive;
}

namespace {
std::uint64_t writes = 0;
}

void noteWritten() {
    kept().settled = false;
    ++writes;
}

std::uint64_t writesNoted() noexcept { return writes; }

}  // namespace registry::detail
