// What another program leaves where a contact was, for a moment or for good. A contact caught in
// the middle of a rewrite in place is read again once its clock's tick has passed, so it is never
// taken for gone (which would give its card a second contact); one that is no contact any more
// is left as it is and named, and the save meant for it is stored as a contact of its own.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_system_profile.hpp"
#include "later_clock.hpp"
#include "others_edits_fixture.hpp"
#include "system_call_hook.hpp"
#include "vb/hooks.hpp"

namespace fs = std::filesystem;

namespace contactstore::test {
namespace {

using testenv::SystemCall;

// Removes every entry of the book's folder `dir` but its lock, which the fixture holds.
void emptyTheBook(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename() != AddressBook::kLockFileName) fs::remove_all(e.path());
    }
}

// Rewrites `file` in place (the same inode) with `text`, as an editor that truncates and writes.
void rewriteInPlace(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The contact `whole` as another program edits it: one line added before its end.
std::string withANote(const std::string& whole) {
    return std::string(whole).insert(whole.rfind("END:VCARD"), "NOTE:x\r\n");
}

TEST_F(OthersEdits, AContactCaughtMidRewriteIsReadAgainOnceItsWriterIsDone) {
    enum class Where { ReadingTheFolder, ASearch, PuttingASaveInPlace };
    struct Case {
        const char* name;
        Where where;
        std::size_t cutTo;  // what is left of the file for the moment
        int wholeAtPause;   // the pause of the store's at which its writer is done
    };
    const Case cases[] = {
        {"emptied while the folder is read", Where::ReadingTheFolder, 0, 1},
        {"cut while the folder is read", Where::ReadingTheFolder, 40, 1},
        {"cut at a search that reads it", Where::ASearch, 40, 1},
        {"emptied while a save is put in place", Where::PuttingASaveInPlace, 0, 1},
        // A writer that pauses between truncating and writing for longer than a tick.
        {"emptied for several ticks while the folder is read", Where::ReadingTheFolder, 0, 12},
        {"emptied for several ticks at a search", Where::ASearch, 0, 12},
        {"cut for several ticks while a save is put in place", Where::PuttingASaveInPlace, 40, 12},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        const std::string whole = readFile(file);
        if (c.where == Where::ReadingTheFolder) reopen();
        // Changed since the index read it, so that the search reads it again.
        const std::string edited = withANote(whole);
        if (c.where == Where::ASearch) rewriteInPlace(file, edited);

        // Cut as the store opens it; whole again by the pause of the store's the case says.
        bool cut = false, restored = false;
        int pauses = 0;
        const auto cutting = [&](const SystemCall& call) {
            const bool ourFile = call.kind == SystemCall::Open && call.name == file.filename().string();
            const bool pending = c.where == Where::PuttingASaveInPlace && testenv::isSync(call);
            if (!cut && (pending || (ourFile && c.where != Where::PuttingASaveInPlace))) {
                cut = true;
                rewriteInPlace(file, readFile(file).substr(0, c.cutTo));
            }
            if (cut && !restored && call.kind == SystemCall::Sleep && ++pauses == c.wholeAtPause) {
                restored = true;
                rewriteInPlace(file, c.where == Where::ASearch ? edited : whole);
            }
            return 0;
        };
        {
            // The store's pauses pass at once: its clock moves on by them.
            const testenv::LaterClock clock(0, cutting, true);
            if (c.where == Where::ReadingTheFolder) {
                EXPECT_EQ(found(key).get("Email1Address"), key + "@example.com");
            } else {
                // A search that meets the card's contact mid-rewrite finds it all the same, and
                // its save waits for the writer.
                ContactItem item = found(key);
                EXPECT_EQ(item.fileName(), file.filename().string()) << "taken for gone";
                item.set("FullName", "Ours");
                item.save();
                folder->flush();
            }
        }
        ASSERT_TRUE(cut && restored) << "the store did not wait for its writer, " << pauses << " pauses";
        for (const SkippedFile& f : folder->skippedFiles()) ADD_FAILURE() << f.path << ": " << f.reason;
        EXPECT_EQ(folder->count(), static_cast<std::size_t>(n)) << "no contact taken for gone, none added";
        if (c.where != Where::ReadingTheFolder) {
            const std::string text = readFile(file);
            EXPECT_NE(text.find("FN:Ours"), std::string::npos) << text;
            EXPECT_NE(text.find(key + "@example.com"), std::string::npos) << text;
            if (c.where == Where::ASearch) {
                EXPECT_NE(text.find("NOTE:x"), std::string::npos) << "the writer's own edit is lost: " << text;
            }
        }
    }
    for (const auto& [uid, files] : filesByUid(dir.path())) EXPECT_EQ(files.size(), 1u) << uid;
}

// A contact read as no card while its stamp cannot vouch for the read, as it changed after the time
// the store last asked, is read a second time at once, by the time asked anew: found whole where its
// writer finished meanwhile, or taken for the damage it is where it was spoiled before; no wait.
TEST_F(OthersEdits, AContactReadTornIsReadAgainAtOnceByTheTimeNow) {
    struct Case {
        const char* name;
        bool atTheFolderRead;  // else at a search, which reads it as changed since the index did
        bool spoiledBefore;    // else torn at the first read, whole by the second
    };
    const Case cases[] = {
        {"torn at a search's read, whole by the second", false, false},
        {"torn at the folder's first read, whole by the second", true, false},
        {"spoiled after the time was last asked, met by a search", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        const std::string whole = readFile(file);
        const std::string edited = withANote(whole);
        reopen();
        if (!c.atTheFolderRead) {
            EXPECT_EQ(found(key).fileName(), file.filename().string());  // indexed, by the time asked now
            rewriteInPlace(file, c.spoiledBefore ? "this is no vCard\r\n" : edited);
        }
        int opens = 0, pauses = 0;
        std::optional<ContactItem> item;
        {
            // A minute on: what was written before the scope is a minute old by the time asked anew.
            const testenv::LaterClock aMinuteOn(60'000'000'000, [&](const SystemCall& call) {
                if (call.kind == SystemCall::Sleep) ++pauses;
                if (!c.spoiledBefore && call.kind == SystemCall::Open && call.name == file.filename().string()) {
                    // Its writer between truncating and writing at the first read, done by the second.
                    if (++opens <= 2) rewriteInPlace(file, opens == 1 ? edited.substr(0, 40) : edited);
                }
                return 0;
            }, true);
            item = folder->find("[User3] = \"" + key + "\"");
        }
        EXPECT_EQ(pauses, 0) << "waited for";
        if (c.spoiledBefore) {
            EXPECT_FALSE(item) << "damage taken for a rewrite under way";
            ASSERT_FALSE(folder->skippedFiles().empty());
            EXPECT_EQ(folder->skippedFiles().back().path, file);
        } else {
            ASSERT_GE(opens, 2);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->get("Email1Address"), key + "@example.com") << "not read whole";
            EXPECT_TRUE(folder->skippedFiles().empty());
        }
        item.reset();
    }
}

