/*
 * Writes a database file so that the target either keeps its old content or gets a complete new
 * file. writeDatabaseFile checks the target, builds the database under a temporary sibling name in
 * one transaction, and moveIntoPlace then renames it over the target or, without overwrite, only
 * where nothing exists. Any exception removes the temporary file and is rethrown.
 */
#include "output_file.hpp"

#include "companyfile/generate.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace companyfile {
namespace fs = std::filesystem;

namespace {

std::string describe(const fs::path& path) { return "\"" + path.string() + "\""; }

void moveIntoPlace(const fs::path& from, const fs::path& to, bool overwrite)
{
    if (overwrite) {
        // rename replaces an existing target.
        if (std::rename(from.c_str(), to.c_str()) != 0)
            throw GenerationError("cannot rename " + describe(from) + " to " + describe(to) + ": " + std::strerror(errno));
        return;
    }
    // No-clobber rename: a file that appeared at `to` meanwhile is never replaced.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    // Another file took the name between the check in writeDatabaseFile and this rename.
    if (errno == EEXIST)
        throw GenerationError("refusing to overwrite the existing file " + describe(to));
    // EINVAL or ENOSYS mean the no-replace rename is unsupported; only those fall through to the
    // link path.
    if (errno != EINVAL && errno != ENOSYS)
        throw GenerationError("cannot rename " + describe(from) + " to " + describe(to) + ": " + std::strerror(errno));
    // The file system cannot rename without replacing: a hard link refuses an existing target.
    if (link(from.c_str(), to.c_str()) != 0)
        throw GenerationError("cannot create " + describe(to) + ": " + std::strerror(errno));
    // Once linked, the target already holds the complete file, so only the temporary name is
    // removed.
    unlink(from.c_str());
}

} // namespace

void writeDatabaseFile(const fs::path& out, bool overwrite, const std::function<void(SqliteDb&)>& fill)
{
    if (out.empty())
        throw GenerationError("no output file given");
    std::error_code ec;
    // With the error-code overload, a status that cannot be read counts as not existing.
    const auto status = fs::status(out, ec);
    if (fs::exists(status)) {
        if (!overwrite)
            throw GenerationError("refusing to overwrite the existing file " + describe(out));
        if (fs::is_directory(status))
            throw GenerationError(describe(out) + " is a folder");
    }
    // A bare file name is taken to be in the current folder.
    const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        throw GenerationError("the folder of " + describe(out) + " does not exist");

    // Produces names such as out.db.partial-4242. The process id keeps concurrent runs from
    // sharing one temporary file.
    const fs::path temporary = out.string() + ".partial-" + std::to_string(getpid());
    // Clears a leftover from an earlier run that had the same process id.
    fs::remove(temporary, ec);
    try {
        SqliteDb db(temporary);
        // A file nobody reads before it is renamed into place needs no journal and no syncs.
        db.exec("PRAGMA journal_mode = OFF");
        db.exec("PRAGMA synchronous = OFF");
        db.exec("BEGIN");
        fill(db);
        db.exec("COMMIT");
        // Closed before the rename so that all the data is in the file once it carries its final
        // name.
        db.close();
        moveIntoPlace(temporary, out, overwrite);
    } catch (...) {
        // The error code keeps a failed removal from replacing the exception being rethrown.
        fs::remove(temporary, ec);
        throw;
    }
}

} // namespace companyfile
