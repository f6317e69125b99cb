/*
 * Plays another program that edits the address book's folder while a run works in it. Each edit
 * adds a NICKNAME line carrying a fresh token, and record_ notes which file each token lives in
 * and whether it is that file's newest, along with moves, removals, entries of other kinds, copies
 * and planted temporaries. A slow rewrite is begun by one of the begin methods and kept in
 * rewriting_; keepAtIt advances it, holdAgain follows its bytes to another file, and
 * completeRewrite finishes it. Any failing system call throws a runtime_error that names the path
 * and errno's text.
 */
#include "other_program.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "files/temporary.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

constexpr std::string_view kEditLine = "\r\nNICKNAME:";

// Reads errno as it stands when called, so it must come straight after the call that failed.
[[noreturn]] void theyFailed(const std::string& what, const fs::path& path) {
    throw std::runtime_error("the other program could not " + what + " " + path.string() + ": " + std::strerror(errno));
}

// Loops over short writes until every byte is written, and retries a write that a signal
// interrupted.
void writeAll(int fd, const std::string& text, const fs::path& path) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) theyFailed("write", path);
        done += static_cast<std::size_t>(n);
    }
}

// A new file holding `text`; with `modified`, stamped with that modification time.
void writeNewFile(const fs::path& path, const std::string& text, const struct timespec* modified = nullptr) {
    // O_EXCL makes the create fail, and so throw, if the name is already taken; nothing is
    // overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) theyFailed("create", path);
    writeAll(fd, text, path);
    if (modified) {
        // UTIME_OMIT leaves the access time alone; only the modification time is set.
        const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (::futimens(fd, times) != 0) theyFailed("stamp", path);
    }
    ::close(fd);
}

// The format of the names of the store's temporaries (files/temporary.hpp), spelt here as
// another program that imitates them would: "." stem ".tmp-" random tag, or with a swap record
// "." stem ".tmp-" random "-" written basis putBack tag; random is twelve characters of
// [0-9a-v], each code thirteen, the last of which holds four bits of a 64-bit value.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kRandomLength = 12;
constexpr std::size_t kCodeLength = 13;
constexpr std::string_view kMarker = ".tmp-";
// This is the room left for the stem in the longest name, the one with a swap record: 255 - 1 - 5
// - (12 + 1 + 4 * 13) = 184.
constexpr std::size_t kStemMax = kNameMax - 1 - kMarker.size() - (kRandomLength + 1 + 4 * kCodeLength);

std::string randomText(std::mt19937_64& random, std::size_t length) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::string out(length, '0');
    // Because 2^64 is a multiple of 32, random() % 32 picks each digit evenly.
    for (char& c : out) c = kDigits[random() % 32];
    return out;
}

std::string randomCode(std::mt19937_64& random) {
    std::string code = randomText(random, kCodeLength);
    // Twelve characters of five bits each, plus a last character of four bits, hold 64 bits.
    code.back() = "0123456789abcdef"[random() % 16];
    return code;
}

// The stem of `target` in a temporary's name: itself, or for a name too long to leave room,
// its head, "~", a code of the whole name (forged) and its extension.
std::string stemOf(const std::string& target, std::mt19937_64& random) {
    if (target.size() <= kStemMax) return target;
    const std::size_t dot = target.rfind('.');
    // An extension is kept only if the last dot is at most eight characters from the end, counting
    // the dot.
    const std::string extension = dot != std::string::npos && target.size() - dot <= 8 ? target.substr(dot) : "";
    // The head is cut so that the stem is exactly kStemMax long. For a long "X.vcf", that is 184 -
    // 1 - 13 - 4 = 166 characters of head, then "~", 13 characters of code and ".vcf".
    return target.substr(0, kStemMax - 1 - kCodeLength - extension.size()) + "~" + randomCode(random) + extension;
}