// A contact that is no usable contact when its save is put in place: a file of its card's that is
// damaged is set aside, named, and the save takes its name (the card keeps one contact, where it
// was); an entry of another kind put at its name stays as it is, named, and the save is stored as
// a contact of its own.
TEST_F(OthersEdits, AContactSwappedForWhatIsNoContactIsSetAsideOrLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::function<bool(const fs::path&)> leftAsItIs;  // of the entry as it is now, wherever it went
        bool sameName = false;  // the save takes the contact's name
    };
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Someone\r\nEND:VCARD\r\n";
    const auto textIs = [](std::string text) { return [text](const fs::path& f) { return readFile(f) == text; }; };
    const auto replaced = [](const std::function<void(const fs::path&)>& make) {
        return [make](const fs::path& f) {
            fs::remove(f);
            make(f);
        };
    };
    const std::vector<Case> cases = {
        {"text that is no vCard", [&](const fs::path& f) { rewriteInPlace(f, "this is no vCard\r\n"); },
         textIs("this is no vCard\r\n"), true},
        {"a file of two cards", [&](const fs::path& f) { rewriteInPlace(f, card + card); }, textIs(card + card), true},
        {"a symbolic link", replaced([&](const fs::path& f) { fs::create_symlink(dir.path() / "elsewhere", f); }),
         [](const fs::path& f) { return fs::is_symlink(f); }},
        {"a folder", replaced([](const fs::path& f) { fs::create_directory(f); }),
         [](const fs::path& f) { return fs::is_directory(fs::symlink_status(f)); }},
        {"a FIFO", replaced([](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }),
         [](const fs::path& f) { return fs::is_fifo(fs::symlink_status(f)); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = "K" + std::to_string(++n);
        const fs::path file = dir.path() / stored(key);
        const std::string uid = found(key).uid();
        bool spoiled = false;
        {
            const testenv::ScopedSystemCallHook atTheFlush([&](const SystemCall& call) {
                if (testenv::isSync(call) && !spoiled) {
                    spoiled = true;
                    c.spoil(file);
                }
                return 0;
            });
            ContactItem item = found(key);
            item.set("FullName", "Ours");
            item.save();
            folder->flush();
        }
        ASSERT_TRUE(spoiled);
        const std::optional<ContactItem> own = folder->find("[User3] = \"" + key + "\"");
        ASSERT_TRUE(own) << "the save was stored nowhere";
        EXPECT_EQ(own->get("FullName"), "Ours");
        EXPECT_EQ(own->get("Email1Address"), key + "@example.com") << "the rest of the card goes with it";
        const std::vector<SkippedFile> skipped = folder->skippedFiles();
        ASSERT_FALSE(skipped.empty());
        if (c.sameName) {
            EXPECT_EQ(own->fileName(), file.filename().string()) << "a contact beside the damaged one";
            EXPECT_EQ(own->uid(), uid) << "the card's own UID";
            EXPECT_TRUE(skipped.back().path.filename().string().starts_with("." + file.filename().string() + ".kept-"))
                << skipped.back().path;
            EXPECT_TRUE(c.leftAsItIs(skipped.back().path)) << "the damaged version is kept, set aside";
            EXPECT_NE(skipped.back().reason.find("set aside from"), std::string::npos) << skipped.back().reason;
        } else {
            EXPECT_TRUE(c.leftAsItIs(file));
            EXPECT_NE(own->fileName(), file.filename().string());
            EXPECT_EQ(skipped.back().path, file);
            EXPECT_NE(skipped.back().reason.find(own->fileName()), std::string::npos) << skipped.back().reason;
        }
    }
    for (const auto& [uid, files] : filesByUid(dir.path())) {
        if (!uid.empty()) {
            EXPECT_EQ(files.size(), 1u) << uid;
        }
    }
}

// A contact emptied or cut short while a save of it is under way (before the item read it, or
// while the save is pending), and still so once its writer has had its time: a rewrite most
// likely still going on. The item is not taken for gone, its save fails, saying so, and no second
// contact is made for the card; the file is left as it is, for its writer to finish.
TEST_F(OthersEdits, AContactLeftEmptyOrCutShortFailsItsSaveRatherThanGetATwin) {
    enum class When { BeforeTheItemReadsIt, WhileTheSaveIsPending };
    int n = 0;
    for (const When when : {When::BeforeTheItemReadsIt, When::WhileTheSaveIsPending}) {
        for (const std::size_t cutTo : {std::size_t{0}, std::size_t{40}}) {
            SCOPED_TRACE(cutTo);
            SCOPED_TRACE(when == When::BeforeTheItemReadsIt ? "before the item reads it" : "while the save is pending");
            const std::string key = "K" + std::to_string(++n);
            const fs::path file = dir.path() / stored(key);
            const std::string uid = found(key).uid();
            const std::string left = readFile(file).substr(0, cutTo);
            bool cut = false;
            int pauses = 0;
            const auto [number, text] = errorOf([&] {
                // The store's pauses pass at once: its clock moves on by them.
                const testenv::LaterClock clock(0, [&](const SystemCall& call) {
                    if (when == When::WhileTheSaveIsPending && testenv::isSync(call) && !cut) {
                        cut = true;
                        rewriteInPlace(file, left);
                    }
                    if (call.kind == SystemCall::Sleep) ++pauses;
                    return 0;
                }, true);
                ContactItem item = found(key);  // not read yet: the index vouches for it
                if (when == When::BeforeTheItemReadsIt) {
                    cut = true;
                    rewriteInPlace(file, left);
                }
                EXPECT_EQ(item.uid(), uid) << "taken for gone";
                item.set("FullName", "Ours");
                item.save();
                folder->flush();
            });
            ASSERT_TRUE(cut);
            EXPECT_GT(pauses, 0) << "its writer was given no time";
            EXPECT_EQ(number, 75);
            EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            EXPECT_NE(text.find("\" may still be being written by another program (it changed "), std::string::npos) << text;
            EXPECT_NE(text.find(" ago, and it is not whole yet) while the contact store saved it"), std::string::npos) << text;
            EXPECT_EQ(readFile(file), left) << "left as it is";
            for (const auto& [uid, files] : filesByUid(dir.path())) {
                for (const std::string& f : files) {
                    EXPECT_EQ(readFile(dir.path() / f).find("X-TESSALINE-USER3:" + key + "\r\n"), std::string::npos) << f;
                }
            }
        }
    }
}

// A writer that emptied a contact shortly before the transfer first met it so may come back at any
// time in that transfer (a sync tool fetching the new version): each later look judges the file by
// when the transfer first met it, however long the transfer has run since, so the file is never
// taken for old damage, set aside and replaced by the card's save.
TEST_F(OthersEdits, AContactMetEmptiedStaysItsWritersForTheWholeTransfer) {
    const fs::path file = dir.path() / stored("K");
    ContactItem item = found("K");
    writeFile(file, "");  // its writer empties it and closes it
    // Each save is looked at that long after the emptying; the store's pauses pass at once.
    for (const long long after : {3'000'000'000LL, 40'000'000'000LL, 600'000'000'000LL}) {
        SCOPED_TRACE(after);
        const testenv::LaterClock later(after, [](const SystemCall&) { return 0; }, true);
        item.set("FullName", "Ours " + std::to_string(after));
        item.save();
        const auto [number, text] = errorOf([&] { folder->flush(); });
        EXPECT_EQ(number, 75);
        EXPECT_NE(text.find("\"" + file.string() + "\" "), std::string::npos) << text;
        EXPECT_EQ(readFile(file), "") << "taken for damage and replaced";
    }
    EXPECT_EQ(leftBehind(), std::vector<std::string>{}) << "its file was set aside";
    EXPECT_EQ(filesByUid(dir.path()).size(), 1u) << "the card got a second contact";
}

// Another program's writer that truncated a contact (opening it with O_TRUNC) and holds it open,
// as an editor saving in place does between truncating and writing.
class HeldOpenWriter {
public:
    explicit HeldOpenWriter(const fs::path& file) : file_(file), fd_(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << file;
    }
    ~HeldOpenWriter() { finish(""); }
    // Writes `text` and closes the file, once.
    void finish(const std::string& text) {
        if (fd_ < 0) return;
        EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd_);
        fd_ = -1;
    }

private:
    fs::path file_;
    int fd_;
};

// The clocks a transfer may meet: the file system's as the program's, or apart from it (a network
// file server whose clock is off); with and without the kernel's word on who has a file open for
// writing (a read lease; unknown on file systems that grant none, or for another user's file).
struct ClockCase {
    const char* name;
    long long fileSystemApart;
    bool leases;
};
const ClockCase kClockCases[] = {
    {"one clock", 0, true},
    {"the file system's clock five seconds ahead", 5'000'000'000, true},
    {"the file system's clock five seconds behind", -5'000'000'000, true},
    {"the file system's clock an hour ahead, no leases", 3'600'000'000'000, false},
    {"the file system's clock an hour behind, no leases", -3'600'000'000'000, false},
    {"one clock, no leases", 0, false},
};
testenv::SystemCallHook withLeases(bool leases, std::function<void(const SystemCall&)> also = {}) {
    return [=](const SystemCall& call) {
        if (also) also(call);
        return !leases && call.kind == SystemCall::Control && call.command == F_SETLEASE ? EINVAL : 0;
    };
}

// A writer that truncates a contact and stalls a moment before writing it whole: whatever the
// clocks, the folder's first read waits for it rather than take the empty file for old damage, and
// the card keeps its one contact; the window answers meanwhile.
TEST_F(OthersEdits, AWriterThatStallsAMomentIsWaitedForWhateverTheClocks) {
    for (const ClockCase& c : kClockCases) {
        SCOPED_TRACE(c.name);
        reopen();
        emptyTheBook(dir.path());
        const fs::path file = dir.path() / stored("K");
        const std::string whole = readFile(file);
        reopen();
        std::optional<HeldOpenWriter> writer;
        int pauses = 0, turns = 0;
        vb::setDoEventsHook([&] { ++turns; });
        {
            // The store's pauses pass at once; the writer is done after 0.3 s of them.
            const testenv::LaterClock clocks(0, withLeases(c.leases, [&](const SystemCall& call) {
                if (call.kind == SystemCall::Sleep && ++pauses == 12) writer->finish(whole);
            }), true, c.fileSystemApart);
            writer.emplace(file);
            EXPECT_EQ(found("K").fileName(), file.filename().string());
        }
        vb::setDoEventsHook({});
        EXPECT_GE(pauses, 12) << "not waited for";
        EXPECT_GT(turns, 0) << "the window was not let answer";
        EXPECT_EQ(folder->count(), 1u);
        EXPECT_TRUE(folder->skippedFiles().empty());
    }
}

// A writer that truncates a contact and stalls past the wait (it still holds the file when the
// transfer has read the folder): the file may be any card's, so no card can be told to have none.
// The folder is read all the same, every other card is saved, and only new contacts are refused,
// told, naming the file; once the writer is done, the next transfer reads it.
TEST_F(OthersEdits, AFileStillBeingWrittenOnceGivenItsTimeStopsOnlyNewContacts) {
    if (const std::string why = testenv::cannot(testenv::Ability::Leases); !why.empty()) GTEST_SKIP() << why;
    for (const ClockCase& c : kClockCases) {
        if (!c.leases) continue;  // a writer silent past the wait is the kernel's to tell
        SCOPED_TRACE(c.name);
        reopen();
        emptyTheBook(dir.path());
        const fs::path file = dir.path() / stored("K");
        const fs::path other = dir.path() / stored("L");
        const std::string whole = readFile(file);
        reopen();
        std::optional<HeldOpenWriter> writer;
        {
            const testenv::LaterClock clocks(0, withLeases(true), true, c.fileSystemApart);
            writer.emplace(file);
            EXPECT_FALSE(folder->find("[User3] = \"K\"")) << "a file being written read as a card";
            ContactItem l = found("L");
            l.set("FullName", "Ours");
            l.save();
            ContactItem added = folder->addItem();
            added.set("User3", "M");
            added.save();
            const auto [number, text] = errorOf([&] { folder->flush(); });
            EXPECT_EQ(number, 75);
            EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            EXPECT_NE(text.find("may still be being written by another program"), std::string::npos) << text;
            EXPECT_NE(text.find("a new contact of \"" + dir.path().string() + "\" was not added"), std::string::npos) << text;
            EXPECT_EQ(folder->itemFileNames(), std::vector<std::string>{other.filename().string()}) << "a contact not stored is listed";
            const std::vector<std::string>& notices = folder->book().notices();
            EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [&](const std::string& n) {
                return n.find("/" + added.fileName() + "\" was not stored") != std::string::npos;
            })) << "the contact not added is not named";
        }
        EXPECT_NE(readFile(other).find("FN:Ours"), std::string::npos) << "another card was not saved";
        EXPECT_EQ(readFile(file), "") << "left as it is";
        ASSERT_EQ(folder->skippedFiles().size(), 1u);
        EXPECT_EQ(folder->skippedFiles()[0].path, file);
        EXPECT_NE(folder->skippedFiles()[0].reason.find("may still be being written by another program"), std::string::npos);
        EXPECT_EQ(filesByUid(dir.path()).size(), 2u) << "a new contact was added";
        writer->finish(whole);
        reopen();
        EXPECT_EQ(found("K").fileName(), file.filename().string());
        EXPECT_EQ(folder->count(), 2u);
    }
}

// A writer that empties a contact, closes it, and is silent for seconds before it writes the
// contact whole again (a sync tool fetching the new version): met by the folder's first read some
// seconds into that silence, beyond any wait the read gives it, the file is still not taken for
// old damage, so its card gets no second contact, in this transfer or once the writer is back.
// Only a file emptied longer ago than such a writer stays silent is damage (see below).
TEST_F(OthersEdits, AWriterSilentForSecondsAfterEmptyingAContactIsNotTakenForDamage) {
    struct Case {
        const char* name;
        std::size_t cutTo;
        long long metAfter;  // how long after it was emptied the transfer first meets it
    };
    const Case cases[] = {
        {"emptied, met 3 s later", 0, 3'000'000'000},
        {"cut short, met 3 s later", 40, 3'000'000'000},
        {"emptied, met 20 s later", 0, 20'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        emptyTheBook(dir.path());
        const fs::path file = dir.path() / stored("K");
        stored("L");
        const std::string whole = readFile(file);
        reopen();
        writeFile(file, whole.substr(0, c.cutTo));  // the writer empties it and closes it
        {
            const testenv::LaterClock later(c.metAfter, [](const SystemCall&) { return 0; }, true);
            EXPECT_FALSE(folder->find("[User3] = \"K\"")) << "a file being written read as a card";
            ContactItem added = folder->addItem();  // the card of K, as a transfer that found no contact adds it
            added.set("User3", "K");
            added.save();
            const auto [number, text] = errorOf([&] { folder->flush(); });
            EXPECT_EQ(number, 75);
            EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            // How long ago, by the file system's clock: when first met, and the wait given it since.
            const std::string since = "it changed ";
            const std::size_t at = text.find(since);
            ASSERT_NE(at, std::string::npos) << text;
            const long long seconds = std::atoll(text.c_str() + at + since.size());
            EXPECT_GE(seconds, c.metAfter / 1'000'000'000) << text;
            EXPECT_LE(seconds, c.metAfter / 1'000'000'000 + 3) << text;
            EXPECT_NE(text.find(" seconds ago"), std::string::npos) << text;
        }
        EXPECT_EQ(filesByUid(dir.path()).size(), 2u) << "a second contact was added";
        writeFile(file, whole);  // the writer is back
        reopen();
        EXPECT_EQ(found("K").fileName(), file.filename().string());
        EXPECT_EQ(folder->count(), 2u);
    }
}

// A file emptied long ago that nobody has open is damage, not a write under way: it is named and
// left as it is, and new contacts are added as ever; no wait is made for it beyond a look. A
// change of its permissions, or a copy that keeps its times (cp -a), since is no write: it only
// costs a look again once its tick has passed.
TEST_F(OthersEdits, AFileEmptiedLongAgoIsNamedAndStopsNothing) {
    writeFile(dir.path() / "empty.vcf", "");
    writeFile(dir.path() / "cut.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cut sho");
    reopen();
    int pauses = 0;
    // A minute on: what was written before is a minute old; what `meanwhile` does, a moment.
    const auto addOne = [&](const char* key, const std::function<void()>& meanwhile) {
        const testenv::LaterClock aMinuteOn(60'000'000'000, [&](const SystemCall& call) {
            if (call.kind == SystemCall::Sleep) ++pauses;
            return 0;
        });
        meanwhile();
        EXPECT_EQ(folder->count(), 0u);
        ContactItem added = folder->addItem();
        added.set("User3", key);
        added.save();
        EXPECT_NO_THROW(folder->flush());
    };
    addOne("M", [] {});
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(folder->skippedFiles().size(), 2u);
    EXPECT_EQ(folder->count(), 1u);

    fs::remove(dir.path() / fs::path(folder->itemFileNames().at(0)));
    reopen();
    addOne("N", [&] {
        ASSERT_EQ(::chmod((dir.path() / "empty.vcf").c_str(), 0640), 0);
        fs::copy_file(dir.path() / "cut.vcf", dir.path() / "copied.vcf");
        struct stat original {};
        ASSERT_EQ(::stat((dir.path() / "cut.vcf").c_str(), &original), 0);
        const struct timespec kept[2] = {original.st_atim, original.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "copied.vcf").c_str(), kept, 0), 0);
    });
    EXPECT_EQ(folder->skippedFiles().size(), 3u);
    EXPECT_EQ(folder->count(), 1u);
}

}  // namespace
}  // namespace contactstore::test
