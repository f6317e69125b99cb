#include "call_sites.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace sweep {
namespace {

// The path the descriptor `fd` of this process is open on, as the system names it.
std::optional<fs::path> pathOfDescriptor(int fd) {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    // A file removed while open is named with this mark after its last path.
    static constexpr std::string_view kDeleted = " (deleted)";
    std::string text = path.string();
    if (text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
    return fs::path(text);
}

std::optional<fs::path> joined(int dirFd, const char* name) {
    const fs::path entry(name);
    if (entry.is_absolute()) {
        // Named as its caller was given it, perhaps through links.
        std::error_code ec;
        fs::path resolved = fs::weakly_canonical(entry, ec);
        return ec ? entry : resolved;
    }
    if (dirFd == AT_FDCWD) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (ec) return std::nullopt;
        return here / entry;
    }
    const std::optional<fs::path> dir = pathOfDescriptor(dirFd);
    if (!dir) return std::nullopt;
    return *dir / entry;
}

bool isInside(const fs::path& path, const fs::path& folder) {
    const std::string p = path.lexically_normal().string();
    const std::string f = folder.lexically_normal().string();
    return p == f || (p.starts_with(f) && (f.ends_with('/') || p[f.size()] == '/'));
}

bool isItemFileName(std::string_view name) {
    if (name.size() <= 4 || name.front() == '.') return false;
    std::string ext(name.substr(name.size() - 4));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".vcf";
}

}  // namespace

std::optional<fs::path> placeOf(const testenv::SystemCall& call) {
    if (call.name) return joined(call.fd, call.name);
    if (call.fd >= 0) return pathOfDescriptor(call.fd);
    return std::nullopt;
}

bool isStepIn(const testenv::SystemCall& call, const fs::path& book) {
    // Asked of every call a run makes: the descriptor's path is read into a buffer of its own and
    // compared as text, rather than built as a path (placeOf gives the same answer, slower).
    const bool named = call.name != nullptr;
    if (named && (call.name[0] == '/' || call.fd == AT_FDCWD)) {
        const std::optional<fs::path> place = placeOf(call);
        return !place || isInside(*place, book);
    }
    if (call.fd < 0) return !named;  // a call that names no place at all
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", call.fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return false;
    const std::string_view path(target, static_cast<std::size_t>(length));
    const std::string& folder = book.native();
    // The descriptor (a name's folder, or the file a call acts on) is the book's folder or in it.
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

std::optional<std::string> contactFileOf(const fs::path& path, const fs::path& book) {
    if (path.lexically_normal().parent_path() != book.lexically_normal()) return std::nullopt;
    const std::string name = path.filename().string();
    if (isItemFileName(name)) return name;
    // A temporary: "." + its file's name + ".tmp-" + what makes it unique.
    static constexpr std::string_view kMarker = ".tmp-";
    const std::size_t marker = name.rfind(kMarker);
    if (name.front() != '.' || marker == std::string::npos || marker < 2) return std::nullopt;
    std::string target = name.substr(1, marker - 1);
    if (!isItemFileName(target)) return std::nullopt;
    // The stem of a name too long to leave room for the rest: its head, "~", a code, its
    // extension; it stands for the item file that has that head and extension.
    const std::size_t cut = target.rfind('~');
    std::error_code ec;
    if (cut != std::string::npos && !fs::exists(book / target, ec)) {
        const std::string head = target.substr(0, cut);
        const std::string extension = fs::path(target).extension().string();
        for (const auto& entry : fs::directory_iterator(book, ec)) {
            const std::string candidate = entry.path().filename().string();
            if (candidate.size() > target.size() && candidate.starts_with(head) && candidate.ends_with(extension) &&
                isItemFileName(candidate))
                return candidate;
        }
    }
    return target;
}

std::vector<std::string> contactFilesOf(const testenv::SystemCall& call, const fs::path& book) {
    std::vector<std::string> out;
    const auto add = [&](const std::optional<fs::path>& path) {
        if (!path) return;
        if (std::optional<std::string> file = contactFileOf(*path, book)) out.push_back(std::move(*file));
    };
    if (call.name) add(joined(call.fd, call.name));
    if (call.to) add(joined(call.fd, call.to));
    if (!call.name && call.fd >= 0) add(pathOfDescriptor(call.fd));
    return out;
}

std::string kindName(testenv::SystemCall::Kind kind) {
    using K = testenv::SystemCall;
    switch (kind) {
        case K::Open:
            return "Open";
        case K::Read:
            return "Read";
        case K::Write:
            return "Write";
        case K::Close:
            return "Close";
        case K::Stat:
            return "Stat";
        case K::StatAt:
            return "StatAt";
        case K::Chmod:
            return "Chmod";
        case K::Sync:
            return "Sync";
        case K::SyncFileSystem:
            return "SyncFileSystem";
        case K::Rename:
            return "Rename";
        case K::RenameExchange:
            return "RenameExchange";
        case K::RenameNoReplace:
            return "RenameNoReplace";
        case K::Link:
            return "Link";
        case K::Unlink:
            return "Unlink";
        case K::MakeDirectory:
            return "MakeDirectory";
        case K::Lock:
            return "Lock";
        case K::Control:
            return "Control";
        case K::ListDirectory:
            return "ListDirectory";
        case K::Access:
            return "Access";
        case K::Random:
            return "Random";
        case K::Sleep:
            return "Sleep";
        default:
            return "call kind " + std::to_string(static_cast<int>(kind));
    }
}

bool canFailWith(testenv::SystemCall::Kind kind, int error) {
    using K = testenv::SystemCall;
    if (error != ENOSPC) return true;
    switch (kind) {
        case K::Open:  // when it creates
        case K::Write:
        case K::Close:  // a network file system's late report of a write
        case K::Sync:
        case K::SyncFileSystem:
        case K::Rename:
        case K::RenameExchange:
        case K::RenameNoReplace:
        case K::Link:
        case K::MakeDirectory:
            return true;
        default:
            return false;
    }
}

}  // namespace sweep
