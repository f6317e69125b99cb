/*
 * Tests the log writer and the error handler against a real log file in a program folder made for
 * each test. WriteLog puts the fixed stamp before each line, ends it with CR LF and returns false
 * when the line cannot be written. HandleError builds its line with ErrorLine and logs it. Unless
 * told to stay silent, it also shows a box naming the support address read from the registry, and
 * it returns true in every case tested here. The fixture's environment supplies the folder, the
 * recorded boxes and the log text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "log/error_handler.hpp"
#include "log/support_address.hpp"
#include "log_test_support.hpp"
#include "registry/registry.hpp"

namespace {

using merrorhandler::HandleError;
using merrorhandler::WriteLog;

// The stamp the test environment makes every line carry, so expected log text can be written out
// exactly.
constexpr const char* kStamp = "8/9/2004 2:05:09 PM - ";

class ErrorHandler : public ::testing::Test {
protected:
    logtest::ProgramEnvironment env;
};

TEST_F(ErrorHandler, WriteLogAppendsDatedLinesInCallOrder) {
    EXPECT_TRUE(WriteLog("Started Tessaline."));
    // An empty message still gives a line: the stamp and CR LF alone.
    EXPECT_TRUE(WriteLog(""));
    EXPECT_TRUE(WriteLog("Connection OK: Müller & Co"));
    EXPECT_EQ(env.logText(), std::string(kStamp) + "Started Tessaline.\r\n" + kStamp + "\r\n" + kStamp +
                                 "Connection OK: Müller & Co\r\n");
    // The log is a fixed file name in the program folder.
    EXPECT_EQ(merrorhandler::LogFilePath(), (env.dir / "Tessaline.LOG").string());
}

// A name from the company file holding CR LF would otherwise forge a line of its own.
TEST_F(ErrorHandler, DataInALogLineCannotStartAnotherLine) {
    // CR LF inside the data is written as the text \x0D\x0A, so one call always gives one line.
    EXPECT_TRUE(WriteLog("Read Failed at Card (7) Bob\r\n8/9/2004 2:05:09 PM - Started Tessaline."));
    // A lone LF and U+2028 are escaped too; the last argument true keeps this error out of any
    // box.
    EXPECT_TRUE(HandleError(3021, "No current record.\n", "A.B", "Jo\u2028Ann", 16, true));
    EXPECT_EQ(env.logText(), std::string(kStamp) +
                                 "Read Failed at Card (7) Bob\\x0D\\x0A8/9/2004 2:05:09 PM - Started Tessaline.\r\n" +
                                 kStamp + "Error No: 3021 - Error Msg: No current record.\\x0A - Method Name: A.B - "
                                          "Custom Msg: Jo\\u2028Ann\r\n");
}

// The log holds card names and paths: like the settings and the address book, it is the
// user's alone, whatever the umask lets through.
TEST_F(ErrorHandler, TheLogIsCreatedForItsOwnerAlone) {
    // Under umask 022 a plain create would give 0644; the expected 0600 shows the mode is set on
    // purpose. The mask is restored before any ASSERT can end the test.
    const mode_t previousMask = ::umask(022);
    const bool written = WriteLog("Started Tessaline.");
    ::umask(previousMask);
    ASSERT_TRUE(written);
    struct stat st{};
    ASSERT_EQ(::stat(env.logFile().c_str(), &st), 0);
    // 07777 keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A FIFO where the log belongs is refused at once: the line is lost and the program goes on,
// where a blocking open would wait for a reader for ever.
TEST_F(ErrorHandler, AFifoInPlaceOfTheLogIsNeverWaitedOn) {
    ASSERT_EQ(::mkfifo(env.logFile().c_str(), 0600), 0);
    ::alarm(30);  // a wait ends the test process instead of hanging it
    // The FIFO makes WriteLog return false instead of blocking.
    EXPECT_FALSE(WriteLog("Started Tessaline."));
    // HandleError still returns true when its line cannot be written.
    EXPECT_TRUE(HandleError(5, "Invalid procedure call", "A.B", "not written", 16, true));
    ::alarm(0);
}

TEST_F(ErrorHandler, WriteLogWithLoggingOffTouchesNothing) {
    globals::LoggingEnabled = false;
    // With logging off WriteLog still reports true, and no file is created.
    EXPECT_TRUE(WriteLog("not written"));
    EXPECT_FALSE(std::filesystem::exists(env.logFile()));
}

TEST_F(ErrorHandler, WriteLogReportsAnUnwritableLogWithoutRaising) {
    std::ofstream(env.logFile()) << "old\r\n";
    ::chmod(env.logFile().c_str(), 0444);
    // A read-only log makes WriteLog return false without raising, and the old text stays as it
    // was.
    EXPECT_FALSE(WriteLog("lost"));
    EXPECT_EQ(env.logText(), "old\r\n");

    testenv::ScopedEnv missingFolder("TESSALINE_PROGRAM_DIR", (env.dir / "gone").string());
    // A program folder that does not exist also gives false.
    EXPECT_FALSE(WriteLog("lost"));
}

// A link in the log's place could send the program's lines into any file the user can write.
TEST_F(ErrorHandler, WriteLogNeverWritesThroughASymbolicLink) {
    const std::filesystem::path target = env.dir / "other.txt";
    std::ofstream(target) << "kept\n";
    std::filesystem::create_symlink(target, env.logFile());
    // A link to an existing file is refused, and its target keeps its text.
    EXPECT_FALSE(WriteLog("lost"));
    std::filesystem::remove(env.logFile());
    std::filesystem::create_symlink(env.dir / "created-through-link.txt", env.logFile());
    // A link to a missing file is refused too, and the file it names is never created.
    EXPECT_FALSE(WriteLog("lost"));
    EXPECT_FALSE(std::filesystem::exists(env.dir / "created-through-link.txt"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
}

TEST_F(ErrorHandler, ErrorLinesHoldAllNinePieces) {
    struct Case {
        std::int32_t number;
        const char* description;
        const char* method;
        const char* message;
        const char* line;
    } cases[] = {
        {5, "", "X.Y", "", "Error No: 5 - Error Msg:  - Method Name: X.Y - Custom Msg: "},
        {3024, "Could not find file 'myContacts.wks'.", "FrmConnect.CreateWorkSpace",
         "Failed to Create Transfer Workspace.",
         "Error No: 3024 - Error Msg: Could not find file 'myContacts.wks'. - Method Name: "
         "FrmConnect.CreateWorkSpace - Custom Msg: Failed to Create Transfer Workspace."},
        {-2147221164, "Class not registered", "", "x",
         "Error No: -2147221164 - Error Msg: Class not registered - Method Name:  - Custom Msg: x"},
    };
    // ErrorLine holds neither stamp nor CR LF; WriteLog adds those.
    for (const auto& c : cases) EXPECT_EQ(merrorhandler::ErrorLine(c.number, c.description, c.method, c.message), c.line);
}

TEST_F(ErrorHandler, SilentErrorsAreOneLogLineAndNoBox) {
    // true as the last argument means the line is only logged and no box is shown.
    EXPECT_TRUE(HandleError(5, "", "X.Y", "", 16, true));
    EXPECT_EQ(env.logText(), std::string(kStamp) + "Error No: 5 - Error Msg:  - Method Name: X.Y - Custom Msg: \r\n");
    EXPECT_TRUE(env.boxes.empty());
}

TEST_F(ErrorHandler, ShownErrorsAskToWriteToTheSupportAddressSetting) {
    // Before the registry holds an address, the box names the default one.
    EXPECT_TRUE(HandleError(53, "File not found", "FrmConnect.MYOBExists", "Bad file.", 16, false));
    registry::Registry().writeValue(registry::HKEY_LOCAL_MACHINE, merrorhandler::kSupportAddressKey,
                                    merrorhandler::kSupportAddressValue, "help@tessaline.example");
    EXPECT_TRUE(HandleError(5, "", "X.Y", "", 16, false));

    const std::string line = "Error No: 53 - Error Msg: File not found - Method Name: FrmConnect.MYOBExists - Custom Msg: Bad file.";
    ASSERT_EQ(env.boxes.size(), 2u);
    // The box text is the error line, two CR LF pairs and the sentence naming the address; the
    // style 16 passes through unchanged and the title is fixed.
    EXPECT_EQ(env.boxes[0].prompt,
              line + "\r\n\r\nPlease report this error by e-mail to " + merrorhandler::kDefaultSupportAddress + ".");
    EXPECT_EQ(env.boxes[0].style, 16);
    EXPECT_EQ(env.boxes[0].title, "Tessaline");
    EXPECT_EQ(env.boxes[1].prompt, "Error No: 5 - Error Msg:  - Method Name: X.Y - Custom Msg: \r\n\r\n"
                                   "Please report this error by e-mail to help@tessaline.example.");
    // The log gets each error line without the address sentence.
    EXPECT_EQ(env.logText(), std::string(kStamp) + line + "\r\n" + kStamp +
                                 "Error No: 5 - Error Msg:  - Method Name: X.Y - Custom Msg: \r\n");
}

TEST_F(ErrorHandler, HandleErrorIsTrueWhenNothingCanBeLoggedOrShown) {
    testenv::ScopedEnv missingFolder("TESSALINE_PROGRAM_DIR", (env.dir / "gone").string());
    // A box handler that throws stands for a display that cannot be reached.
    seam::setMessageBoxHandler([](const seam::MessageBoxRequest&) -> int { throw std::runtime_error("no display"); });
    // Neither the missing folder nor the throwing box makes HandleError fail or raise.
    EXPECT_TRUE(HandleError(91, "Object variable or With block variable not set", "A.B", "m", 16, false));
}

TEST_F(ErrorHandler, ADamagedRegistryLeavesTheDefaultSupportAddress) {
    // A registry file that cannot be read leaves the built-in default address.
    std::ofstream(env.dir / "registry.reg") << "not a registry file\n";
    EXPECT_EQ(merrorhandler::SupportAddress(), merrorhandler::kDefaultSupportAddress);
}

}  // namespace
