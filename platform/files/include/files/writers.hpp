#pragma once
// Whether another process has a file open for writing, as the kernel knows it: a read lease is
// refused while any process holds the file open for writing (what the oplocks of file servers rest
// on). The lease is taken and let go at once; its break signal, should a writer open the file in
// that instant, is one whose default is to be ignored (SIGURG), so no handler is needed.
//
// The kernel answers only for files of this user's (or for a process that may take leases), on
// file systems that grant leases; elsewhere the answer is unknown and time must judge
// (file_system_clock.hpp).

#include "files/file_stamp.hpp"

namespace files {

enum class Writers {
    None,     // no process has it open for writing now
    Some,     // a process has it open for writing: it may be in the middle of writing it
    Unknown,  // the kernel cannot tell: not this user's file, no leases there, or it is no longer
              // the file `read` stamped
};

// Asks of the regular file `name` in the directory open as `dirFd`, which a read just stamped as
// `read` (a name that meanwhile names another file is Unknown: its reader reads it again).
Writers writersOf(int dirFd, const char* name, const FileStamp& read) noexcept;

}  // namespace files
