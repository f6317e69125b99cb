// Files written by other programs: lines the store does not understand survive a re-save
// byte for byte and in place; files that are not valid vCards are skipped, reported and
// never written.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "later_clock.hpp"
#include "test_support.hpp"

namespace contactstore::test {
namespace {

const std::string kForeignCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Other Program//EN\r\n"
    "UID:foreign-1\r\n"
    "FN:Anna Smith\r\n"
    "N:Smith;Anna;Maria;Dr.;\r\n"
    "NICKNAME:Annie\r\n"
    "item1.EMAIL;type=INTERNET:anna@group.example\r\n"
    "item1.X-ABLabel:_$!<Other>!$_\r\n"
    "EMAIL;TYPE=INTERNET,HOME;PREF=1:anna@example.org\r\n"
    "EMAIL;TYPE=INTERNET,WORK:second@example.org\r\n"
    "TEL;TYPE=PAGER:111\r\n"
    "TEL;TYPE=CELL:0400 000 000\r\n"
    "ADR;TYPE=WORK:PO Box 1;Suite 5;1 Main St;Sydney;NSW;2000;Australia\r\n"
    "X-UNKNOWN;PARAM=\"a;b:c\":value with \\, escapes \r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx\r\n"
    " MjM0NTY3ODk=\r\n"
    "BDAY:1980-01-02\r\n"
    "END:VCARD\r\n";

// The lines of `text`, keeping folded continuations as their own lines.
std::vector<std::string> physicalLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

class ForeignFiles : public FolderTest {};

TEST_F(ForeignFiles, ReadsTheStandardLinesItUnderstands) {
    writeFile(dir.path() / "foreign.vcf", kForeignCard);
    ContactItem item = folder->item("foreign.vcf");
    EXPECT_EQ(item.uid(), "foreign-1");
    EXPECT_EQ(item.get("FullName"), "Anna Smith");
    EXPECT_EQ(item.get("FirstName"), "Anna");
    EXPECT_EQ(item.get("LastName"), "Smith");
    EXPECT_EQ(item.get("Email1Address"), "anna@example.org");  // the grouped line is not taken
    EXPECT_EQ(item.get("MobileTelephoneNumber"), "0400 000 000");
    EXPECT_EQ(item.get("BusinessAddressStreet"), "1 Main St");
    EXPECT_EQ(item.get("BusinessAddressCountry"), "Australia");
}

TEST_F(ForeignFiles, AnUnchangedReSaveRewritesTheFileIdentically) {
    writeFile(dir.path() / "foreign.vcf", kForeignCard);
    ContactItem item = folder->item("foreign.vcf");
    item.save();
    folder->flush();
    EXPECT_EQ(readFile(dir.path() / "foreign.vcf"), kForeignCard);
}

TEST_F(ForeignFiles, ReSavingAChangedItemKeepsEveryUnknownLineByteForByteInPlace) {
    writeFile(dir.path() / "foreign.vcf", kForeignCard);
    {
        ContactItem item = folder->item("foreign.vcf");
        item.set("FirstName", "Anne");
        item.set("BusinessAddressStreet", "2 Side St");
        item.set("Email1Address", "");
        item.set("User3", "SmiA001");
        item.save();
    }
    folder->flush();

    const std::vector<std::string> lines = physicalLines(readFile(dir.path() / "foreign.vcf"));
    const std::vector<std::string> expected = {
        "BEGIN:VCARD",
        "VERSION:3.0",
        "PRODID:-//Other Program//EN",
        "UID:foreign-1",
        "FN:Anna Smith",
        "N:Smith;Anne;Maria;Dr.;",  // name parts the store does not own stay
        "NICKNAME:Annie",
        "item1.EMAIL;type=INTERNET:anna@group.example",
        "item1.X-ABLabel:_$!<Other>!$_",
        "EMAIL;TYPE=INTERNET,HOME;PREF=1:",  // emptied, kept so the next one is not read instead
        "EMAIL;TYPE=INTERNET,WORK:second@example.org",
        "TEL;TYPE=PAGER:111",
        "TEL;TYPE=CELL:0400 000 000",
        "ADR;TYPE=WORK:PO Box 1;Suite 5;2 Side St;Sydney;NSW;2000;Australia",
        "X-UNKNOWN;PARAM=\"a;b:c\":value with \\, escapes ",
        "PHOTO;ENCODING=b;TYPE=JPEG:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAx",
        " MjM0NTY3ODk=",
        "BDAY:1980-01-02",
        "X-TESSALINE-USER3:SmiA001",
        "END:VCARD",
    };
    EXPECT_EQ(lines, expected);

    reopen();
    ContactItem again = folder->item("foreign.vcf");
    EXPECT_EQ(again.get("FirstName"), "Anne");
    EXPECT_EQ(again.get("Email1Address"), "");
    EXPECT_EQ(again.get("BusinessAddressStreet"), "2 Side St");
}

TEST_F(ForeignFiles, AnotherProgramsEditOfAStandardLineWinsOverAStaleExactCopy) {
    std::string fileName;
    {
        ContactItem item = folder->addItem();
        item.set("Categories", "Red,Blue");
        item.set("Body", "one\ntwo");
        item.save();
        fileName = item.fileName();
    }
    folder->flush();
    std::string text = readFile(dir.path() / fileName);
    ASSERT_NE(text.find("CATEGORIES:Red,Blue\r\n"), std::string::npos);
    text.replace(text.find("CATEGORIES:Red,Blue"), 19, "CATEGORIES:Red,Green");
    writeFile(dir.path() / fileName, text);
    reopen();
    ContactItem again = folder->item(fileName);
    EXPECT_EQ(again.get("Categories"), "Red, Green");
    EXPECT_EQ(again.get("Body"), "one\ntwo");  // its copy still agrees with NOTE
}

TEST_F(ForeignFiles, LineFeedOnlyFilesAndVersion4AreRead) {
    writeFile(dir.path() / "lf.vcf", "BEGIN:VCARD\nVERSION:4.0\nFN:Lf Only\nX-TESSALINE-USER3:K\nEND:VCARD\n");
    ContactItem item = folder->item("lf.vcf");
    EXPECT_EQ(item.get("FullName"), "Lf Only");
    EXPECT_EQ(item.get("User3"), "K");
    EXPECT_EQ(item.uid(), "");
    item.save();
    folder->flush();
    const std::string text = readFile(dir.path() / "lf.vcf");
    EXPECT_NE(text.find("VERSION:4.0\r\n"), std::string::npos);
    EXPECT_NE(text.find("UID:lf\r\n"), std::string::npos);
}

// The store writes one X-TESSALINE line per property; a file holding two (a merge, a hand edit)
// reads the first, and whatever value is set next must read back, never a stale copy.
struct DuplicateCase {
    const char* label;
    std::vector<std::string> privateLines;  // between the card's FN line and its end
    const char* property;
    const char* readFirst;                       // the value the file reads as
    std::optional<std::string> set;              // the value set before saving, if any
    std::vector<std::string> privateLinesAfter;  // the X-TESSALINE lines the saved file holds
};

std::vector<DuplicateCase> duplicateCases() {
    const std::vector<std::string> twoUser1 = {"X-TESSALINE-USER1:first", "X-TESSALINE-USER1:second"};
    const std::vector<std::string> twoMailing = {"X-TESSALINE-SELECTEDMAILINGADDRESS:2",
                                                 "X-TESSALINE-SELECTEDMAILINGADDRESS:3"};
    // Not base64: a line that reads as nothing is not the store's to drop.
    const std::string broken = "X-TESSALINE-USER1;ENCODING=b:*not base64*";
    return {
        {"set back to its default", twoUser1, "User1", "first", "", {}},
        {"set to a new value", twoUser1, "User1", "first", "third", {"X-TESSALINE-USER1:third"}},
        {"set to the value of the stale copy", twoUser1, "User1", "first", "second", {"X-TESSALINE-USER1:second"}},
        {"saved unchanged", twoUser1, "User1", "first", std::nullopt, {"X-TESSALINE-USER1:first"}},
        {"number set back to its default", twoMailing, "SelectedMailingAddress", "2", "0", {}},
        {"letter case of the name", {"x-tessaline-user1:first", "X-Tessaline-User1:second"}, "User1", "first", "", {}},
        {"an unreadable line first", {broken, "X-TESSALINE-USER1:second"}, "User1", "second", "", {broken}},
        {"an unreadable line between", {"X-TESSALINE-USER1:first", broken}, "User1", "first", "", {broken}},
    };
}

TEST_F(ForeignFiles, AStaleCopyOfAPrivateLineIsNeverReadAndGoesOnSave) {
    for (const DuplicateCase& c : duplicateCases()) {
        SCOPED_TRACE(c.label);
        std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:dup\r\nX-OTHER:kept\r\nFN:Dup\r\n";
        for (const std::string& line : c.privateLines) text += line + "\r\n";
        text += "END:VCARD\r\n";
        writeFile(dir.path() / "dup.vcf", text);
        reopen();
        {
            ContactItem item = folder->item("dup.vcf");
            EXPECT_EQ(item.get(c.property), c.readFirst);
            if (c.set) item.set(c.property, *c.set);
            item.save();
        }
        reopen();
        EXPECT_EQ(folder->item("dup.vcf").get(c.property), c.set.value_or(c.readFirst));
        std::vector<std::string> privateLines;
        bool otherKept = false;
        for (const std::string& line : physicalLines(readFile(dir.path() / "dup.vcf"))) {
            if (vb::ascii::equalsIgnoringCase(line.substr(0, 12), "X-TESSALINE-")) privateLines.push_back(line);
            otherKept = otherKept || line == "X-OTHER:kept";
        }
        EXPECT_EQ(privateLines, c.privateLinesAfter);
        EXPECT_TRUE(otherKept);
    }
}

// A card that names no UID gets one on save (its file name's stem), whether it has no UID line
// or an empty one; the UID then reads back, and the line stays where it was.
TEST_F(ForeignFiles, ACardWithAnEmptyUidGetsOneOnSave) {
    struct Case {
        const char* label;
        std::vector<std::string> uidLines;       // between VERSION and FN
        std::vector<std::string> uidLinesAfter;  // the UID lines the saved file holds there
    };
    const Case cases[] = {
        {"no UID line", {}, {}},
        {"an empty UID line", {"UID:"}, {"UID:nouid"}},
        {"a UID line of blanks", {"UID:  "}, {"UID:nouid"}},
        {"an empty UID line with a parameter", {"uid;VALUE=text:"}, {"UID;VALUE=text:nouid"}},
        {"two empty UID lines", {"UID:", "UID:"}, {"UID:nouid", "UID:"}},
        {"an empty UID line before a full one", {"UID:", "UID:kept"}, {"UID:", "UID:kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        for (const std::string& line : c.uidLines) text += line + "\r\n";
        text += "FN:No Uid\r\nEND:VCARD\r\n";
        writeFile(dir.path() / "nouid.vcf", text);
        reopen();
        const bool named = c.uidLines.size() == 2 && c.uidLines[1] == "UID:kept";
        folder->item("nouid.vcf").save();
        reopen();
        EXPECT_EQ(folder->item("nouid.vcf").uid(), named ? "kept" : "nouid");
        std::vector<std::string> lines = physicalLines(readFile(dir.path() / "nouid.vcf"));
        // A card without a UID line gains one after the lines it had.
        if (c.uidLines.empty()) {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "UID:nouid"), 1);
            continue;
        }
        const std::vector<std::string> expected = c.uidLinesAfter;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 2 + expected.size()), expected);
        EXPECT_EQ(lines[2 + expected.size()], "FN:No Uid");
    }
}

