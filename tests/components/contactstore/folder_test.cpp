// Folders: where the default one lives, sub-folders, and how items are stored as files.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "contactstore/contacts_location.hpp"
#include "file_system_profile.hpp"
#include "later_clock.hpp"
#include "test_support.hpp"

namespace contactstore::test {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

int errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(DefaultFolder, LivesWhereTheEnvironmentSays) {
    TempDir tmp;
    EnvGuard env;
    env.set("TESSALINE_CONTACTS", (tmp.path() / "explicit" / "contacts").c_str());
    auto folder = Folder::openDefault();
    EXPECT_EQ(folder->name(), "Contacts");
    EXPECT_EQ(folder->path(), tmp.path() / "explicit" / "contacts");
    EXPECT_TRUE(std::filesystem::is_directory(folder->path()));

    env.set("TESSALINE_CONTACTS", "");
    env.set("XDG_DATA_HOME", (tmp.path() / "data").c_str());
    EXPECT_EQ(defaultContactsPath(), tmp.path() / "data" / "tessaline" / "contacts");

    env.set("TESSALINE_CONTACTS", nullptr);
    env.set("XDG_DATA_HOME", "relative/ignored");
    env.set("HOME", tmp.path().c_str());
    EXPECT_EQ(defaultContactsPath(), tmp.path() / ".local" / "share" / "tessaline" / "contacts");
}

// The folders made for the default one hold contacts: private to their owner, whatever the
// umask; folders that were there already keep their own mode.
TEST(DefaultFolder, IsMadeWithTheParentsItLacksForItsOwnerAlone) {
    TempDir tmp;
    EnvGuard env;
    const std::filesystem::path kept = tmp.path() / "kept";
    std::filesystem::create_directory(kept);
    ::chmod(kept.c_str(), 0755);
    env.set("TESSALINE_CONTACTS", (kept / "tessaline" / "address" / "contacts").c_str());
    const mode_t old = ::umask(022);
    const auto folder = Folder::openDefault();
    ::umask(old);
    const auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(kept), 0755u);
    for (const char* made : {"tessaline", "tessaline/address", "tessaline/address/contacts"}) {
        EXPECT_EQ(modeOf(kept / made), 0700u) << made;
    }
}

// A transfer lets go of the contacts folder while a sub-folder's objects are still held, and
// opens it again: that is the address book it holds, not a second transfer.
TEST(DefaultFolder, OpenedAgainWhileASubFolderIsHeldIsTheSameAddressBook) {
    TempDir tmp;
    EnvGuard env;
    env.set("TESSALINE_CONTACTS", (tmp.path() / "contacts").c_str());
    auto top = Folder::openDefault();
    const auto sub = top->addFolder("AO Clients");
    top.reset();
    ASSERT_NO_THROW(top = Folder::openDefault());
    EXPECT_EQ(&top->book(), &sub->book());
}

class Folders : public FolderTest {};

TEST_F(Folders, SubFoldersAreSubDirectoriesFoundByName) {
    auto customers = folder->addFolder("MYOB Customers");
    EXPECT_EQ(customers->name(), "MYOB Customers");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "MYOB Customers"));
    EXPECT_EQ(folder->folder("MYOB Customers"), customers);  // one object per directory
    EXPECT_EQ(folder->folder("myob customers"), customers);
    folder->addFolder("AO Clients");
    std::filesystem::create_directory(dir.path() / ".hidden");
    writeFile(dir.path() / "not-a-folder", "x");
    EXPECT_EQ(folder->folderNames(), (std::vector<std::string>{"AO Clients", "MYOB Customers"}));

    EXPECT_EQ(errorNumberOf([&] { folder->folder("MYOB Suppliers"); }), -2147221233);
    EXPECT_EQ(errorNumberOf([&] { folder->folder("not-a-folder"); }), -2147221233);
    EXPECT_EQ(errorNumberOf([&] { folder->addFolder("myob CUSTOMERS"); }), 58);
    EXPECT_EQ(errorNumberOf([&] { folder->addFolder("not-a-folder"); }), 58);
    const std::vector<std::string> badNames = {"",         ".",        "..", ".hidden2", "a/b", "../escape",
                                               std::string("nul\0", 4), "bad\xFF", std::string(256, 'x')};
    for (const std::string& bad : badNames) {
        EXPECT_EQ(errorNumberOf([&] { folder->addFolder(bad); }), 5) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape"));
}