// `text` with the token's line in place of its PRODID line, padded to that line's length, so
// that the file keeps its size.
std::string withEditOfTheSameLength(std::string text, const std::string& token, const fs::path& path) {
    static constexpr std::string_view kLine = "\r\nPRODID:";
    static constexpr std::string_view kPad = "\r\nX-THEIR-PAD:";
    const std::size_t start = text.find(kLine);
    // end is the CRLF that closes the PRODID line; when there is no PRODID line, end stays npos
    // and the throw below follows.
    const std::size_t end = start == std::string::npos ? start : text.find("\r\n", start + 2);
    if (end == std::string::npos)
        throw std::runtime_error("the other program found no line to rewrite in place in " + path.string());
    std::string lines = editLine(token);
    lines.resize(lines.size() - 2);  // without its line end, which the line replaced keeps
    lines += kPad;
    if (lines.size() > end - start)
        throw std::runtime_error("the other program's edit is longer than the line it replaces in " + path.string());
    // Worked through: a PRODID line of 39 bytes (counting its leading CRLF) with the token "t-1"
    // gives 14 bytes of edit line and 14 of pad name, so 11 'x's fill it to 39.
    lines.append(end - start - lines.size(), 'x');
    // Only the PRODID value is lost; every other line, earlier edit lines included, keeps its
    // place.
    return text.replace(start, end - start, lines);
}

}  // namespace

// The record starts from an earlier one, so edits noted before this instance are still checked.
OtherProgram::OtherProgram(fs::path book, std::string tokenPrefix, TheirRecord earlier)
    : book_(std::move(book)), tokenPrefix_(std::move(tokenPrefix)), record_(std::move(earlier)) {}

OtherProgram::~OtherProgram() {
    // Only a rewrite that was begun and not completed holds a descriptor here.
    if (rewriting_) ::close(rewriting_->fd);
}

// The counter is incremented before use, so no two tokens of one instance are the same.
std::string OtherProgram::nextToken() { return tokenPrefix_ + "-" + std::to_string(++nextEdit_); }

std::string OtherProgram::withEdit(std::string text, const std::string& token) {
    const std::size_t end = text.rfind("END:VCARD");
    // The edit line goes, without its leading CRLF, just before the last END:VCARD:
    // "...\r\nEND:VCARD" becomes "...\r\nNICKNAME:t-1\r\nEND:VCARD". With no END:VCARD, it is
    // appended at the end.
    text.insert(end == std::string::npos ? text.size() : end, editLine(token).substr(2));
    return text;
}

void OtherProgram::noteNewVersion(const std::string& file, const std::string& replaced, const std::string& text,
                                  const std::string& token) {
    // An edit of this file that the replaced text held but the new text lacks has been
    // overwritten, so it is dropped from the record; a restore from backup does this.
    std::erase_if(record_.edits, [&](const auto& e) {
        const std::string line = editLine(e.first);
        return e.second.place == file && text.find(line) == std::string::npos &&
               replaced.find(line) != std::string::npos;
    });
    // Any other edit of this file that the new text lacks stays in the record but is no longer the
    // newest.
    for (auto& [t, edit] : record_.edits) {
        if (edit.place == file && text.find(editLine(t)) == std::string::npos) edit.newest = false;
    }
    record_.edits[token] = {file, true};
}

void OtherProgram::beginRewriteInPlace(const std::string& file) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(replaced, token);
    // O_TRUNC empties the file as it opens, and nothing is written until completeRewrite, so the
    // contact stays empty meanwhile even though the record already counts the edit.
    const int fd = ::open(at(file).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) theyFailed("open", at(file));
    rewriting_ = Rewrite{fd, text, replaced, file, std::nullopt};
    noteNewVersion(file, replaced, text, token);
    ++acts_;
}

void OtherProgram::beginNeverWhole(const std::string& file, NeverWhole how) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(replaced, token);
    // O_NOFOLLOW makes the open fail if the name has become a symbolic link.
    const int writing = ::open(at(file).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (writing < 0) theyFailed("open", at(file));
    Rewrite rewrite{writing, text, replaced, file, how};
    if (how != NeverWhole::AppendingSlowly) {
        // Its first half (or nothing), and closed: no one holds it open for writing, yet it is
        // no whole contact.
        rewrite.written = how == NeverWhole::KeptTouched ? text.size() / 2 : 0;
        writeAll(writing, text.substr(0, rewrite.written), at(file));
        ::close(writing);
        // The file is reopened read-only, so it is held without a writer; keepAtIt stamps it
        // through this descriptor, and completeRewrite reaches it again through /proc.
        rewrite.fd = ::open(at(file).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (rewrite.fd < 0) theyFailed("open", at(file));
    }
    rewriting_ = std::move(rewrite);
    noteNewVersion(file, replaced, text, token);
    ++acts_;
}

void OtherProgram::beginHeldOpen(const std::string& file) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(replaced, token);
    // O_NONBLOCK keeps the open from waiting, as it would on a FIFO with no reader.
    const int fd = ::open(at(file).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) theyFailed("open", at(file));
    // Written from its start, longer than what it holds: no truncation is needed.
    rewriting_ = Rewrite{fd, text, replaced, file, std::nullopt};
    noteNewVersion(file, replaced, text, token);
    ++acts_;
}

