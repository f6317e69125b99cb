// The address book as the export meets it through the object model: one transfer at a time,
// saves made durable by Flush (which tells when they cannot be), and sub-folders that cannot be
// opened reported with the store's own error where they are looked up.

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "system_call_hook.hpp"
#include "outlook_fixture.hpp"

namespace contactstore::outlook_test {
namespace {

// The error a call raises: number and description (0 and "" when it raises none).
std::pair<int, std::string> errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return {e.number(), e.description()};
    }
    return {0, ""};
}

using OutlookAddressBook = OutlookTest;

TEST_F(OutlookAddressBook, ASecondTransferStopsAtTheContactsFolderWithoutWritingAnything) {
    release();  // as if this process had not started its transfer yet
    // The lock every transfer takes: on its lock file, opened for writing (as another process,
    // or another version of the program, opens it).
    const auto openLock = [&] {
        return ::open((contactsDir / ".tessaline-transfer.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    };
    const int other = openLock();
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    app = com::CreateObject("Outlook.Application");
    nameSpace = callObject(app, "GetNamespace", {"MAPI"});
    const auto [number, text] = errorOf([&] { callObject(nameSpace, "GetDefaultFolder", {10}); });
    EXPECT_EQ(number, 70);
    EXPECT_EQ(text, "The address book \"" + contactsDir.string() + "\" is in use by another transfer, which holds its lock file \"" +
                        (contactsDir / ".tessaline-transfer.lock").string() + "\"");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(contactsDir), std::filesystem::directory_iterator()), 1)
        << "nothing but the lock file";

    ::close(other);  // that transfer ends
    contacts = callObject(nameSpace, "GetDefaultFolder", {10});
    ASSERT_TRUE(contacts);
    // While this one holds the book, so does every object of it, not a second open of the folder.
    Obj items = getObject(contacts, "Items");
    release();
    const int late = openLock();
    EXPECT_NE(::flock(late, LOCK_EX | LOCK_NB), 0);
    items.reset();
    EXPECT_EQ(::flock(late, LOCK_EX | LOCK_NB), 0) << "the lock outlived the address book's objects";
    ::close(late);
}

TEST_F(OutlookAddressBook, FlushTellsWhenTheSavesCannotBeMadeDurable) {
    const Obj items = getObject(contacts, "Items");  // held, as the export holds its targets
    for (const char* key : {"SmiA001", "JonB002"}) {
        const Obj item = callObject(items, "Add", {2});
        com::let(item.get(), "User3", key);
        com::call(item.get(), "Save");
    }
    {
        const testenv::ScopedSystemCallHook failing(testenv::failingSyncs(ENOSPC));
        const auto [number, text] = errorOf([&] { com::call(contacts.get(), "Flush"); });
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find(contactsDir.string() + "/"), std::string::npos) << text;
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
        EXPECT_NE(text.find("the 2 items saved since the address book was last flushed are not stored"),
                  std::string::npos)
            << text;
    }
    EXPECT_TRUE(itemFiles(contactsDir).empty());
    EXPECT_EQ(com::get(items.get(), "Count").toLong(), 0);
    EXPECT_EQ(objectOf(find(contacts, "[User3] = \"SmiA001\"")), Obj());

    addItem(contacts, {{"FullName", "Anna Smith"}, {"User3", "SmiA001"}});
    com::call(contacts.get(), "Flush");
    EXPECT_EQ(itemFiles(contactsDir).size(), 1u);
}

