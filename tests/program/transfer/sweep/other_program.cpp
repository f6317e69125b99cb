#include "other_program.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

constexpr std::string_view kEditLine = "\r\nNICKNAME:";

[[noreturn]] void theyFailed(const std::string& what, const fs::path& path) {
    throw std::runtime_error("the other program could not " + what + " " + path.string() + ": " + std::strerror(errno));
}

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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) theyFailed("create", path);
    writeAll(fd, text, path);
    if (modified) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (::futimens(fd, times) != 0) theyFailed("stamp", path);
    }
    ::close(fd);
}

}  // namespace

std::string TheirRecord::text() const {
    std::string out;
    for (const auto& [token, edit] : edits)
        out += "edit\t" + token + "\t" + edit.place + "\t" + (edit.newest ? "1" : "0") + "\n";
    for (const auto& [name, uid] : moves) out += "move\t" + name + "\t" + uid + "\n";
    for (const std::string& copy : copies) out += "copy\t" + copy + "\n";
    return out;
}

TheirRecord TheirRecord::fromText(const std::string& text) {
    TheirRecord r;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
        if (fields.size() == 4 && fields[0] == "edit") r.edits[fields[1]] = {fields[2], fields[3] == "1"};
        if (fields.size() == 3 && fields[0] == "move") r.moves[fields[1]] = fields[2];
        if (fields.size() == 2 && fields[0] == "copy") r.copies.push_back(fields[1]);
    }
    return r;
}

OtherProgram::OtherProgram(fs::path book, std::string tokenPrefix, TheirRecord earlier)
    : book_(std::move(book)), tokenPrefix_(std::move(tokenPrefix)), record_(std::move(earlier)) {}

OtherProgram::~OtherProgram() {
    if (rewriting_) ::close(rewriting_->fd);
}

std::string OtherProgram::nextToken() { return tokenPrefix_ + "-" + std::to_string(++nextEdit_); }

std::string OtherProgram::withEdit(std::string text, const std::string& token) {
    const std::size_t end = text.rfind("END:VCARD");
    text.insert(end == std::string::npos ? text.size() : end, editLine(token).substr(2));
    return text;
}

void OtherProgram::noteNewVersion(const std::string& file, const std::string& replaced, const std::string& text,
                                  const std::string& token) {
    std::erase_if(record_.edits, [&](const auto& e) {
        const std::string line = editLine(e.first);
        return e.second.place == file && text.find(line) == std::string::npos &&
               replaced.find(line) != std::string::npos;
    });
    for (auto& [t, edit] : record_.edits) {
        if (edit.place == file && text.find(editLine(t)) == std::string::npos) edit.newest = false;
    }
    record_.edits[token] = {file, true};
}

void OtherProgram::beginRewriteInPlace(const std::string& file) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(replaced, token);
    const int fd = ::open(at(file).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) theyFailed("open", at(file));
    rewriting_ = Rewrite{fd, text, file};
    noteNewVersion(file, replaced, text, token);
}

void OtherProgram::completeRewrite() {
    if (!rewriting_) return;
    writeAll(rewriting_->fd, rewriting_->text, at(rewriting_->file));
    ::close(rewriting_->fd);
    rewriting_.reset();
}

std::string OtherProgram::renameNewVersionOver(const std::string& file) {
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(replaced, token);
    const fs::path editing = at(".their-editor-" + token);
    writeNewFile(editing, text);
    if (::rename(editing.c_str(), at(file).c_str()) != 0) theyFailed("rename over", at(file));
    noteNewVersion(file, replaced, text, token);
    return token;
}

void OtherProgram::moveToNewName(const std::string& file) {
    const std::string newName = "moved-" + nextToken() + ".vcf";
    const std::string uid = uidIn(testenv::fileText(at(file)));
    rename(file, newName);
    record_.moves[newName] = uid;
}

void OtherProgram::remove(const std::string& file) {
    if (::unlink(at(file).c_str()) != 0) theyFailed("remove", at(file));
    std::erase_if(record_.edits, [&](const auto& edit) { return edit.second.place == file; });
    record_.moves.erase(file);
}

void OtherProgram::copyWithItsUid(const std::string& file) {
    const std::string token = nextToken();
    const std::string copy = "copy-" + token + ".vcf";
    writeNewFile(at(copy), withEdit(testenv::fileText(at(file)), token));
    record_.edits[token] = {copy, true};
    record_.copies.push_back(copy);
}

void OtherProgram::plantTemporaryOf(const std::string& file) {
    // Twelve characters of [0-9a-v] that tell it apart, then a swap record of two codes.
    const std::string unique = "planted" + std::to_string(100000 + nextEdit_ + 1).substr(1);
    const std::string planted = "." + file + ".tmp-" + unique + "-" + std::string(26, '1');
    if (planted.size() > NAME_MAX) return;  // no such name beside a contact this long
    const std::string token = nextToken();
    writeNewFile(at(planted), withEdit(testenv::fileText(at(file)), token));
    record_.edits[token] = {planted, true};
}

void OtherProgram::backUp(const std::string& file) {
    struct stat st {};
    if (::lstat(at(file).c_str(), &st) != 0) theyFailed("back up", at(file));
    backups_[file] = {testenv::fileText(at(file)), st.st_mtim};
}

void OtherProgram::restoreBackup(const std::string& file) {
    const auto backup = backups_.find(file);
    if (backup == backups_.end()) return;
    const std::string token = nextToken();
    const std::string replaced = testenv::fileText(at(file));
    const std::string text = withEdit(backup->second.text, token);
    const fs::path restoring = at(".their-restore-" + token);
    writeNewFile(restoring, text, &backup->second.modified);
    if (::rename(restoring.c_str(), at(file).c_str()) != 0) theyFailed("restore", at(file));
    noteNewVersion(file, replaced, text, token);
}

void OtherProgram::rename(const std::string& file, const std::string& newName) {
    if (::rename(at(file).c_str(), at(newName).c_str()) != 0) theyFailed("rename", at(file));
    for (auto& [token, edit] : record_.edits) {
        if (edit.place == file) edit.place = newName;
    }
    if (auto moved = record_.moves.extract(file)) {
        moved.key() = newName;
        record_.moves.insert(std::move(moved));
    }
}

std::string editLine(const std::string& token) { return std::string(kEditLine) + token + "\r\n"; }

std::vector<std::string> editTokensIn(const std::string& text) {
    std::vector<std::string> tokens;
    for (std::size_t at = text.find(kEditLine); at != std::string::npos; at = text.find(kEditLine, at + 1)) {
        const std::size_t start = at + kEditLine.size();
        tokens.push_back(text.substr(start, text.find("\r\n", start) - start));
    }
    return tokens;
}

std::string uidIn(const std::string& text) {
    static constexpr std::string_view kUid = "\r\nUID:";
    const std::size_t at = text.find(kUid);
    if (at == std::string::npos) return "";
    const std::size_t start = at + kUid.size();
    return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace sweep
