#pragma once
// What readers of the registry file see: the file's content as it is now, parsed.
//
// The parse of the file last read is kept with the identity of the file it came from (one stat; files/file_stamp.hpp).
// A read stats the path; while it names a file of that identity, and the read that kept the parse was settled, the kept
// parse answers without opening, locking or reading anything. Any other read opens the file under the shared lock and
// reads it, and keeps the parse it had when the bytes are the same, so a caller holding the parse (Registry::contents)
// sees one object for as long as the content stays. This process's own writes drop the kept parse at once
// (noteWritten), whatever the file's times say.
//
// Writers replace the file by renaming a complete new one over it (a new inode), so the next read sees the new content.
// A file rewritten in place (by hand) is seen when its size or times changed, and within one timestamp tick of a read
// by a re-read of the bytes. A symbolic link pointed elsewhere names a file of another identity and is read afresh.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "hive.hpp"

namespace registry::detail {

// The hive the file at `file` holds now; an empty hive when there is no file. Raises 75 when the file cannot be read
// and 1009 when it is damaged.
std::shared_ptr<const Hive> readHive(const std::filesystem::path& file);

// Tells the readers of this process that it has just replaced a registry file: the next read goes back to the file, and
// Registry::writesMade counts it.
void noteWritten();
std::uint64_t writesNoted() noexcept;

}  // namespace registry::detail