TEST_F(OutlookAddressBook, ASubFolderThatCannotBeOpenedIsReportedWhereItIsLookedUp) {
    const testenv::TempDir elsewhere;
    std::filesystem::create_symlink(elsewhere.path(), contactsDir / "MYOB Suppliers");
    std::filesystem::create_directory(contactsDir / "MYOB Customers");
    ::chmod((contactsDir / "MYOB Customers").c_str(), 0);
    struct Case {
        const char* name;
        const char* cause;
    };
    std::vector<Case> cases = {{"MYOB Suppliers", "is a symbolic link"}};
    // Permissions do not stop the superuser, who can open any folder.
    if (::geteuid() != 0) cases.push_back({"MYOB Customers", "Permission denied"});
    const Obj folders = getObject(contacts, "Folders");
    for (const Case& c : cases) {
        const auto [number, text] = errorOf([&] { com::getDefault(folders.get(), {c.name}); });
        EXPECT_EQ(number, 75) << c.name;
        EXPECT_NE(text.find((contactsDir / c.name).string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    }
    ::chmod((contactsDir / "MYOB Customers").c_str(), 0700);
}

// A contact file that this user may not read: the system refuses to open it, and it belongs to
// `owner` as the store looks at it (a test may make no file another user's).
class UnreadableContact : public testenv::ScopedSystemCallHook {
public:
    UnreadableContact(std::string name, uid_t owner)
        : ScopedSystemCallHook([name](const testenv::SystemCall& call) {
              return call.kind == testenv::SystemCall::Open && call.name == name ? EACCES : 0;
          }),
          name_(std::move(name)),
          owner_(owner) {}
    int fstatat(int dirFd, const char* name, struct stat* st, int flags) override {
        const int result = ScopedSystemCallHook::fstatat(dirFd, name, st, flags);
        if (result == 0 && name == name_) st->st_uid = owner_;
        return result;
    }

private:
    std::string name_;
    uid_t owner_;
};

// A contact the transfer's user may not read may hold any card: the search stops there, rather
// than let the card get a second contact, and its error says whose file it is and what to do:
// every contact must be readable and writable by the user who runs the transfer.
TEST_F(OutlookAddressBook, AContactThisUserMayNotReadIsNamedWithItsOwnerAndWhatToDo) {
    addItem(contacts, {{"FullName", "Anna Smith"}, {"User3", "SmiA001"}});
    com::call(contacts.get(), "Flush");
    ASSERT_EQ(itemFiles(contactsDir).size(), 1u);
    const std::filesystem::path contact = itemFiles(contactsDir)[0];
    const std::string quoted = "'" + contact.string() + "'";
    ::chmod(contact.c_str(), 0200);

    const auto nameOf = [](uid_t uid) {
        const passwd* entry = ::getpwuid(uid);
        return entry ? std::string(entry->pw_name) : "user " + std::to_string(uid);
    };
    const uid_t self = ::geteuid();
    const std::string runner = nameOf(self);
    // A user the system knows, other than this one and root; and a number it knows no user by.
    uid_t other = 0;
    for (const char* name : {"nobody", "daemon", "bin"})
        if (const passwd* entry = ::getpwnam(name); entry && entry->pw_uid != self && entry->pw_uid != 0) {
            other = entry->pw_uid;
            break;
        }
    ASSERT_NE(other, 0u) << "no user here but this one and root";
    uid_t unknown = 3999999;
    while (::getpwuid(unknown)) ++unknown;
    struct Case {
        std::string name;
        uid_t owner;
        std::vector<std::string> told;
    };
    const std::string rule = "; every contact in the address book must be readable and writable by the user who runs the transfer";
    std::vector<Case> cases = {
        {"this user's own", self,
         {". It is " + runner + "'s own, but its mode (0200) does not let " + runner + " read it" + rule,
          "chmod u+rw " + quoted + ", then run the transfer again"}},
        {"another user's", other,
         {". It belongs to " + nameOf(other) + " (mode 0200), and this transfer runs as " + runner + rule,
          "have " + nameOf(other) + " or root let " + runner + " read and write it",
          "chmod g+rw " + quoted, "or move it out of the address book, then run the transfer again"}},
        {"a user the system does not know", unknown,
         {". It belongs to user " + std::to_string(unknown) + " (mode 0200)", "have user " + std::to_string(unknown) + " or root"}},
    };
    // Root's file is root's alone to let others read.
    if (self != 0) cases.push_back({"root's", 0, {". It belongs to root (mode 0200)", "have root let " + runner + " read and write"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();  // the file is read anew
        const UnreadableContact unreadable(contact.filename().string(), c.owner);
        const auto [number, text] = errorOf([&] { find(contacts, "[User3] = \"SmiA001\""); });
        EXPECT_EQ(number, 75);
        EXPECT_EQ(text.rfind("Could not read the contact file \"" + contact.string() + "\": " + std::strerror(EACCES), 0), 0u)
            << text;
        for (const std::string& told : c.told) EXPECT_NE(text.find(told), std::string::npos) << told << "\n" << text;
    }
    ::chmod(contact.c_str(), 0600);
    reopen();
    EXPECT_NE(objectOf(find(contacts, "[User3] = \"SmiA001\"")), Obj()) << "readable again, the contact is found";
}

}  // namespace
}  // namespace contactstore::outlook_test