TEST_F(Folders, EachSavedItemIsOneFileNamedAfterItsUid) {
    ContactItem item = folder->addItem();
    EXPECT_EQ(item.uid(), "");
    EXPECT_EQ(item.fileName(), "");
    item.set("FullName", "Anna");
    item.save();
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(item.uid(), uuid)) << item.uid();
    EXPECT_EQ(item.fileName(), item.uid() + ".vcf");
    EXPECT_NE(readFile(fileOf(item)).find("\r\nUID:" + item.uid() + "\r\n"), std::string::npos);
    item.set("FullName", "Anna B");
    item.save();
    EXPECT_EQ(item.fileName(), item.uid() + ".vcf");

    ContactItem second = folder->addItem();
    second.save();
    EXPECT_NE(second.uid(), item.uid());
    EXPECT_LT(item.fileName(), second.fileName());  // file-name order is save order

    // Once in place, only the two item files are there beside the book's lock and key: no
    // temporary file is left behind.
    folder->flush();
    EXPECT_EQ(leftBehind(), std::vector<std::string>{});
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        if (e.path().filename().string().front() != '.') names.push_back(e.path().filename());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{item.fileName(), second.fileName()}));
    EXPECT_EQ(folder->itemFileNames(), names);
    EXPECT_EQ(folder->count(), 2u);

    struct stat st {};
    ASSERT_EQ(::stat(fileOf(item).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Folders, ItemsBelongToTheirOwnFolder) {
    auto sub = folder->addFolder("MYOB Suppliers");
    ContactItem item = sub->addItem();
    item.set("User3", "Sub1");
    item.save();
    sub->flush();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "MYOB Suppliers" / item.fileName()));
    EXPECT_TRUE(sub->find("[User3] = \"Sub1\""));
    EXPECT_FALSE(folder->find("[User3] = \"Sub1\""));
    EXPECT_EQ(folder->count(), 0u);

    ContactItem foreign = folder->addItem();
    EXPECT_EQ(errorNumberOf([&] { sub->save(foreign); }), 5);
}

TEST_F(Folders, AFailedSaveLeavesTheItemUnsavedAndRaises75) {
    auto sub = folder->addFolder("Gone");
    ContactItem item = sub->addItem();
    std::filesystem::remove(dir.path() / "Gone");
    EXPECT_EQ(errorNumberOf([&] { item.save(); }), 75);
    EXPECT_FALSE(item.isSaved());
    try {
        item.save();
        ADD_FAILURE() << "saved into a folder that is gone";
    } catch (const vb::Error& e) {
        // The file it could not write and the system's own words for why, for the log.
        EXPECT_NE(e.description().find((dir.path() / "Gone").string() + "/"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("No such file or directory"), std::string::npos) << e.description();
        EXPECT_EQ(e.source(), "ContactStore");
    }
}

TEST_F(Folders, OpeningSomethingThatIsNotADirectoryRaises) {
    writeFile(dir.path() / "file", "x");
    EXPECT_EQ(errorNumberOf([&] { Folder::open(dir.path() / "file", "X"); }), 75);
    EXPECT_EQ(errorNumberOf([&] { Folder::open(dir.path() / "missing", "X"); }), 75);
}

// A folder opened without the book's lock (to read a book a transfer holds, say) tells the time of
// its file system as a transfer does, by the book's lock file, where no unnamed file can be made
// either: a contact emptied a minute ago is damage, named, not a write that may yet come back.
TEST_F(Folders, AFolderOpenedWithoutTheLockTellsItsFileSystemsTime) {
    writeFile(dir.path() / "empty.vcf", "");
    const testenv::FileSystemProfile noUnnamedFiles("nfs4");
    const testenv::LaterClock aMinuteOn(60'000'000'000);
    reopen(Lock::None);
    EXPECT_EQ(folder->count(), 0u);
    const std::vector<SkippedFile> skipped = folder->skippedFiles();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].reason.find("not a usable contact"), std::string::npos) << skipped[0].reason;
}

}  // namespace
}  // namespace contactstore::test
