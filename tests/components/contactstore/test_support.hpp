#pragma once
// Small helpers shared by the contact store tests: a private temporary directory and whole-
// file reads and writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "contactstore/folder.hpp"
#include "files/temporary_key.hpp"
#include "vb/ascii.hpp"
#include "vb/strings.hpp"
#include "vb/error.hpp"

namespace contactstore::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "contactstore-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The error a call raises: number and description (0 and "" when it raises none).
inline std::pair<int, std::string> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return {e.number(), e.description()};
    }
    return {0, ""};
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A folder over a fresh temporary directory, opened as a transfer opens its address book: holding
// the book's lock (Folder::openDefault), under which the program saves. reopen() drops every
// reference this fixture holds and opens the directory again, as a fresh start of the program
// would.
class FolderTest : public ::testing::Test {
protected:
    enum class Lock { AsATransfer, None };

    void SetUp() override { open(Lock::AsATransfer); }
    // Items hold their folder, so a test must let go of its items before reopening.
    void reopen(Lock lock = Lock::AsATransfer) {
        std::weak_ptr<Folder> old = folder;
        folder.reset();
        ASSERT_TRUE(old.expired()) << "an item still holds the folder";
        open(lock);
    }
    void open(Lock lock) {
        folder = Folder::open(dir.path(), "Contacts");
        if (lock == Lock::AsATransfer) folder->book().lockForTransfer();
    }
    // The item's file, in place: saves are batched (see Folder), so every save of the folder's
    // address book is flushed first.
    std::filesystem::path fileOf(const ContactItem& item) const {
        folder->flush();
        return dir.path() / item.fileName();
    }
    // The hidden entries of the folder but the book's own lock and key files: what a save left.
    std::vector<std::string> leftBehind() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename();
            if (name.front() == '.' && name != AddressBook::kLockFileName && name != files::kBookKeyFile) out.push_back(name);
        }
        return out;
    }

    TempDir dir;
    std::shared_ptr<Folder> folder;
};

}  // namespace contactstore::test
