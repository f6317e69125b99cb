// Every value written reads back exactly after a save and a fresh start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contactstore/errors.hpp"
#include "test_support.hpp"

namespace contactstore::test {
namespace {

struct RoundTripCase {
    const char* property;
    std::string value;
    std::string lineInFile;  // a line the file must hold ("" to skip the check)
};

std::vector<RoundTripCase> roundTripCases() {
    return {
        {"FullName", "Smith, Anna; Jr.", "FN:Smith\\, Anna\\; Jr."},
        {"FullName", "He said \"hi\"", "FN:He said \"hi\""},
        {"FullName", "C:\\path\\n", "FN:C:\\\\path\\\\n"},
        {"FullName", "Zo\xC3\xAB \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80", ""},
        {"FullName", "  padded  ", "FN:  padded  "},
        {"FirstName", "Anna;Maria", "N:;Anna\\;Maria;;;"},
        {"LastName", "O'Brien, Jr", "N:O'Brien\\, Jr;;;;"},
        {"CompanyName", "A; B, C", "ORG:A\\; B\\, C"},
        {"Body", "line1\r\nline2\r\n", "NOTE:line1\\nline2\\n"},
        {"Body", "user text\r\n-!MYOB NOTES!-\r\nnotes, with; marks", ""},
        {"Body", "bare line feed\nhere", "X-TESSALINE-BODY:bare line feed\\nhere"},
        {"Body", "carriage\rreturn", "X-TESSALINE-BODY;ENCODING=b:Y2FycmlhZ2UNcmV0dXJu"},
        {"Body", std::string(300, 'x') + "\xC3\xA9\xE2\x82\xAC" + std::string(100, 'y'), ""},
        {"Categories", "Red, Blue", "CATEGORIES:Red,Blue"},
        {"Categories", "Red,Blue", "X-TESSALINE-CATEGORIES:Red\\,Blue"},
        {"Categories", "Red, , Blue", "CATEGORIES:Red,Blue"},
        {"Categories", "Red,,Blue", ""},
        {"Categories", ", A", "CATEGORIES:A"},
        {"Categories", "  spaced  ", ""},
        {"MobileTelephoneNumber", "   ", "X-TESSALINE-MOBILETELEPHONENUMBER:   "},
        {"BusinessTelephoneNumber", " 02 9999 0000 ", "TEL;TYPE=WORK,VOICE:02 9999 0000"},
        {"HomeTelephoneNumber", "+61 (2) 9999-0000", "TEL;TYPE=HOME,VOICE:+61 (2) 9999-0000"},
        {"OtherTelephoneNumber", "555", "TEL;TYPE=X-OTHER,VOICE:555"},
        {"BusinessFaxNumber", "556", "TEL;TYPE=WORK,FAX:556"},
        {"BusinessAddressStreet", "1 Main St\r\nLevel 2", "ADR;TYPE=WORK:;;1 Main St\\nLevel 2;;;;"},
        {"HomeAddressState", "NSW, Australia", "ADR;TYPE=HOME:;;;;NSW\\, Australia;;"},
        {"OtherAddressPostalCode", "2000", "ADR;TYPE=X-OTHER:;;;;;2000;"},
        {"OtherAddressCountry", "Australia", ""},
        {"WebPage", "http://example.org/a,b;c?d=\\e", "URL:http://example.org/a\\,b\\;c?d=\\\\e"},
        {"Email1Address", "anna.smith@example.org", "EMAIL;TYPE=INTERNET:anna.smith@example.org"},
        {"FileAs", "Company, The", "X-TESSALINE-FILEAS:Company\\, The"},
        {"User1", "a\r\nb", ""},
        {"User2", "MYOB 7;8", "X-TESSALINE-USER2:MYOB 7\\;8"},
        {"User3", "SmiA234", "X-TESSALINE-USER3:SmiA234"},
        {"User4", "tab\tand\x01" "control", ""},
        {"User4", std::string("nul\0inside", 10), ""},
        {"SelectedMailingAddress", "2", "X-TESSALINE-SELECTEDMAILINGADDRESS:2"},
        {"SelectedMailingAddress", "0", ""},
    };
}

class RoundTrip : public FolderTest {};

TEST_F(RoundTrip, EachValueReadsBackExactlyAfterAFreshStart) {
    std::vector<std::string> files;
    for (const RoundTripCase& c : roundTripCases()) {
        ContactItem item = folder->addItem();
        item.set(c.property, c.value);
        item.save();
        files.push_back(item.fileName());
        if (!c.lineInFile.empty()) {
            EXPECT_NE(readFile(fileOf(item)).find("\r\n" + c.lineInFile + "\r\n"), std::string::npos)
                << c.property << " = " << c.value << "\n" << readFile(fileOf(item));
        }
    }
    reopen();
    const auto cases = roundTripCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ContactItem item = folder->item(files[i]);
        EXPECT_EQ(item.get(cases[i].property), cases[i].value) << cases[i].property;
        for (const PropertyInfo& other : allProperties()) {
            if (!vb::ascii::equalsIgnoringCase(other.name, cases[i].property)) {
                EXPECT_EQ(item.get(other.id), other.kind == PropertyKind::Number ? "0" : "") << other.name;
            }
        }
    }
    EXPECT_TRUE(folder->skippedFiles().empty());
}

TEST_F(RoundTrip, AllPropertiesTogetherReadBackExactlyAndSurviveRepeatedSaves) {
    ContactItem item = folder->addItem();
    const auto cases = roundTripCases();
    for (const PropertyInfo& info : allProperties()) {
        // The last tricky case of each property, or a value of its own.
        std::string value = std::string(info.name) + ", value; \\ \"x\"\r\nline 2";
        for (const RoundTripCase& c : cases) {
            if (info.name == c.property) value = c.value;
        }
        item.set(info.id, value);
    }
    const vcard::PropertyValues expected = item.values();
    item.save();
    const std::string fileName = item.fileName();
    const std::string firstText = readFile(fileOf(item));
    item.save();
    EXPECT_EQ(readFile(fileOf(item)), firstText) << "an unchanged item is rewritten identically";
    item = ContactItem();
    reopen();
    ContactItem again = folder->item(fileName);
    EXPECT_EQ(again.values(), expected);
    again.save();
    folder->flush();
    EXPECT_EQ(readFile(dir.path() / fileName), firstText);
}

// Values made of blanks where folding puts them: a folded line whose continuation holds
// only blanks (the tail of a long padded value) must not lose them.
struct BlankCase {
    const char* label;
    std::string value;
};

std::vector<BlankCase> blankCases() {
    const std::string longLine = "long " + std::string(90, 'x');
    return {
        {"leading blanks", "   leading"},
        {"trailing blanks", "trailing   "},
        {"only blanks", std::string(3, ' ')},
        {"only blanks, long enough to fold twice", std::string(200, ' ')},
        {"text then blanks to fold", "x" + std::string(160, ' ')},
        {"tabs to fold", "t" + std::string(100, '\t')},
        {"tabs across two folds inside a value", "t" + std::string(160, '\t') + "end"},
        {"blanks and tabs mixed across a fold", "m" + std::string(40, ' ') + std::string(40, '\t') + " \t \t"},
        {"blanks then text, folded", std::string(150, ' ') + "end"},
        {"multi-line, blank lines and padded lines", longLine + "   \r\n" + std::string(80, ' ') + "\r\n\r\n  last  "},
        {"multi-line ending in folded blanks", "first\r\n" + longLine + std::string(120, ' ')},
    };
}

TEST_F(RoundTrip, BlanksReadBackWhereverFoldingPutsThem) {
    // One property of each kind and vCard home: a standard text line, a structured part,
    // multi-line text, a telephone number, categories and a private line.
    const std::vector<const char*> properties = {"FullName", "CompanyName", "HomeAddressStreet", "Body",
                                                 "MobileTelephoneNumber", "Categories", "User4"};
    struct Saved {
        std::string fileName;
        const char* property;
        const BlankCase* blank;
    };
    const std::vector<BlankCase> cases = blankCases();
    std::vector<Saved> saved;
    for (const char* property : properties) {
        for (const BlankCase& c : cases) {
            if (vb::ascii::equalsIgnoringCase(property, "Categories") && c.value.find('\r') != std::string::npos) {
                continue;  // categories are one line of entries
            }
            ContactItem item = folder->addItem();
            item.set(property, c.value);
            item.save();
            saved.push_back({item.fileName(), property, &c});
        }
    }
    reopen();
    for (const Saved& s : saved) {
        EXPECT_EQ(folder->item(s.fileName).get(s.property), s.blank->value) << s.property << ": " << s.blank->label;
    }
    EXPECT_TRUE(folder->skippedFiles().empty());
}

TEST_F(RoundTrip, AForeignLineFoldedOntoBlanksIsKeptByteForByte) {
    const std::string text =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "UID:padded\r\n"
        "FN:Padded\r\n"
        "N:;;;;\r\n"
        "X-OTHER-KEY:abc\r\n"
        "    \r\n"
        " \t\r\n"
        "NOTE:note\r\n"
        "   \r\n"
        "END:VCARD\r\n";
    writeFile(dir.path() / "padded.vcf", text);
    ContactItem item = folder->item("padded.vcf");
    EXPECT_EQ(item.get("Body"), "note  ");
    item.save();
    folder->flush();
    EXPECT_EQ(readFile(dir.path() / "padded.vcf"), text);
}

TEST(ContactItemProperties, NamesIgnoreLetterCaseAndUnknownNamesRaise438) {
    ContactItem item;
    item.set("user3", "k");
    EXPECT_EQ(item.get("USER3"), "k");
    EXPECT_EQ(item.get("FullName"), "");
    EXPECT_EQ(item.get("selectedmailingaddress"), "0");
    try {
        item.get("Nickname");
        FAIL() << "no error";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 438);
        EXPECT_NE(e.description().find("Nickname"), std::string::npos);
    }
    EXPECT_THROW(item.set("Nickname", "x"), vb::Error);
}

TEST(ContactItemProperties, NumbersAreCheckedAndTextMustBeUtf8) {
    ContactItem item;
    item.set("SelectedMailingAddress", " 3 ");
    EXPECT_EQ(item.get("SelectedMailingAddress"), "3");
    EXPECT_EQ(item.getNumber(Property::SelectedMailingAddress), 3);
    item.setNumber(Property::SelectedMailingAddress, 1);
    EXPECT_EQ(item.get(Property::SelectedMailingAddress), "1");
    for (const char* bad : {"", "two", "1.5", "99999999999"}) {
        try {
            item.set("SelectedMailingAddress", bad);
            FAIL() << bad;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), 13) << bad;
        }
    }
    EXPECT_EQ(item.get("SelectedMailingAddress"), "1");
    try {
        item.set("FullName", "bad \xFF byte");
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(ContactItemProperties, ADetachedItemCannotBeSaved) {
    ContactItem item;
    try {
        item.save();
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

}  // namespace
}  // namespace contactstore::test
