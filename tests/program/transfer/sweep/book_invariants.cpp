#include "book_invariants.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

// The transfer's lock file: hidden, and the book's own.
constexpr std::string_view kLockFileName = ".tessaline-transfer.lock";

bool isContactName(const std::string& name) { return name.front() != '.' && name.size() > 4 && name.ends_with(".vcf"); }

// What an "Error No:" line of the log says went wrong (its message), or nothing.
std::optional<std::string> errorMessageIn(const std::string& line) {
    static constexpr std::string_view kError = "Error No: ";
    static constexpr std::string_view kMessage = " - Error Msg: ";
    static constexpr std::string_view kMethod = " - Method Name: ";
    const std::size_t at = line.find(kError);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t message = line.find(kMessage, at);
    if (message == std::string::npos) return line.substr(at);
    const std::size_t start = message + kMessage.size();
    return line.substr(start, line.find(kMethod, start) - start);
}

std::vector<std::string> errorMessages(const RunOutcome& run) {
    std::vector<std::string> out;
    for (const std::string& line : run.log) {
        if (std::optional<std::string> message = errorMessageIn(line)) out.push_back(std::move(*message));
    }
    return out;
}

constexpr const char* kNewest = "the other program's newest version of a contact is at its name";
constexpr const char* kOlder = "an older version of the other program's is at its contact's name, or kept and named";

class Checks {
public:
    Checks(const TrialResult& r, const Labels& labels) : r_(r), labels_(labels) {
        copies_.insert(r.theirs.copies.begin(), r.theirs.copies.end());
    }

    std::vector<Break> all() {
        theirEditsAreAtTheirNamesOrKeptAndNamed();
        theirMovesStay();
        oneFilePerUid();
        eachCardHasOneContactWithItsValues();
        everyFailureIsTold();
        theCleanRerunCompletes();
        nothingHiddenIsLeftUnnamed();
        return std::move(breaks_);
    }

private:
    void broke(const char* invariant, const std::string& what) { breaks_.push_back({invariant, labels_(what)}); }

    fs::path pathOf(const std::string& name) const { return r_.book.folder / name; }

    bool named(const std::string& name) const {
        const std::string path = pathOf(name).string();
        for (const RunOutcome* run : {&r_.run, &r_.cleanRerun}) {
            for (const std::string& line : run->log) {
                if (line.find(path) != std::string::npos) return true;
            }
        }
        return false;
    }

    // The contacts of the transfer's own: visible item files, the other program's copies aside.
    std::vector<const BookFile*> transfersContacts() const {
        std::vector<const BookFile*> out;
        for (const BookFile& f : r_.book.files) {
            if (isContactName(f.name) && !copies_.contains(f.name)) out.push_back(&f);
        }
        return out;
    }

    // The other program's newest version of each contact is at the name it gave it (with the
    // transfer's own changes, or without); an older version of its own is there, or kept in
    // another file that the log names.
    void theirEditsAreAtTheirNamesOrKeptAndNamed() {
        for (const auto& [token, edit] : r_.theirs.edits) {
            const std::string line = editLine(token);
            const BookFile* at = r_.book.file(edit.place);
            if (at && at->text.find(line) != std::string::npos) continue;
            std::vector<std::string> holders;
            for (const BookFile& f : r_.book.files) {
                if (f.text.find(line) != std::string::npos) holders.push_back(f.name);
            }
            const std::string version = edit.newest ? "their newest version of " : "their older version of ";
            const std::string atName = at ? edit.place + " holds another version" : edit.place + " is gone";
            if (holders.empty()) {
                broke(edit.newest ? kNewest : kOlder, version + edit.place + " is lost (" + atName + ")");
                continue;
            }
            const bool isNamed =
                std::any_of(holders.begin(), holders.end(), [&](const std::string& h) { return named(h); });
            if (edit.newest) {
                broke(kNewest, version + edit.place + " is in " + holders.front() +
                                   (isNamed ? ", named in the log" : ", unnamed") + " (" + atName + ")");
            } else if (!isNamed) {
                broke(kOlder, version + edit.place + " is only in " + holders.front() +
                                  ", which the log does not name (" + atName + ")");
            }
        }
    }

    // A contact the other program moved is at its new name.
    void theirMovesStay() {
        for (const auto& [name, uid] : r_.theirs.moves) {
            const BookFile* at = r_.book.contact(name);
            if (at && uidIn(at->text) == uid) continue;
            std::string where;
            for (const BookFile& f : r_.book.files) {
                if (uidIn(f.text) == uid) where += (where.empty() ? "" : ", ") + f.name;
            }
            broke("a contact the other program moved stays at its new name",
                  "the contact moved to " + name + (at ? " holds another UID there" : " is not there") + "; its UID " +
                      uid + " is in " + (where.empty() ? "no file" : where));
        }
    }