void OtherProgram::holdAgain() {
    if (!rewriting_) return;
    Rewrite& r = *rewriting_;
    std::optional<fs::path> held;
    // Looks for where the bytes it opened now lie: a regular file that is hidden or at the
    // contact's own name and holds exactly r.opened.
    for (const auto& entry : fs::directory_iterator(book_)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && (name.front() == '.' || name == r.file) && testenv::fileText(entry.path()) == r.opened) {
            // The hidden one first: at the contact's name, the same bytes may be a save's.
            if (!held || name.front() == '.') held = entry.path();
        }
    }
    if (!held) throw std::runtime_error("the other program finds no file holding what it held open of " + at(r.file).string());
    const int fd = ::open(held->c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) theyFailed("open", *held);
    ::close(r.fd);
    r.fd = fd;
}

ino_t OtherProgram::rewritten() const {
    struct stat st {};
    // Returns 0 when nothing is held or when fstat fails.
    return rewriting_ && ::fstat(rewriting_->fd, &st) == 0 ? st.st_ino : 0;
}

void OtherProgram::keepAtIt() {
    if (!rewriting_ || !rewriting_->neverWhole) return;
    Rewrite& r = *rewriting_;
    if (*r.neverWhole == NeverWhole::EmptiedAndLeft) return;
    if (*r.neverWhole == NeverWhole::KeptTouched) {
        // Both times are set to now through the read-only descriptor, so the half-written file
        // keeps looking recently changed.
        const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        if (::futimens(r.fd, now) != 0) theyFailed("touch", at(r.file));
        return;
    }
    // A byte more, never the card's last line: the file never ends as a card does.
    if (r.written < r.text.rfind("END:VCARD")) {
        writeAll(r.fd, r.text.substr(r.written, 1), at(r.file));
        ++r.written;
    }
}

void OtherProgram::completeRewrite() {
    if (!rewriting_) return;
    Rewrite& r = *rewriting_;
    if (r.neverWhole && *r.neverWhole != NeverWhole::AppendingSlowly) {
        // Written whole through the file it opened, wherever its name has gone.
        const std::string opened = "/proc/self/fd/" + std::to_string(r.fd);
        // Opening the /proc link reopens the very file the descriptor holds, even after a rename,
        // and O_TRUNC drops what was half written.
        const int writing = ::open(opened.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (writing < 0) theyFailed("open", at(r.file));
        writeAll(writing, r.text, at(r.file));
        ::close(writing);
    } else {
        // The held descriptor writes the rest of the text, from r.written on.
        writeAll(r.fd, r.text.substr(r.written), at(r.file));
    }
    ::close(r.fd);
    // With rewriting_ cleared, keepAtIt, holdAgain and a second completeRewrite do nothing.
    rewriting_.reset();
}

void OtherProgram::rewriteInPlaceKeepingSizeAndTime(const std::string& file) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEditOfTheSameLength(replaced, token, at(file));
    // There is no O_TRUNC, because the new text has the same length, so writing it from offset 0
    // replaces every byte.
    const int fd = ::open(at(file).c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) theyFailed("open", at(file));
    struct stat before {};
    if (::fstat(fd, &before) != 0) theyFailed("look at", at(file));
    writeAll(fd, text, at(file));
    // The modification time read before the write is put back, so both size and modification time
    // match the file as it was before the edit.
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    if (::futimens(fd, times) != 0) theyFailed("stamp", at(file));
    ::close(fd);
    noteNewVersion(file, replaced, text, token);
    ++acts_;
}