struct InvalidCase {
    const char* name;
    std::string text;
    const char* reasonPart;
};

TEST_F(ForeignFiles, InvalidFilesAreSkippedReportedAndNeverWritten) {
    const std::vector<InvalidCase> cases = {
        {"empty.vcf", "", "empty"},
        {"notvcard.vcf", "hello world\r\n", "BEGIN:VCARD"},
        {"noend.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\n", "END:VCARD"},
        {"two.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n",
         "more than one"},
        {"nested.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", "inside"},
        {"noversion.vcf", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n", "VERSION"},
        {"v21.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:x\r\nEND:VCARD\r\n", "2.1"},
        {"badline.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nthis is no content line\r\nEND:VCARD\r\n", "content line"},
        {"latin1.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\xEB\r\nEND:VCARD\r\n", "UTF-8"},
        {"orphan.vcf", " continued\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n", "continues"},
    };
    for (const InvalidCase& c : cases) writeFile(dir.path() / c.name, c.text);
    writeFile(dir.path() / "good.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good\r\nX-TESSALINE-USER3:dup\r\nEND:VCARD\r\n");

    {
        // A transfer later: no longer files another program emptied or cut short a moment ago.
        const testenv::LaterClock later(60'000'000'000);
        EXPECT_EQ(folder->count(), 1u);
    }
    const std::vector<SkippedFile> skipped = folder->skippedFiles();
    ASSERT_EQ(skipped.size(), cases.size());
    for (const InvalidCase& c : cases) {
        bool reported = false;
        for (const SkippedFile& s : skipped) {
            if (s.path.filename() == c.name) {
                reported = true;
                EXPECT_NE(s.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << s.reason;
            }
        }
        EXPECT_TRUE(reported) << c.name;
    }
    EXPECT_THROW(folder->item("v21.vcf"), vb::Error);

    // Saving and finding around them leaves them untouched.
    ContactItem item = folder->addItem();
    item.set("User3", "dup");
    item.save();
    ASSERT_TRUE(folder->find("[User3] = \"dup\""));
    folder->find("[User3] = \"dup\"")->save();
    folder->flush();
    for (const InvalidCase& c : cases) EXPECT_EQ(readFile(dir.path() / c.name), c.text) << c.name;
}

}  // namespace
}  // namespace contactstore::test
