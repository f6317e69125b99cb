#pragma once
// The file-system object the program uses: tests whether a folder or a file exists, deletes a
// file, and appends lines to a text file. Failures raise vb::Error with the runtime's file-error
// numbers, source "FileSystemObject", and a description that names the path:
//
//   5   an empty path
//   52  writing to or closing a stream that is already closed
//   53  File not found       the file does not exist (and may not be created)
//   57  Device I/O error     the system failed to write or close
//   61  Disk full
//   70  Permission denied    the file is read-only (no write permission bit set, which is how
//                            the read-only attribute shows here) or the system refuses access;
//                            a folder given as the file
//   75  Path/File access error  a symbolic link in the place of the file opened for appending
//                            (never followed); any other failure to open or delete
//   76  Path not found       a folder of the path does not exist

#include <cstdint>
#include <string>
#include <string_view>

#include "files/unique_fd.hpp"

namespace shell {

inline constexpr const char* kFileSystemObjectSource = "FileSystemObject";

enum class IOMode : int { ForAppending = 8 };

// A text file open for appending. Lines are text followed by CR LF, each written with one
// system call, so lines of several writers never mix. Movable; closed when destroyed.
class TextStream {
public:
    void WriteLine(std::string_view text = "");
    // Closes the file; a second call does nothing.
    void Close();

private:
    friend class FileSystemObject;
    TextStream(files::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    files::UniqueFd fd_;  // closed when the stream goes, a failure ignored
    std::string path_;
};

class FileSystemObject {
public:
    bool FolderExists(std::string_view path) const;
    // True for an existing file (a folder is not one).
    bool FileExists(std::string_view path) const;
    // Deletes the file; a read-only file is refused (70), a missing one raises 53, a missing folder 76.
    void DeleteFile(std::string_view path) const;
    // Opens the file for appending, creating it when `create` is True (else a missing file
    // raises 53). A symbolic link at `path` is not followed: it raises 75, whether its target
    // exists or not.
    TextStream OpenTextFile(std::string_view path, IOMode mode, bool create = false) const;
};

}  // namespace shell