std::string OtherProgram::renameNewVersionOver(const std::string& file) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(replaced, token);
    // A hidden file beside the contact is renamed over it, so the contact changes in one step and
    // gets a new inode.
    const fs::path editing = at(".their-editor-" + token);
    writeNewFile(editing, text);
    if (::rename(editing.c_str(), at(file).c_str()) != 0) theyFailed("rename over", at(file));
    noteNewVersion(file, replaced, text, token);
    ++acts_;
    return token;
}

void OtherProgram::moveToNewName(const std::string& file) {
    const std::string newName = "moved-" + nextToken() + ".vcf";
    // The UID is read before the move, while the file is still at its old name.
    const std::string uid = uidIn(testenv::fileText(at(file)));
    rename(file, newName);
    // moves is keyed by the file's current name, and rename re-keys it on later moves.
    record_.moves[newName] = uid;
    ++acts_;
}

void OtherProgram::remove(const std::string& file) {
    // The notes are read before the file goes.
    const std::string notes = notesIn(testenv::fileText(at(file)));
    if (::unlink(at(file).c_str()) != 0) theyFailed("remove", at(file));
    // Edits and a move recorded at this name go with it; only its notes are kept.
    std::erase_if(record_.edits, [&](const auto& edit) { return edit.second.place == file; });
    record_.moves.erase(file);
    record_.removedNotes.push_back(notes);
    ++acts_;
}

void OtherProgram::replaceWithAnotherKind(const std::string& file, mode_t kind) {
    const std::string token = nextToken();
    remove(file);
    const std::string path = at(file).string();
    int made = -1;
    switch (kind) {
        // The token names only the link's target, which need not exist.
        case S_IFLNK: made = ::symlink(("../their-store/" + token + ".vcf").c_str(), path.c_str()); break;
        case S_IFDIR: made = ::mkdir(path.c_str(), 0700); break;
        case S_IFIFO: made = ::mkfifo(path.c_str(), 0600); break;
        default: throw std::invalid_argument("no entry of that kind to put in place of " + path);
    }
    if (made != 0) theyFailed("put another kind of entry at", at(file));
    struct stat st {};
    // lstat records a link's own inode, not its target's; the act is counted once, by remove.
    if (::lstat(path.c_str(), &st) != 0) theyFailed("look at", at(file));
    record_.otherEntries[file] = {kind, st.st_ino};
}

void OtherProgram::copyWithItsUid(const std::string& file) {
    const std::string token = nextToken();
    const std::string copy = "copy-" + token + ".vcf";
    // The copy keeps its source's text, UID included, plus an edit of its own.
    writeNewFile(at(copy), withEdit(testenv::fileText(at(file)), token));
    record_.edits[token] = {copy, true};
    record_.copies.push_back(copy);
    ++acts_;
}

void OtherProgram::plant(const std::string& file, const std::string& planted, const std::string& token,
                         const std::string& place, bool newest) {
    // Planting throws if the name is already taken (O_EXCL), and it counts no act by itself.
    writeNewFile(at(planted), withEdit(testenv::fileText(at(file)), token));
    record_.edits[token] = {place, newest};
    record_.planted.push_back(planted);
}

