// others_edit_bench [--unchanged] [N]   (default 10000)
// A re-run of a transfer into an address book that another program keeps editing, as a sync
// tool or a phone does: a first transfer of a generated company file of N cards fills the book;
// the company file's notes change (unless --unchanged), so that the re-run replaces every
// contact; during the re-run a second process adds a NICKNAME line to random contacts without
// pause, each written to a temporary and renamed over the contact. Afterwards every edit it made
// is looked for in its contact. Prints the edits made and lost, and the re-run's time; exit
// status 1 when an edit was lost, the re-run failed or the book does not hold one contact per
// active card.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "seam/clock.hpp"
#include "seam/message_box.hpp"
#include "state/globals.hpp"
#include "transfer/transfer_run.hpp"
#include "transfer_world.hpp"

namespace fs = std::filesystem;

namespace {

class QuietDisplay final : public transfer::TransferDisplay {
public:
    void SetCaption(const std::string& text) override { last = text; }
    void SetProgress(float) override {}
    void SetProgressRange(int, int) override {}
    void Repaint() override {}
    void ShowPage() override {}
    std::string last;
};

std::string contentsOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> contactFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".vcf" && e.path().filename().string().front() != '.') out.push_back(e.path());
    }
    return out;
}

// The other program: edits random contacts until it is stopped, recording "<path>\t<token>"
// for each edit once its rename is done.
[[noreturn]] void editUntilStopped(const std::vector<fs::path>& files, const fs::path& record) {
    std::ofstream log(record);
    std::mt19937 random(12345);
    for (long n = 0;; ++n) {
        const fs::path& file = files[random() % files.size()];
        std::string card = contentsOf(file);
        const std::size_t end = card.rfind("END:VCARD");
        if (end == std::string::npos) continue;  // read while the store swapped it: try another
        const std::string token = "edit" + std::to_string(n);
        card.insert(end, "NICKNAME:" + token + "\r\n");
        const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".phone");
        std::ofstream(temporary, std::ios::binary) << card;
        std::error_code ec;
        fs::rename(temporary, file, ec);
        if (ec) continue;
        log << file.string() << '\t' << token << '\n' << std::flush;
    }
}

int run(int cards, bool changed) {
    transfertest::TransferWorld::prepareOdbc();
    transfertest::TransferWorld world;
    world.makeCompanyFile(cards);
    world.connect("15", "2", "0");
    QuietDisplay display;
    bool cancelled = false;
    transfer::TransferSession session{cancelled, display};
    transfer::RunTransfer(session, world.companyFile);
    if (!globals::TransferCompleted) {
        std::printf("the first transfer failed: %s\n", display.last.c_str());
        return 1;
    }
    if (changed) world.sourceSql("UPDATE Cards SET Notes = 'Changed since the last transfer'");
    world.connect("15", "2", "0");
    globals::TransferCompleted = false;

    const fs::path record = world.dir.path() / "edits.txt";
    std::fflush(stdout);
    const pid_t editor = ::fork();
    if (editor < 0) return 1;
    if (editor == 0) editUntilStopped(contactFiles(world.contactsDir), record);
    const auto start = std::chrono::steady_clock::now();
    transfer::RunTransfer(session, world.companyFile);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(editor, SIGKILL);
    ::waitpid(editor, nullptr, 0);

    long made = 0, lost = 0;
    std::ifstream edits(record);
    std::string line;
    while (std::getline(edits, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;  // the last line, cut by the kill
        ++made;
        if (contentsOf(line.substr(0, tab)).find("NICKNAME:" + line.substr(tab + 1) + "\r\n") == std::string::npos) ++lost;
    }
    const int active = world.sourceCount("SELECT COUNT(*) FROM Cards WHERE IsInactive <> 'Y'");
    const std::size_t contacts = contactFiles(world.contactsDir).size();
    std::printf("re-run of %d cards (%s) in %.1f s: %s; updated %d; %zu contacts for %d active cards\n", cards,
                changed ? "every contact replaced" : "unchanged company file", seconds,
                globals::TransferCompleted ? "complete" : ("FAILED: " + display.last).c_str(),
                int(globals::ContactsUpdated), contacts, active);
    std::printf("edits by the other program: %ld made during the re-run, %ld lost\n", made, lost);
    return globals::TransferCompleted && lost == 0 && contacts == static_cast<std::size_t>(active) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int cards = 10000;
    bool changed = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--unchanged") {
            changed = false;
        } else if (const int n = std::atoi(argv[i]); n > 0) {
            cards = n;
        } else {
            std::fprintf(stderr, "usage: others_edit_bench [--unchanged] [N]\n");
            return 2;
        }
    }
    seam::setSleepHandler([](std::uint32_t) {});
    seam::setMessageBoxHandler([](const seam::MessageBoxRequest& r) {
        std::fprintf(stderr, "message box: %s\n", r.prompt.c_str());
        return int(seam::vbOK);
    });
    return run(cards, changed);
}
