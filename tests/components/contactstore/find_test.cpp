// Find: the filter texts, case-insensitive matching, first match, and the index kept current.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contactstore/find_filter.hpp"
#include "test_support.hpp"

namespace contactstore::test {
namespace {

TEST(FindFilterParsing, AcceptsTheKeyFiltersWithDoubledQuotesAndBlanks) {
    const std::vector<std::tuple<std::string, Property, std::string>> cases = {
        {"[User3] = \"SmiA234\"", Property::User3, "SmiA234"},
        {"[User2] = \"MYOB12\"", Property::User2, "MYOB12"},
        {"[FullName] = \"Anna \"\"Ann\"\" Smith\"", Property::FullName, "Anna \"Ann\" Smith"},
        {"[fullname]=\"x\"", Property::FullName, "x"},
        {"  [User3]  =   \"\"  ", Property::User3, ""},
        {"[FullName] = \"\"\"\"", Property::FullName, "\""},
        {"[FullName] = \"a = [b]\"", Property::FullName, "a = [b]"},
    };
    for (const auto& [text, property, value] : cases) {
        const FindFilter f = parseFindFilter(text);
        EXPECT_EQ(f.property, property) << text;
        EXPECT_EQ(f.value, value) << text;
    }
}

TEST(FindFilterParsing, RaisesForFiltersItCannotParse) {
    for (const char* bad : {"", "User3 = \"x\"", "[User3 = \"x\"", "[User3] \"x\"", "[User3] = x", "[User3] = \"x",
                            "[User3] = \"x\" AND [User2] = \"y\"", "[User3] = \"a\"b\"", "[User3] = 'x'"}) {
        try {
            parseFindFilter(bad);
            ADD_FAILURE() << "parsed: " << bad;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 5) << bad;
            EXPECT_NE(e.description().find("filter"), std::string::npos) << e.description();
        }
    }
    try {
        parseFindFilter("[Nickname] = \"x\"");
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 438);
    }
}

class Find : public FolderTest {
protected:
    // Saves a new item and returns its file name.
    std::string saved(const std::string& fullName, const std::string& user3, const std::string& user2 = "") {
        ContactItem item = folder->addItem();
        item.set("FullName", fullName);
        item.set("User3", user3);
        item.set("User2", user2);
        item.save();
        return item.fileName();
    }
};

TEST_F(Find, MatchesStoredItemsIgnoringLetterCase) {
    const std::string anna = saved("Anna \"Ann\" Smith", "SmiA234", "MYOB1");
    saved("\xC3\x89mile Zo\xC3\xAB", "ZoE001", "MYOB2");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[User3] = \"SmiA234\"", anna},
        {"[User3] = \"smia234\"", anna},
        {"[User2] = \"myob1\"", anna},
        {"[FullName] = \"ANNA \"\"ANN\"\" SMITH\"", anna},
        {"[FullName] = \"\xC3\xA9MILE ZO\xC3\x8B\"", ""},  // checked by name below
    };
    for (const auto& [filter, file] : cases) {
        const auto found = folder->find(filter);
        ASSERT_TRUE(found) << filter;
        if (!file.empty()) {
            EXPECT_EQ(found->fileName(), file) << filter;
        }
    }
    EXPECT_EQ(folder->find("[FullName] = \"\xC3\xA9MILE ZO\xC3\x8B\"")->get("User3"), "ZoE001");
    EXPECT_FALSE(folder->find("[User3] = \"SmiA23\""));
    EXPECT_FALSE(folder->find("[User3] = \"SmiA234 \""));
}

TEST_F(Find, ReturnsAFullStoredItemThatCanBeChangedAndSaved) {
    ContactItem original = folder->item(saved("Anna Smith", "SmiA234"));
    original.set("Body", "notes\r\n");
    original.save();
    auto found = folder->find("[User3] = \"SmiA234\"");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isSaved());
    EXPECT_EQ(found->get("Body"), "notes\r\n");
    found->set("CompanyName", "Acme");
    found->save();
    EXPECT_EQ(found->fileName(), original.fileName());
    EXPECT_EQ(folder->count(), 1u);
}

TEST_F(Find, UnsavedItemsAreNotFound) {
    ContactItem item = folder->addItem();
    item.set("User3", "Pending");
    EXPECT_FALSE(item.isSaved());
    EXPECT_FALSE(folder->find("[User3] = \"Pending\""));
    EXPECT_EQ(folder->count(), 0u);
    item.save();
    EXPECT_TRUE(folder->find("[User3] = \"Pending\""));
}

TEST_F(Find, ReturnsTheFirstSavedOfSeveralMatches) {
    const std::string first = saved("Same Name", "K1");
    saved("Same Name", "K2");
    saved("same name", "K3");
    EXPECT_EQ(folder->find("[FullName] = \"Same Name\"")->get("User3"), "K1");
    reopen();
    EXPECT_EQ(folder->find("[FullName] = \"Same Name\"")->fileName(), first);
}