    // No UID is in two visible item files, but where the other program made the copy itself.
    void oneFilePerUid() {
        std::map<std::string, std::vector<std::string>> byUid;
        for (const BookFile* f : transfersContacts()) byUid[uidIn(f->text)].push_back(f->name);
        for (const auto& [uid, names] : byUid) {
            if (names.size() < 2) continue;
            std::string list;
            for (const std::string& n : names) list += (list.empty() ? "" : " and ") + n;
            broke("this program leaves one file per UID", "the UID " + uid + " is in " + list);
        }
    }

    // Each card has one contact (the other program's copies aside), and the card's values are in
    // it, or in a copy of theirs that the transfer took for the card's contact.
    void eachCardHasOneContactWithItsValues() {
        for (const Card& card : *r_.cards) {
            std::vector<const BookFile*> contacts;
            for (const BookFile* f : transfersContacts()) {
                if (f->text.find(card.marker) != std::string::npos) contacts.push_back(f);
            }
            if (contacts.empty()) {
                broke("no card is left without a contact", "the card " + card.label + " has no contact");
                continue;
            }
            if (contacts.size() > 1) {
                std::string list;
                for (const BookFile* c : contacts) list += (list.empty() ? "" : " and ") + c->name;
                broke("no card has a second contact",
                      "the card " + card.label + " has " + std::to_string(contacts.size()) + " contacts: " + list);
            }
            const auto holdsValues = [&](const BookFile& f) {
                return isContactName(f.name) && f.text.find(card.current) != std::string::npos;
            };
            if (std::none_of(r_.book.files.begin(), r_.book.files.end(), holdsValues)) {
                broke("each card's contact holds its current values", "the contact " + contacts[0]->name +
                                                                          " of the card " + card.label +
                                                                          " lacks what the card says now");
            }
        }
    }

    // A run that failed says so in the log, naming the cause: the injected error where there was one.
    void everyFailureIsTold() {
        static constexpr const char* kInvariant = "every failure is told";
        if (r_.run.end != RunOutcome::End::Failed) return;
        const std::vector<std::string> messages = errorMessages(r_.run);
        if (messages.empty()) {
            broke(kInvariant, "the run failed and logged no error");
            return;
        }
        if (r_.injectedError == 0) return;
        const std::string cause = std::strerror(r_.injectedError);
        if (std::none_of(messages.begin(), messages.end(),
                         [&](const std::string& m) { return m.find(cause) != std::string::npos; })) {
            broke(kInvariant,
                  "the run failed with \"" + cause + "\" and the log tells another cause: " + messages.front());
        }
    }

    // With nothing injected, a run over what the last one left completes.
    void theCleanRerunCompletes() {
        if (r_.cleanRerun.end == RunOutcome::End::Completed) return;
        const std::vector<std::string> messages = errorMessages(r_.cleanRerun);
        broke("the clean re-run completes",
              "the clean re-run failed: " + (messages.empty() ? "(no error logged)" : messages.front()));
    }

    // A hidden file left in the book (the lock aside) is one the log names; one holding the other
    // program's edits is judged above.
    void nothingHiddenIsLeftUnnamed() {
        for (const BookFile& f : r_.book.files) {
            if (!f.hidden() || f.name == kLockFileName || named(f.name)) continue;
            if (!editTokensIn(f.text).empty()) continue;
            broke("no hidden file is left unnamed", f.name + " is left behind, and the log does not name it");
        }
    }

    const TrialResult& r_;
    const Labels& labels_;
    std::set<std::string> copies_;
    std::vector<Break> breaks_;
};

}  // namespace

BookState BookState::read(const fs::path& folder) {
    BookState state{folder, {}};
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        state.files.push_back({entry.path().filename().string(), testenv::fileText(entry.path())});
    }
    std::sort(state.files.begin(), state.files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return state;
}

const BookFile* BookState::file(const std::string& name) const {
    for (const BookFile& f : files) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

const BookFile* BookState::contact(const std::string& name) const {
    for (const BookFile& f : files) {
        if (f.name == name) return isContactName(f.name) ? &f : nullptr;
    }
    return nullptr;
}

std::vector<Break> checkInvariants(const TrialResult& result, const Labels& labels) {
    return Checks(result, labels).all();
}

}  // namespace sweep
