// Other address-book programs read what the store writes: khard lists the contacts with
// their names, phones and e-mail, and python3-vobject parses every file. Both tools are part
// of the test set-up (configure requires them), so a missing one fails its test.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support.hpp"

namespace contactstore::test {
namespace {

// status stays -1 when the pipe cannot be opened or the command does not exit normally; output
// holds only what the command wrote to stdout, so callers append 2>&1 to capture errors as well.
struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a fixed command line (no outside input is ever put into it) and captures stdout.
CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    // With no pipe, the result is status -1 and empty output, which every test's status check
    // reports as a failure.
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code: a normal exit yields its code, while a command
    // ended by a signal yields -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Single quotes make the shell take a path holding spaces as one word.
std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Each test starts with three saved items in the folder; the tools then read the files in dir
// directly.
class Interop : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        saveContact("Anna Smith", "Anna", "Smith", "anna@example.org", "0400 111 222", "SmiA001");
        // Comma, apostrophe and semicolon in the names exercise vCard escaping and the shell
        // quoting of the tools' output.
        saveContact("Bob, O'Brien; Jr", "Bob", "O'Brien; Jr", "bob@example.org", "02 9999 0000", "O'BB002");
        // The third item gathers awkward values: non-ASCII UTF-8, quotes, an empty category
        // between commas, CRLF and bare CR line breaks, a line long enough to need folding, a
        // blank phone and a control byte.
        ContactItem odd = folder->addItem();
        odd.set("FullName", "Zo\xC3\xAB Odd");
        odd.set("CompanyName", "Odd \"Things\", Inc.");
        odd.set("Categories", "Red,,Blue");
        odd.set("Body", "line1\r\nline2\rbare" + std::string(200, 'z'));
        odd.set("HomeTelephoneNumber", "   ");
        odd.set("BusinessAddressStreet", "1 Main St\r\nLevel 2");
        odd.set("User1", "x\x01y");
        odd.save();
    }

    void saveContact(const std::string& full, const std::string& first, const std::string& last,
                     const std::string& mail, const std::string& mobile, const std::string& key) {
        ContactItem item = folder->addItem();
        item.set("FullName", full);
        item.set("FirstName", first);
        item.set("LastName", last);
        item.set("Email1Address", mail);
        item.set("MobileTelephoneNumber", mobile);
        item.set("User3", key);
        item.save();
    }

    // Kept apart from dir so that no config or script file is read as a contact.
    TempDir scratch;  // the tools' configuration, script and HOME, outside the address book
};

TEST_F(Interop, KhardListsTheContactsWithNamesPhonesAndEmail) {
    // Exit status 0 from command -v means khard is on PATH; ASSERT stops the test here if it is
    // not.
    ASSERT_EQ(run("command -v khard >/dev/null 2>&1").status, 0) << "khard is not installed (Debian package khard)";
    const std::filesystem::path config = scratch.path() / "khard.conf";
    // khard gets one address book whose path is the store folder, and skip_unparsable = no keeps a
    // card khard cannot parse from being passed over silently.
    writeFile(config, "[addressbooks]\n[[contacts]]\npath = " + dir.path().string() +
                          "\n\n[general]\ndefault_action = list\n\n[vcard]\nskip_unparsable = no\n");
    // HOME points at scratch, so khard uses none of the user's own settings or data.
    const std::string khard = "HOME=" + quoted(scratch.path()) + " khard -c " + quoted(config) + " ";

    const CommandResult list = run(khard + "list 2>&1");
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("Anna Smith"), std::string::npos) << list.output;
    // khard is expected to show Bob by first and last name, not by the FullName with its comma.
    EXPECT_NE(list.output.find("Bob O'Brien; Jr"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Zo\xC3\xAB Odd"), std::string::npos) << list.output;

    // --parsable output is tab-separated, which is why the e-mail check below looks for address,
    // tab, name.
    const CommandResult phones = run(khard + "phone --parsable 2>&1");
    EXPECT_EQ(phones.status, 0) << phones.output;
    EXPECT_NE(phones.output.find("0400 111 222"), std::string::npos) << phones.output;
    EXPECT_NE(phones.output.find("02 9999 0000"), std::string::npos) << phones.output;

    const CommandResult mail = run(khard + "email --parsable 2>&1");
    EXPECT_EQ(mail.status, 0) << mail.output;
    EXPECT_NE(mail.output.find("anna@example.org\tAnna Smith"), std::string::npos) << mail.output;
    EXPECT_NE(mail.output.find("bob@example.org"), std::string::npos) << mail.output;
}

TEST_F(Interop, Python3VobjectParsesEveryFileWritten) {
    const char* python = "/usr/bin/python3";
    ASSERT_EQ(run(std::string(python) + " -c 'import vobject' >/dev/null 2>&1").status, 0)
        << "vobject is not installed (Debian package python3-vobject)";
    // Parses each file as exactly one vCard and prints FN and the first TEL/EMAIL it holds.
    const std::string script =
        "import sys, vobject\n"
        "for path in sorted(sys.argv[1:]):\n"
        "    with open(path, encoding='utf-8', newline='') as f:\n"
        "        cards = list(vobject.readComponents(f.read(), validate=True))\n"
        "    assert len(cards) == 1, path\n"
        "    c = cards[0]\n"
        "    print(c.fn.value, '|', c.n.value.family, '|', getattr(c, 'tel', None) and c.tel.value,\n"
        "          '|', getattr(c, 'email', None) and c.email.value)\n";
    const std::filesystem::path scriptPath = scratch.path() / "parse_all.py";
    writeFile(scriptPath, script);
    std::string command = std::string(python) + " " + quoted(scriptPath);
    // Every item file the folder reports is passed, quoted, as its own argument to the script.
    for (const std::string& name : folder->itemFileNames()) command += " " + quoted(dir.path() / name);
    const CommandResult result = run(command + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    // Each printed line is FN, family name, first TEL and first EMAIL, separated by " | ".
    EXPECT_NE(result.output.find("Anna Smith | Smith | 0400 111 222 | anna@example.org"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Bob, O'Brien; Jr | O'Brien; Jr | 02 9999 0000 | bob@example.org"),
              std::string::npos)
        << result.output;
    // Only the odd item's name is checked; what follows it on that line is left unchecked.
    EXPECT_NE(result.output.find("Zo\xC3\xAB Odd | "), std::string::npos) << result.output;
}

}  // namespace
}  // namespace contactstore::test
