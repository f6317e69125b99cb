// Find: the filter texts, case-insensitive matching, first match, and the index kept current.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contactstore/find_filter.hpp"
#include "later_clock.hpp"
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

// Letter case across scripts, folded as the whole system folds it (vb::foldCase): a name
// stored in one case is found in another, by Find and by sub-folder look-up alike.
struct CaseRow {
    const char* script;
    const char* stored;
    const char* searched;
    std::optional<bool> found;  // nullopt: as the runtime's folding has it, whatever that is
};
const std::vector<CaseRow>& caseRows() {
    static const std::vector<CaseRow> rows = {
        {"Latin", "\xC3\x89mile Zo\xC3\xAB", "\xC3\x89MILE ZO\xC3\x8B", true},                // Émile Zoë
        {"Latin Extended-A", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\x93" "D\xC5\xB9", true},  // Łódź
        {"Vietnamese", "Nguy\xE1\xBB\x85n Anna", "NGUY\xE1\xBB\x84N ANNA", true},              // Nguyễn Anna
        {"Vietnamese without its marks", "Nguy\xE1\xBB\x85n Anna", "NGUYEN ANNA", false},
        {"Greek", "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91", true},  // Σοφία
        // ς is a letter of its own to the runtime's folding (the locale's lower case), which
        // does not make it σ: the store agrees with the runtime, whichever way it folds.
        {"Greek final sigma", "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82", "\xCE\x9D\xCE\x8A\xCE\x9A\xCE\x9F\xCE\xA3",
         std::nullopt},                                                                          // Νίκος
        {"Cyrillic", "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB8\xD0\xBD", "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x98\xD0\x9D", true},  // Ёлкин
        {"Armenian", "\xD4\xB1\xD6\x80\xD5\xA1\xD5\xB4", "\xD4\xB1\xD5\x90\xD4\xB1\xD5\x84", true},  // Արամ
        {"Georgian", "\xE1\x83\x92\xE1\x83\x98\xE1\x83\x9D", "\xE1\xB2\x92\xE1\xB2\x98\xE1\xB2\x9D", true},  // გიო
        {"Cherokee", "\xEA\xAD\xB0\xEA\xAD\xB6", "\xE1\x8E\xA0\xE1\x8E\xA6", true},  // ꭰꭶ / ᎠᎦ
        {"Latin digraph", "\xC7\x85" "emal", "\xC7\x84" "EMAL", true},                            // ǅemal
        {"sharp s, one letter", "Stra\xC3\x9F" "e", "STRASSE", false},
        {"no case", "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E", "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E", true},  // 山田 太郎
        {"no case, another name", "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E", "\xE5\xB1\xB1\xE7\x94\xB0 \xE6\xAC\xA1\xE9\x83\x8E", false},
    };
    return rows;
}

TEST_F(Find, FoldsLetterCaseAsTheWholeSystemDoesInEveryScript) {
    for (const CaseRow& row : caseRows()) {
        SCOPED_TRACE(row.script);
        const bool runtime = vb::foldCase(row.stored) == vb::foldCase(row.searched);
        if (row.found) {
            EXPECT_EQ(runtime, *row.found) << "the runtime's folding";
        }
        const std::string file = saved(row.stored, row.script);
        const std::optional<ContactItem> found = folder->find("[FullName] = \"" + std::string(row.searched) + "\"");
        EXPECT_EQ(found.has_value(), runtime);
        if (found) {
            EXPECT_EQ(found->fileName(), file);
        }
        EXPECT_TRUE(folder->find("[FullName] = \"" + std::string(row.stored) + "\""));
        ContactItem item = folder->item(file);
        item.set("FullName", "renamed");
        item.save();  // out of the way of the next rows
    }
}

TEST_F(Find, SubFoldersAreLookedUpWithTheSameFolding) {
    std::set<std::string> made;
    for (const CaseRow& row : caseRows()) {
        SCOPED_TRACE(row.script);
        if (made.insert(row.stored).second) folder->addFolder(row.stored);
        const bool runtime = vb::foldCase(row.stored) == vb::foldCase(row.searched);
        std::string name;
        int error = 0;
        try {
            name = folder->folder(row.searched)->name();
        } catch (const vb::Error& e) {
            error = e.number();
        }
        if (runtime) {
            EXPECT_EQ(name, row.stored);
        } else {
            EXPECT_EQ(error, -2147221233);  // not found
        }
    }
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
    folder->flush();
    // A file added by someone else after the index was built is not seen...
    writeFile(dir.path() / "late.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Late\r\nEND:VCARD\r\n");
    EXPECT_FALSE(folder->find("[FullName] = \"Late\""));
    // ...a file spoiled since (and not a moment ago, while another program may still be writing
    // it) is skipped and reported, and the search goes on...
    writeFile(dir.path() / a, "garbage");
    const std::string c = saved("C", "KeyA");
    {
        const testenv::LaterClock later(60'000'000'000);
        EXPECT_EQ(folder->find("[User3] = \"KeyA\"")->fileName(), c);
    }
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
