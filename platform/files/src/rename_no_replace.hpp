#pragma once
// Renaming a file to a name only while that name is free, on every file system.

namespace files {

// Renames `from` to `to`, both in the directory open as `dir`, unless `to` is taken (by
// anything: a link there is never followed). renameat2 RENAME_NOREPLACE; where the file system
// has no such rename, a hard link, which fails the same way when the name is taken, and then
// `from` removed (should that fail, the file keeps a second name, clutter the next recovery
// removes). Returns 0, or the errno: EEXIST when the name is taken.
int renameNoReplace(int dir, const char* from, const char* to);

}  // namespace files