TEST_F(Find, TheIndexFollowsEverySave) {
    ContactItem item = folder->item(saved("Old Name", "OldKey"));
    item.set("FullName", "New Name");
    item.set("User3", "NewKey");
    item.save();
    EXPECT_FALSE(folder->find("[User3] = \"OldKey\""));
    EXPECT_FALSE(folder->find("[FullName] = \"Old Name\""));
    EXPECT_EQ(folder->find("[User3] = \"NewKey\"")->fileName(), item.fileName());
    EXPECT_EQ(folder->find("[FullName] = \"new name\"")->fileName(), item.fileName());

    // An item found and re-saved through another object updates the same index.
    auto found = folder->find("[User3] = \"NewKey\"");
    found->set("User3", "Third");
    found->save();
    EXPECT_FALSE(folder->find("[User3] = \"NewKey\""));
    EXPECT_TRUE(folder->find("[User3] = \"Third\""));
}

// Files enter the index in load order, then in save order; "first" is file-name order all the
// same, whether a file's name sorts before, between or after the names indexed before it.
TEST_F(Find, TheFirstMatchIsInFileNameOrderWhateverOrderFilesWereIndexedIn) {
    const auto card = [](const std::string& fullName, const std::string& user3) {
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fullName + "\r\nX-TESSALINE-USER3:" + user3 + "\r\nEND:VCARD\r\n";
    };
    // New items' names (time-ordered UIDs, "0..." for centuries yet) sort before these two.
    writeFile(dir.path() / "5-other.vcf", card("Five", "K"));
    writeFile(dir.path() / "z-other.vcf", card("Zed", "K"));
    const auto firstWith = [&](const std::string& user3) -> std::string {
        const std::optional<ContactItem> found = folder->find("[User3] = \"" + user3 + "\"");
        return found ? found->fileName() : std::string("(none)");
    };
    EXPECT_EQ(firstWith("K"), "5-other.vcf");

    ContactItem early = folder->addItem();  // indexed last, sorts first
    early.set("FullName", "Early");
    early.set("User3", "K");
    early.save();
    ASSERT_LT(early.fileName(), "5-other.vcf");
    EXPECT_EQ(firstWith("K"), early.fileName());

    // A save that changes no indexed value, or only their letter case, leaves it first.
    early.set("CompanyName", "Acme");
    early.save();
    EXPECT_EQ(firstWith("K"), early.fileName());
    early.set("User3", "k");
    early.save();
    EXPECT_EQ(firstWith("K"), early.fileName());
    EXPECT_EQ(folder->find("[FullName] = \"early\"")->fileName(), early.fileName());

    // Moved to another key, it gives way to the next file of the old one.
    early.set("User3", "Other");
    early.save();
    EXPECT_EQ(firstWith("K"), "5-other.vcf");
    EXPECT_EQ(firstWith("Other"), early.fileName());

    // A file removed behind the index's back gives way too, and a later new item sorts
    // between the earlier one and the remaining old file.
    std::filesystem::remove(dir.path() / "5-other.vcf");
    EXPECT_EQ(firstWith("K"), "z-other.vcf");
    ContactItem later = folder->addItem();
    later.set("User3", "K");
    later.save();
    EXPECT_EQ(firstWith("K"), later.fileName());
    EXPECT_EQ(folder->itemFileNames(), (std::vector<std::string>{early.fileName(), later.fileName(), "z-other.vcf"}));

    // Back on the first key, the earlier item is first again; the index agrees with a fresh load.
    early.set("User3", "K");
    early.save();
    EXPECT_EQ(firstWith("K"), early.fileName());
    const std::string earlyName = early.fileName(), laterName = later.fileName();
    early = ContactItem();  // let go of the folder
    later = ContactItem();
    reopen();
    EXPECT_EQ(firstWith("K"), earlyName);
    EXPECT_EQ(firstWith("Other"), "(none)");
    EXPECT_EQ(folder->itemFileNames(), (std::vector<std::string>{earlyName, laterName, "z-other.vcf"}));
}

TEST_F(Find, AnswersFromTheIndexAndCopesWithFilesChangedBehindItsBack) {
    const std::string a = saved("A", "KeyA");
    const std::string b = saved("B", "KeyB");
    // A file added by someone else after the index was built is not seen...
    writeFile(dir.path() / "late.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Late\r\nEND:VCARD\r\n");
    EXPECT_FALSE(folder->find("[FullName] = \"Late\""));
    // ...a file spoiled since is skipped and reported, and the search goes on...
    writeFile(dir.path() / a, "garbage");
    const std::string c = saved("C", "KeyA");
    EXPECT_EQ(folder->find("[User3] = \"KeyA\"")->fileName(), c);
    ASSERT_EQ(folder->skippedFiles().size(), 1u);
    EXPECT_EQ(folder->skippedFiles()[0].path.filename(), a);
    EXPECT_EQ(readFile(dir.path() / a), "garbage");
    // ...and a deleted file is no longer found.
    std::filesystem::remove(dir.path() / b);
    EXPECT_FALSE(folder->find("[User3] = \"KeyB\""));
    // A fresh start sees the late file.
    reopen();
    EXPECT_TRUE(folder->find("[FullName] = \"Late\""));
}

TEST_F(Find, RaisesForPropertiesThatAreNotSearchable) {
    try {
        folder->find("[CompanyName] = \"Acme\"");
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_NE(e.description().find("CompanyName"), std::string::npos);
    }
}

}  // namespace
}  // namespace contactstore::test
