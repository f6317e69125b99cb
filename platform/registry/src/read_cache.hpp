#pragma once
// What readers of the registry file see: the file's content as it is now, parsed.
//
// The parse of the file last read is kept together with an inotify watch on the very file that
// was read (its inode, reached through the open descriptor, so the watch cannot land on another
// file). The watch begins before the bytes are read, and every write to that file, change of its
// links (a rename over it, an unlink, a rename away) or attributes, its deletion, and any loss of
// events end the kept parse. While the watch reports nothing, the path still names that file and
// the file still holds those bytes, so the kept parse answers without opening, locking or reading
// anything. The kernel's notice of those events reaches this process before it returns from any
// system call (see InotifyQueue), so a change another process made and told us of before a read
// began is always seen; the writes of this process itself are counted apart (noteWritten), so
// none of those is missed either, whatever thread made it. A rename
// of a folder above the file, or a change of a symbolic link on the way to it, is not seen; a
// path that is itself a symbolic link is read afresh every time.
//
// Where inotify is not to be had, every read opens the file under the shared lock and reads it,
// reusing the last parse when the bytes are the same. A process made by fork() starts afresh.

#include <filesystem>
#include <memory>

#include "hive.hpp"

namespace registry::detail {

// The hive the file at `file` holds now; an empty hive when there is no file. Raises 75 when the
// file cannot be read and 1009 when it is damaged.
std::shared_ptr<const Hive> readHive(const std::filesystem::path& file);

// Tells the readers of this process that it has just replaced a registry file: their next read
// goes back to the file, whichever thread made the write.
void noteWritten();

}  // namespace registry::detail