void OtherProgram::plantTemporariesOf(const std::string& file, bool replayed) {
    const std::string unswappedToken = nextToken();
    const std::string armedToken = nextToken();
    std::string unswapped;
    std::string armed;
    if (replayed) {
        // The contact's own temporaries' names where it had any, else another contact's.
        for (const bool itsOwn : {true, false}) {
            // The first pass takes the contact's own temporaries' names and the second pass takes
            // other contacts' names; a filled slot is kept, so its own names win.
            for (const auto& [name, target] : namesSeen_) {
                if (itsOwn != (target == file)) continue;
                const std::optional<files::TemporaryName> parsed = files::parseTemporaryName(name);
                // A name whose parse holds a swap record fills armed, any other parsed name fills
                // unswapped, and an unparsed name fills nothing.
                std::string& slot = parsed && parsed->swap ? armed : unswapped;
                if (parsed && slot.empty()) slot = name;
            }
        }
        if (unswapped.empty() || armed.empty())
            throw std::runtime_error("the other program has seen no name of a temporary to plant again beside " + file);
    } else {
        // The generator is seeded from the token and the file, so within a process the same token
        // and file forge the same names.
        std::mt19937_64 random(std::hash<std::string>{}(unswappedToken + file));
        const std::string head = "." + stemOf(file, random) + std::string(kMarker) + randomText(random, kRandomLength);
        unswapped = head + randomCode(random);
        // Both names share one head; the unswapped name ends in one code, and the armed name ends
        // in "-" and four codes, the 53 bytes that kStemMax leaves room for.
        armed = head + "-" + randomCode(random) + randomCode(random) + randomCode(random) + randomCode(random);
        for (const auto& [name, swapped] : {std::pair{unswapped, false}, std::pair{armed, true}}) {
            const std::optional<files::TemporaryName> parsed = files::parseTemporaryName(name);
            if (name.size() > kNameMax || !parsed || parsed->swap.has_value() != swapped)
                throw std::runtime_error("the forged name " + name + " is not in the format of a temporary's");
        }
    }
    // The unswapped temporary is recorded as holding its own edit, as the newest.
    plant(file, unswapped, unswappedToken, unswapped, true);
    // A true tag on a swap record makes it a version a save displaced, by all the store can tell.
    plant(file, armed, armedToken, replayed ? file : armed, !replayed);
    ++acts_;
}

void OtherProgram::backUp(const std::string& file) {
    struct stat st {};
    // lstat looks at a link itself; the modification time is kept so a restore can be stamped with
    // it.
    if (::lstat(at(file).c_str(), &st) != 0) theyFailed("back up", at(file));
    // A second backUp of the same file replaces the first.
    backups_[file] = {testenv::fileText(at(file)), st.st_mtim};
}

void OtherProgram::restoreBackup(const std::string& file) {
    const auto backup = backups_.find(file);
    // Without a backup, nothing happens and no token is used.
    if (backup == backups_.end()) return;
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(backup->second.text, token);
    const fs::path restoring = at(".their-restore-" + token);
    // The restore is written with the backed-up modification time, then renamed over the contact.
    writeNewFile(restoring, text, &backup->second.modified);
    if (::rename(restoring.c_str(), at(file).c_str()) != 0) theyFailed("restore", at(file));
    // Edits that the current file holds and the backup lacks leave the record here, as lost.
    noteNewVersion(file, replaced, text, token);
    ++acts_;
}

void OtherProgram::rename(const std::string& file, const std::string& newName) {
    if (::rename(at(file).c_str(), at(newName).c_str()) != 0) theyFailed("rename", at(file));
    for (auto& [token, edit] : record_.edits) {
        if (edit.place == file) edit.place = newName;
    }
    // extract gives an empty node when no move is recorded for the file; otherwise its UID moves
    // to the new key.
    if (auto moved = record_.moves.extract(file)) {
        moved.key() = newName;
        record_.moves.insert(std::move(moved));
    }
}

std::string editLine(const std::string& token) { return std::string(kEditLine) + token + "\r\n"; }

std::vector<std::string> editTokensIn(const std::string& text) {
    std::vector<std::string> tokens;
    // The search resumes one byte on, so it finds each edit line; a token ends at its line's CRLF,
    // or at the end of the text.
    for (std::size_t at = text.find(kEditLine); at != std::string::npos; at = text.find(kEditLine, at + 1)) {
        const std::size_t start = at + kEditLine.size();
        tokens.push_back(text.substr(start, text.find("\r\n", start) - start));
    }
    return tokens;
}

namespace {

std::string valueOf(const std::string& text, std::string_view line) {
    // Only the first match counts, and the property must follow a CRLF, so one on the text's very
    // first line is not found; when it is absent, the value is empty.
    const std::size_t at = text.find(line);
    if (at == std::string::npos) return "";
    const std::size_t start = at + line.size();
    return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace

std::string uidIn(const std::string& text) { return valueOf(text, "\r\nUID:"); }

std::string notesIn(const std::string& text) { return valueOf(text, "\r\nNOTE:"); }

}  // namespace sweep
