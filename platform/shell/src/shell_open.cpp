/*
 * Opens a file, program or address the way the shell does, and answers with an se:: code instead
 * of raising. ShellExecute takes only the "open" operation and checks the working folder, then
 * looks at the file with stat. A missing file written as "scheme:rest" goes to xdg-open. An
 * executable regular file is started directly with its split parameters, and any other readable
 * file goes to xdg-open. Each started child is handed to reapInBackground. For xdg-open,
 * openerFailure turns its exit status into a code for the caller's handler, which runs on the
 * waiter's thread.
 */
#include "shell/shell_open.hpp"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "started_programs.hpp"
#include "vb/strings.hpp"

// Passed to posix_spawn so that each child inherits this process's environment.
extern char** environ;

namespace shell {

namespace {

// The shell's code for a failure to start a program.
std::int32_t spawnFailure(int error) {
    switch (error) {
        case ENOENT: return se::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG: return se::PathNotFound;
        case EACCES:
        case EPERM: return se::AccessDenied;
        case ENOMEM:
        case E2BIG:
        case EAGAIN: return se::OutOfMemory;
        case ENOEXEC:
        case ELIBBAD:
        case EINVAL: return se::BadFormat;
        case ETXTBSY: return se::SharingViolation;
        default: return se::OutOfResources;
    }
}

// The shell's code for a file that cannot be looked at.
std::int32_t lookupFailure(const std::string& file, int error) {
    if (error == ENOENT) {
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        std::error_code ec;
        // This tells a missing file from a missing folder: a bare name (empty parent) or an
        // existing parent folder means the file itself is missing.
        return folder.empty() || std::filesystem::is_directory(folder, ec) ? se::FileNotFound : se::PathNotFound;
    }
    // stat met too many symbolic links, and this is reported as a file not found.
    if (error == ELOOP) return se::FileNotFound;
    return spawnFailure(error);
}

// "scheme:rest" as addresses are written: a letter, then letters, digits, "+", "-" or ".",
// at least two characters so that a drive letter is not taken for one.
bool isAddress(std::string_view file) {
    const size_t colon = file.find(':');
    // Requiring the colon at position 2 or later turns away "C:\x", whose scheme would be one
    // letter, while "mailto:x" passes with its colon at 6.
    if (colon == std::string_view::npos || colon < 2) return false;
    const auto isAsciiLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAsciiLetter(file[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char c = file[i];
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool isExecutableFile(const struct stat& st, const std::string& file) {
    // The mode bits and access(X_OK) must both agree, because access also weighs the calling
    // user's own rights.
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && ::access(file.c_str(), X_OK) == 0;
}

// Starts argv[0] (searched on PATH when `searchPath`) in its own session with default signal
// handling, so it outlives the caller and does not inherit ignored signals. 0 or an errno.
int spawn(const std::vector<std::string>& argv, const std::string& directory, bool searchPath,
          std::function<void(int)> onEnd = {}) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The change of folder happens only in the child, so the caller's working folder stays as it
    // was.
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Every signal is reset to its default and none is blocked in the child.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int rc = searchPath ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                              : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Only a child that really started is handed on to be reaped.
    if (rc == 0) detail::reapInBackground(pid, std::move(onEnd));
    return rc;
}

std::int32_t openWithDesktop(const std::string& file, const std::string& directory,
                             const OpenerFailureHandler& onOpenerFailure) {
    std::function<void(int)> onEnd;
    if (onOpenerFailure)
        onEnd = [onOpenerFailure](int waitStatus) {
            if (const std::optional<std::int32_t> code = openerFailure(waitStatus)) onOpenerFailure(*code);
        };
    const int rc = spawn({"xdg-open", file}, directory, true, std::move(onEnd));
    // The spawn could not find or run xdg-open itself, so the failure is reported as no
    // association, not as a problem with the file.
    if (rc == ENOENT || rc == EACCES) return se::NoAssociation;
    return rc == 0 ? se::Started : spawnFailure(rc);
}

}  // namespace

std::optional<std::int32_t> openerFailure(int waitStatus) {
    // A program ended by a signal, not by exit, counts as out of resources.
    if (!WIFEXITED(waitStatus)) return se::OutOfResources;
    switch (WEXITSTATUS(waitStatus)) {
        case 0: return std::nullopt;
        case 2: return se::FileNotFound;
        case 3: return se::NoAssociation;
        case 4: return se::AssociationIncomplete;
        default: return se::OutOfResources;
    }
}

std::int32_t ShellExecute(std::string_view operation, std::string_view fileName, std::string_view parameters,
                          std::string_view directoryName, int /*showCommand*/,
                          OpenerFailureHandler onOpenerFailure) {
    try {
        // An empty operation means open, and the name is compared without regard to case.
        if (!operation.empty() && !vb::equalsIgnoringCase(operation, "open")) return se::NoAssociation;
        if (fileName.empty()) return se::FileNotFound;
        const std::string directory(directoryName);
        // Made absolute so that a working folder of the started program cannot change what it names.
        std::string file(fileName);
        if (!directory.empty()) {
            std::error_code ec;
            // A bad working folder fails here, before anything is started.
            if (!std::filesystem::is_directory(directory, ec)) return se::PathNotFound;
        }

        struct stat st{};
        if (::stat(file.c_str(), &st) != 0) {
            const int error = errno;
            // An address is tried only when no such entry exists, so an existing file named like
            // "x:y" is opened as a file.
            if (error == ENOENT && isAddress(file)) return openWithDesktop(file, directory, onOpenerFailure);
            return lookupFailure(file, error);
        }
        // The absolute form, resolved against the caller's folder, is what gets started or passed
        // to xdg-open.
        file = std::filesystem::absolute(file).string();
        if (isExecutableFile(st, file)) {
            std::vector<std::string> argv{file};
            // For example, the parameters a "b c" become the two arguments a and b c, and the
            // program path is not searched on PATH.
            for (auto& arg : splitCommandLine(parameters)) argv.push_back(std::move(arg));
            const int rc = spawn(argv, directory, false);
            return rc == 0 ? se::Started : spawnFailure(rc);
        }
        // A file that can neither be run nor read is refused before xdg-open sees it.
        if (::access(file.c_str(), R_OK) != 0) return se::AccessDenied;
        return openWithDesktop(file, directory, onOpenerFailure);
    } catch (const std::bad_alloc&) {
        return se::OutOfMemory;
    } catch (...) {
        return se::OutOfResources;
    }
}

}  // namespace shell
