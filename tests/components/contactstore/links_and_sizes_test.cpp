// Entries a folder must not trust: symbolic links are never followed (as sub-folders or as
// item files, for reading or for writing), and files larger than any card are not read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contactstore/vcard_card.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

const std::string kOutsideCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:outside\r\nFN:Outside\r\nX-TESSALINE-USER3:Out1\r\nEND:VCARD\r\n";

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class Links : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        fs::create_directory(outside.path() / "etc");
        writeFile(outside.path() / "etc" / "passwd", "root:x:0:0\n");
        writeFile(outside.path() / "card.vcf", kOutsideCard);
        ::chmod((outside.path() / "card.vcf").c_str(), 0644);
    }
    // Everything outside the address book, as it was before the test.
    void expectOutsideUntouched() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(outside.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"card.vcf", "etc", "passwd"}));
        EXPECT_EQ(readFile(outside.path() / "card.vcf"), kOutsideCard);
        EXPECT_EQ(modeOf(outside.path() / "card.vcf"), 0644u);
    }

    TempDir outside;
};

TEST_F(Links, ASubFolderThatIsALinkIsNoFolderOfTheStore) {
    const std::vector<std::pair<const char*, fs::path>> links = {
        {"MYOB Suppliers", outside.path() / "etc"},          // a directory elsewhere
        {"MYOB Employees", outside.path() / "card.vcf"},     // a file
        {"MYOB Personal", outside.path() / "missing"},       // nothing at all
    };
    for (const auto& [name, target] : links) fs::create_symlink(target, dir.path() / name);
    folder->addFolder("MYOB Customers");

    EXPECT_EQ(folder->folderNames(), std::vector<std::string>{"MYOB Customers"});
    for (const auto& [name, target] : links) {
        for (const std::string& asked : {std::string(name), vb::foldCase(name)}) {
            const auto [lookup, lookupText] = errorOf([&] { folder->folder(asked); });
            EXPECT_EQ(lookup, 75) << asked;
            EXPECT_NE(lookupText.find("symbolic link"), std::string::npos) << lookupText;
            EXPECT_NE(lookupText.find(name), std::string::npos) << lookupText;
            const auto [add, addText] = errorOf([&] { folder->addFolder(asked); });
            EXPECT_EQ(add, 75) << asked;
            EXPECT_NE(addText.find("symbolic link"), std::string::npos) << addText;
        }
        EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
    }
    expectOutsideUntouched();
}

TEST_F(Links, AnItemFileThatIsALinkIsNeitherReadNorWritten) {
    fs::create_symlink(outside.path() / "card.vcf", dir.path() / "linked.vcf");
    fs::create_symlink(outside.path() / "etc" / "passwd", dir.path() / "passwd.vcf");
    EXPECT_EQ(folder->count(), 0u);
    EXPECT_FALSE(folder->find("[User3] = \"Out1\""));
    const std::vector<SkippedFile> skipped = folder->skippedFiles();
    ASSERT_EQ(skipped.size(), 2u);
    for (const SkippedFile& s : skipped) EXPECT_NE(s.reason.find("symbolic link"), std::string::npos) << s.reason;
    EXPECT_EQ(errorOf([&] { folder->item("linked.vcf"); }).first, 75);

    // Saving around them writes neither them nor what they point at.
    ContactItem item = folder->addItem();
    item.set("User3", "Out1");
    item.save();
    EXPECT_EQ(folder->count(), 1u);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "linked.vcf"));
    expectOutsideUntouched();
}

TEST_F(Links, AReplacedItemKeepsItsOwnModeAndNeverWritesThroughALink) {
    ContactItem kept = folder->addItem();
    kept.set("FullName", "Kept Mode");
    kept.save();
    ::chmod(fileOf(kept).c_str(), 0640);
    kept.set("FullName", "Kept Mode Again");
    kept.save();
    EXPECT_EQ(modeOf(fileOf(kept)), 0640u);

    // An item whose file another program swapped for a link since it was read: the save is
    // neither written through the link nor put in its place; the link is left as it is, and
    // named among the files the store could not use.
    ContactItem swapped = folder->addItem();
    swapped.set("FullName", "Swapped");
    swapped.save();
    fs::remove(fileOf(swapped));
    fs::create_symlink(outside.path() / "card.vcf", fileOf(swapped));
    swapped.set("FullName", "Swapped Again");
    swapped.save();
    EXPECT_TRUE(fs::is_symlink(fileOf(swapped)));
    expectOutsideUntouched();
    ASSERT_EQ(folder->skippedFiles().size(), 1u);
    EXPECT_EQ(folder->skippedFiles()[0].path, dir.path() / swapped.fileName());
    EXPECT_NE(folder->skippedFiles()[0].reason.find("symbolic link"), std::string::npos);
}

// Sets the process's umask for one test and puts the old one back.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t old_;
};

