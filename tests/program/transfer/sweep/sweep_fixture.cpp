#include "sweep_fixture.hpp"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "log/error_handler.hpp"
#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "test_env.hpp"
#include "transfer/myob_link.hpp"
#include "transfer/outlook_export.hpp"
#include "transfer/transfer_run.hpp"
#include "transfer_world.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

enum Shape { Replaced, Unchanged, LongName, Renamed, Added, kShapes };
constexpr const char* kLabels[kShapes] = {"{replaced}", "{unchanged}", "{long name}", "{renamed}", "{added}"};
constexpr bool kChanged[kShapes] = {true, false, true, true, false};

// A name another program may give a contact, as sync tools name files after server addresses:
// `bytes` long with its extension.
std::string longContactName(std::size_t bytes) {
    std::string name = "dav.example.com%2Faddressbooks%2Fshared%2F";
    while (name.size() < bytes - 4) name += "contact-";
    name.resize(bytes - 4);
    return name + ".vcf";
}

// Long enough that a temporary named after it, with the record a swap adds to the name, would
// run past the 255 bytes a name may hold; short enough that its first temporary fits, so that a
// store that lets the name run past fails at the placement, told, and goes on with the cards
// after it: one fault does not hide the others.
constexpr std::size_t kLongNameBytes = 255;

std::string markerOf(const std::string& cardId) { return "Sweep card #" + cardId + "#"; }

// The one file of `folder` whose text holds `marker`.
std::string fileHolding(const fs::path& folder, const std::string& marker) {
    std::string found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' || testenv::fileText(entry.path()).find(marker) == std::string::npos) continue;
        if (!found.empty()) throw std::runtime_error("two contacts hold " + marker + ": " + found + " and " + name);
        found = name;
    }
    if (found.empty()) throw std::runtime_error("no contact holds " + marker);
    return found;
}

// The program's log, each line without its time stamp.
std::vector<std::string> logLines() {
    std::ifstream in(merrorhandler::LogFilePath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t at = line.find(" - ");
        lines.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return lines;
}

}  // namespace

// The world of a suite's sweeps, staged once.
struct AddressBookSweep::Staged {
    Staged() {
        seam::setMessageBoxHandler([](const seam::MessageBoxRequest&) { return int(seam::vbOK); });
        seam::setSleepHandler([](std::uint32_t) {});
        stage();
    }
    ~Staged() {
        seam::setSleepHandler({});
        seam::setMessageBoxHandler({});
    }

    void stage();

    // The sweeps look at the book and the log, not at the page.
    struct SilentDisplay final : transfer::TransferDisplay {
        void SetCaption(const std::string&) override {}
        void SetProgress(float) override {}
        void SetProgressRange(int, int) override {}
        void Repaint() override {}
        void ShowPage() override {}
    };

    transfertest::TransferWorld world;
    // The book in a folder of its own, which BookCopies replaces whole (book_copies.hpp).
    const fs::path bookFolder = world.dir / "shelf" / "contacts";
    testenv::ScopedEnv bookLocation{"TESSALINE_CONTACTS", bookFolder.string()};
    SilentDisplay display;
    bool cancelled = false;
    transfer::TransferSession session{cancelled, display};
    std::unique_ptr<BookCopies> copies;
    std::unique_ptr<SweptBook> book;
};

AddressBookSweep::Staged* AddressBookSweep::staged_ = nullptr;

