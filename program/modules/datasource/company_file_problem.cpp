/*
 * Judges a company file path in steps, from cheapest to costliest, and returns the first reason
 * found as the end of a sentence. It checks the path itself, then what stat says of it, then
 * whether it opens, then its first bytes. Only a file with the SQLite header goes on to the names
 * of its tables. An empty result means no cause was seen, and CompanyFileProblemLine frames any
 * reason as one log line.
 */
#include "datasource/company_file_problem.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "files/home_folder.hpp"
#include "files/io.hpp"
#include "files/open.hpp"
#include "files/system_calls.hpp"
#include "vb/strings.hpp"

namespace datasource {

namespace {

// The 16-byte header every SQLite database file starts with, its closing NUL included; the
// explicit length keeps that NUL inside the view.
constexpr std::string_view kDatabaseHeader{"SQLite format 3\0", 16};
// Enough of the file to tell a database's header, or text, from anything else.
constexpr std::size_t kHeadSize = 512;

// Text as a text editor writes it: no NUL and no control character but tabs and line ends.
bool looksLikeText(std::string_view head) {
    // Form feed also passes as text, while DEL (0x7f) fails like a control byte.
    for (const unsigned char c : head)
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7f) return false;
    return true;
}

// What the database `path` lacks to be a company file, by the names of its tables.
std::string databaseProblem(const std::string& path) {
    sqlite3* db = nullptr;
    std::string problem;
    // Opened read-only, so judging changes nothing. Errors other than damage, such as a busy or
    // locked file, leave problem empty, since they say nothing about the file itself.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* tables = nullptr;
        const int prepared =
            sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables, nullptr);
        if (prepared == SQLITE_OK) {
            bool any = false;
            bool company = false;
            int step;
            while ((step = sqlite3_step(tables)) == SQLITE_ROW) {
                any = true;
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
                if (name && vb::equalsIgnoringCase(name, "DataFileInformation")) company = true;
            }
            if (step != SQLITE_DONE) {
                if (step == SQLITE_CORRUPT || step == SQLITE_NOTADB) problem = "it is damaged, not a company file";
            } else if (!any) {
                problem = "it is an empty database (it holds no table), not a company file";
            } else if (!company) {
                problem = "it is a database but not a company file (it holds no table DataFileInformation)";
            }
        } else if (prepared == SQLITE_CORRUPT || prepared == SQLITE_NOTADB) {
            problem = "it is damaged, not a company file";
        }
        sqlite3_finalize(tables);
    }
    // Closed whether or not the open succeeded, since sqlite3_open_v2 can hand back a handle even
    // on failure; finalizing a null statement is harmless.
    sqlite3_close(db);
    return problem;
}

}  // namespace

std::string CompanyFileProblem(const std::string& path) {
    if (path.empty()) return "no company file was chosen";
    // A NUL would cut the name short once passed to the system as a C string, so the file checked
    // would not be the one named.
    if (path.find('\0') != std::string::npos) return "its name holds a NUL character, which no file name holds";

    struct stat st {};
    // Flags 0 follow symbolic links, so a link to a regular file is judged by its target.
    if (files::sys().fstatat(AT_FDCWD, path.c_str(), &st, 0) != 0) {
        switch (errno) {
            case ENOENT: return "it is not there";
            case EACCES: return "you may not look into a folder on its path";
            case ENOTDIR: return "a part of its path is a file, not a folder";
            case ELOOP: return "its path leads through a loop of links";
            case ENAMETOOLONG: return "its name is too long";
            default: return "it cannot be looked at: " + files::errorText(errno);
        }
    }
    // Tested before S_ISREG so a folder gets its own wording rather than the device-or-pipe one.
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "it is not a file but a device, a pipe or a socket";

    const files::UniqueFd fd = files::openRegular(path.c_str(), O_RDONLY);
    if (!fd) {
        if (errno == EACCES || errno == EPERM)
            return "you may not read it (it belongs to " + files::userName(st.st_uid) + ", mode " +
                   files::modeText(st.st_mode) + ")";
        return "it cannot be opened: " + files::errorText(errno);
    }
    std::string head;
    head.reserve(kHeadSize + 1);
    // Reads at most kHeadSize bytes. An EFBIG result still lets the bytes read be judged; only
    // other errors count as a read failure.
    if (const int error = files::readRest(fd.get(), head, kHeadSize); error != 0 && error != EFBIG)
        return "it cannot be read: " + files::errorText(error);
    if (head.empty()) return "it is empty (0 bytes), not a company file";
    if (!head.starts_with(kDatabaseHeader))
        return looksLikeText(head) ? "it is a text file, not a company file"
                                   : "it is not a company file (not a database)";
    return databaseProblem(path);
}

// Example: an empty path with "no company file was chosen" gives "Cannot open the company file: no
// company file was chosen".
std::string CompanyFileProblemLine(const std::string& path, const std::string& problem) {
    return "Cannot open the company file" + (path.empty() ? std::string() : " " + path) + ": " + problem;
}

}  // namespace datasource