// The mode an item file ends with does not depend on the umask: a new item is 0600 even when
// the umask would have withheld some of that, and a replaced item keeps its own mode even when
// the umask would withhold it from a file created afresh.
TEST_F(Links, ItemModesDoNotDependOnTheUmask) {
    struct Case {
        mode_t umask;
        std::optional<mode_t> before;  // the mode the stored file is given before it is replaced
        mode_t after;
    };
    const std::vector<Case> cases = {
        {022, std::nullopt, 0600}, {077, std::nullopt, 0600}, {0277, std::nullopt, 0600}, {0, std::nullopt, 0600},
        {077, 0640, 0640},         {0277, 0600, 0600},        {022, 0444, 0444},         {022, 0604, 0604},
        {0, 0600, 0600},
    };
    for (const Case& c : cases) {
        const auto octal = [](mode_t m) {
            char text[8];
            std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(m));
            return std::string(text);
        };
        const std::string label = "umask " + octal(c.umask) + ", before " + (c.before ? octal(*c.before) : "new");
        ContactItem item = folder->addItem();
        item.set("FullName", "Mode");
        if (c.before) {
            item.save();
            ASSERT_EQ(::chmod(fileOf(item).c_str(), *c.before), 0) << label;
        }
        {
            const UmaskGuard guard(c.umask);
            item.set("FullName", "Mode Saved");
            item.save();
        }
        EXPECT_EQ(modeOf(fileOf(item)), c.after) << label;
        EXPECT_NE(readFile(fileOf(item)).find("FN:Mode Saved"), std::string::npos) << label;
    }
}

// Item files of sizes around the limit and entries that are no files at all.
class DamagedEntries : public FolderTest {};

// A valid card of exactly `size` bytes (a long NOTE pads it).
std::string cardOfSize(std::size_t size) {
    const std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Padded\r\nNOTE:";
    const std::string tail = "\r\nEND:VCARD\r\n";
    return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

// A file of `size` bytes that starts like a card, its bytes never written (a sparse file).
void makeSparseCard(const fs::path& file, std::size_t size) {
    writeFile(file, cardOfSize(200));
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

TEST_F(DamagedEntries, FilesLargerThanAnyCardAndOddEntriesAreSkippedUnread) {
    // Notes of megabytes are no reason to skip a card (the store once took only 1 MiB).
    writeFile(dir.path() / "large.vcf", cardOfSize(std::size_t{3} << 20));
    makeSparseCard(dir.path() / "too-large.vcf", vcard::kMaxCardBytes + 1);
    makeSparseCard(dir.path() / "sparse.vcf", std::size_t{512} << 20);  // judged by its size, never read
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.vcf").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "directory.vcf");

    EXPECT_EQ(folder->count(), 1u);
    EXPECT_EQ(folder->itemFileNames(), std::vector<std::string>{"large.vcf"});
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"directory.vcf", "is a folder"},
        {"fifo.vcf", "not a regular file"},
        {"sparse.vcf", "larger than any contact card"},
        {"too-large.vcf", "larger than any contact card"},
    };
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const SkippedFile& s : folder->skippedFiles()) skipped.emplace_back(s.path.filename(), s.reason);
    std::sort(skipped.begin(), skipped.end());
    ASSERT_EQ(skipped.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(skipped[i].first, expected[i].first);
        EXPECT_NE(skipped[i].second.find(expected[i].second), std::string::npos) << skipped[i].second;
    }
    EXPECT_EQ(fs::file_size(dir.path() / "sparse.vcf"), std::uintmax_t{512} << 20);
}

// The limit itself, judged exactly, on a small one.
TEST_F(DamagedEntries, AFileIsReadUpToTheLimitAndNoFurther) {
    const Directory directory = Directory::open(dir.path());
    constexpr std::size_t kLimit = 300;
    for (const std::size_t size : {kLimit - 1, kLimit, kLimit + 1}) {
        writeFile(dir.path() / "card.vcf", cardOfSize(size));
        const FileRead read = directory.readFile("card.vcf", kLimit);
        if (size <= kLimit) {
            EXPECT_EQ(read.outcome, FileRead::Outcome::Read) << size << ": " << read.problem;
            EXPECT_EQ(read.text.size(), size);
        } else {
            EXPECT_EQ(read.outcome, FileRead::Outcome::Unusable) << size;
            EXPECT_NE(read.problem.find("larger than any contact card (over 300 bytes)"), std::string::npos)
                << read.problem;
            EXPECT_EQ(read.text, "");
        }
    }
}

// A card with 1.1 MB of notes, as a company file may hold, is saved, found, read back whole and
// saved again.
TEST_F(DamagedEntries, ACardWithMegabytesOfNotesIsStoredAndStoredAgain) {
    std::string notes;
    while (notes.size() < 1'100'000) notes += "Visited on site, key under the mat; call first.\r\n";
    {
        ContactItem item = folder->addItem();
        item.set("FullName", "Long Notes");
        item.set("Body", notes);
        item.save();
    }
    reopen();
    std::optional<ContactItem> found = folder->find("[FullName] = \"Long Notes\"");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->get("Body"), notes);
    found->set("Body", notes + "Moved.");
    found->save();
    found.reset();
    reopen();
    EXPECT_EQ(folder->count(), 1u);
    EXPECT_EQ(folder->find("[FullName] = \"Long Notes\"")->get("Body"), notes + "Moved.");
    EXPECT_TRUE(folder->skippedFiles().empty());
}

TEST_F(DamagedEntries, AnItemTooLargeForACardIsRefusedNotWritten) {
    ContactItem item = folder->addItem();
    item.set("Body", std::string(vcard::kMaxCardBytes, 'b'));
    const auto [number, text] = errorOf([&] { item.save(); });
    EXPECT_EQ(number, 5);
    EXPECT_NE(text.find("contact card"), std::string::npos) << text;
    EXPECT_FALSE(item.isSaved());
    folder->flush();
    const std::vector<fs::path> left(fs::directory_iterator(dir.path()), fs::directory_iterator{});
    EXPECT_EQ(left, std::vector<fs::path>{dir.path() / AddressBook::kLockFileName}) << "only the book's lock";
}

}  // namespace
}  // namespace contactstore::test