void AddressBookSweep::Staged::stage() {
    world.makeCompanyFile(kShapes);
    const std::vector<std::vector<std::string>> ids =
        world.sourceRows("SELECT CardRecordID FROM Cards ORDER BY CardRecordID");
    if (ids.size() != kShapes)
        throw std::runtime_error("the company file holds " + std::to_string(ids.size()) + " cards");
    world.sourceSql("UPDATE Cards SET IsInactive = 'N', Notes = 'Sweep card #' || CardRecordID || '#'");
    world.sourceSql("UPDATE Cards SET IsInactive = 'Y' WHERE CardRecordID = " + ids[Added][0]);
    world.connect();
    transfer::RunTransfer(session, world.companyFile);
    if (!globals::TransferCompleted) throw std::runtime_error("the first transfer failed");
    // As the store names it (and the system its descriptors): links resolved.
    const fs::path contacts = fs::canonical(bookFolder);

    book = std::make_unique<SweptBook>(SweptBook{contacts, {}, {}, {}, Labels(contacts), nullptr, {}, {}, {}});
    std::string files[kShapes];
    for (int shape = 0; shape < Added; ++shape) {
        files[shape] = fileHolding(contacts, markerOf(ids[shape][0]));
        book->labels.add(fs::path(files[shape]).stem().string(), std::string(kLabels[shape]) + "'s UID");
    }
    // What the other program did since the first transfer: two contacts renamed and edited.
    OtherProgram before(contacts, "before");
    for (const auto& [shape, name] : {std::pair{LongName, longContactName(kLongNameBytes)},
                                      std::pair{Renamed, std::string("renamed-by-phone.vcf")}}) {
        before.rename(files[shape], name);
        files[shape] = name;
        before.renameNewVersionOver(name);
    }
    book->theirsBefore = before.record();
    for (int shape = 0; shape < Added; ++shape) {
        book->labels.add(files[shape], kLabels[shape]);
        book->contactFiles.push_back(files[shape]);
    }
    book->labels.addPattern(R"((their|later)-[0-9]+)", "$1-*");
    // The stem of the long name's temporaries: its head, a code of the whole name (keyed, so it
    // changes with the key), and its extension.
    book->labels.addPattern(R"(dav\.example\.com[^/ ]*~[0-9a-v]{13}\.vcf)", "{long name}~*.vcf");

    // The company file since: three cards changed, one made active; the deck read from it.
    for (int shape = 0; shape < kShapes; ++shape) {
        const std::string& id = ids[shape][0];
        book->cards.push_back({kLabels[shape], markerOf(id), markerOf(id) + (kChanged[shape] ? " changed" : ""),
                               shape < Added ? files[shape] : std::string()});
        if (kChanged[shape]) world.sourceSql("UPDATE Cards SET Notes = Notes || ' changed' WHERE CardRecordID = " + id);
    }
    world.sourceSql("UPDATE Cards SET IsInactive = 'N' WHERE CardRecordID = " + ids[Added][0]);
    world.connect();
    if (!transfer::MYOBLink(session)) throw std::runtime_error("the deck could not be read from the company file");

    copies = std::make_unique<BookCopies>(contacts, world.dir / "book-copies");
    book->copies = copies.get();
    book->run = [this] { return transfer::Export2Outlook(session); };
    book->clearLog = [] { ::unlink(merrorhandler::LogFilePath().c_str()); };
    book->logLines = logLines;
}

void AddressBookSweep::SetUpTestSuite() {
    transfertest::TransferWorld::prepareOdbc();
    try {
        staged_ = new Staged();
    } catch (const std::exception& e) {
        std::cerr << "Could not stage the address book: " << e.what() << "\n";
        staged_ = nullptr;
    }
}

void AddressBookSweep::TearDownTestSuite() {
    delete staged_;
    staged_ = nullptr;
}

void AddressBookSweep::expectNothingBreaks(const std::function<SweepReport(Sweep&)>& action, Conditions conditions) {
    ASSERT_TRUE(staged_) << "the address book was not staged";
    Sweep sweep(*staged_->book, conditions);
    const SweepReport reference = sweep.reference();
    const SweepReport report = action(sweep);
    // The measure of each sweep, also when nothing broke.
    for (const SweepReport* r : {&reference, &report}) std::cout << r->text().substr(0, r->text().find('\n') + 1);
    for (const SweepReport* r : {&reference, &report}) {
        EXPECT_TRUE(r->findings.empty() && r->harnessErrors.empty() && r->emptiness().empty()) << r->text();
    }
}

}  // namespace sweep
