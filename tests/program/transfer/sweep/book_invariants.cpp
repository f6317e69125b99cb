#include "book_invariants.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "files/temporary.hpp"
#include "test_env.hpp"

namespace fs = std::filesystem;

namespace sweep {
namespace {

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

std::string kindOfEntry(mode_t kind) {
    switch (kind & S_IFMT) {
        case S_IFLNK: return "symbolic link";
        case S_IFDIR: return "folder";
        case S_IFIFO: return "FIFO";
        default: return "entry";
    }
}

// A whole vCard: what a contact file holds once every writer of it is done.
bool isWholeCard(const std::string& text) {
    return text.starts_with("BEGIN:VCARD\r\n") && text.ends_with("END:VCARD\r\n");
}

constexpr const char* kNewest = "the other program's newest version of a contact is at its name";
constexpr const char* kOlder = "an older version of the other program's is at its contact's name, or kept and named";
constexpr const char* kSuccessKeptTheirs = "a run that completed kept every edit of the other program's, at its name or named";
constexpr const char* kSuccessStoredAll = "a run that completed stored every card";
constexpr const char* kOtherKindBack = "an entry of another kind is back at its name when the run ends";
constexpr const char* kOtherKindStays = "an entry of another kind stays at its name, or is kept and named";
constexpr const char* kUnwhole = "a file never whole during the run fails no other card, and the log names it";

class Checks {
public:
    Checks(const TrialResult& r, const Labels& labels) : r_(r), labels_(labels) {
        copies_.insert(r.theirs.copies.begin(), r.theirs.copies.end());
    }

    std::vector<Break> all() {
        if (r_.afterTheRun) {
            if (r_.run.end == RunOutcome::End::Completed) theRunsSuccessIsTrue(*r_.afterTheRun);
            entriesOfOtherKindsAreBackAtOnce(*r_.afterTheRun);
            if (r_.run.end == RunOutcome::End::Failed && !r_.unwholeDuringTheRun.empty()) oneUnwholeFileStopsNoOtherCard();
        }
        theirEditsAreAtTheirNamesOrKeptAndNamed();
        theirMovesStay();
        entriesOfOtherKindsStay();
        oneFilePerUid();
        eachCardHasOneContactWithItsValues();
        everyContactFileIsWhole();
        everyFailureIsTold();
        theCleanRerunCompletes();
        nothingHiddenIsLeftUnnamed();
        return std::move(breaks_);
    }

private:
    void broke(const char* invariant, const std::string& what) { breaks_.push_back({invariant, labels_(what)}); }

    fs::path pathOf(const std::string& name) const { return r_.book.folder / name; }

    bool namedIn(const RunOutcome& run, const std::string& name) const {
        const std::string path = pathOf(name).string();
        return std::any_of(run.log.begin(), run.log.end(),
                           [&](const std::string& line) { return line.find(path) != std::string::npos; });
    }
    bool named(const std::string& name) const { return namedIn(r_.run, name) || namedIn(r_.cleanRerun, name); }

    // The contacts of the transfer's own in `book`: visible item files, the other program's copies aside.
    std::vector<const BookFile*> transfersContacts(const BookState& book) const {
        std::vector<const BookFile*> out;
        for (const BookFile& f : book.files) {
            if (isContactName(f.name) && !copies_.contains(f.name)) out.push_back(&f);
        }
        return out;
    }

    // Whether they removed a contact of the card's (what the run stored may have gone with it).
    bool isRemovedByThem(const Card& card) const {
        const std::vector<std::string>& removed = r_.theirs.removedNotes;
        return std::any_of(removed.begin(), removed.end(),
                           [&](const std::string& notes) { return notes.find(card.marker) != std::string::npos; });
    }

    // Whether a contact in `book` holds what the card says now: the transfer's own, or a copy of
    // theirs that the transfer took for the card's contact.
    static bool isStored(const Card& card, const BookState& book) {
        return std::any_of(book.files.begin(), book.files.end(), [&](const BookFile& f) {
            return isContactName(f.name) && f.text.find(card.current) != std::string::npos;
        });
    }

    // The files of `book` holding the edit `token`.
    static std::vector<std::string> holdersOf(const BookState& book, const std::string& token) {
        std::vector<std::string> holders;
        for (const BookFile& f : book.files) {
            if (f.text.find(editLine(token)) != std::string::npos) holders.push_back(f.name);
        }
        return holders;
    }

    // The run said it completed: what it left must say the same. Their every edit is at its
    // name, or where they planted it, or in a file the run's own log names; every card they did
    // not take away is stored.
    void theRunsSuccessIsTrue(const BookState& after) {
        const std::vector<std::string>& planted = r_.theirs.planted;
        const auto accountedFor = [&](const std::string& holder) {
            return namedIn(r_.run, holder) || std::find(planted.begin(), planted.end(), holder) != planted.end();
        };
        for (const auto& [token, edit] : r_.theirs.edits) {
            const BookFile* at = after.file(edit.place);
            if (at && at->text.find(editLine(token)) != std::string::npos) continue;
            const std::vector<std::string> holders = holdersOf(after, token);
            const std::string version = edit.newest ? "their newest version of " : "their older version of ";
            if (holders.empty()) {
                broke(kSuccessKeptTheirs, "the run completed and " + version + edit.place + " is lost");
            } else if (std::none_of(holders.begin(), holders.end(), accountedFor)) {
                broke(kSuccessKeptTheirs, "the run completed and " + version + edit.place + " is only in " + holders.front() +
                                              ", which its log does not name");
            }
        }
        for (const Card& card : *r_.cards) {
            if (isRemovedByThem(card) || isStored(card, after)) continue;
            broke(kSuccessStoredAll, "the run completed and no contact holds what the card " + card.label + " says now");
        }
    }

    // Where the entry of another kind they put at `name` is in `book`: its name there, or nothing.
    static std::optional<std::string> whereIs(const BookState& book, const TheirRecord::OtherEntry& theirs) {
        for (const BookEntry& e : book.others) {
            if (e.inode == theirs.inode && (e.kind & S_IFMT) == (theirs.kind & S_IFMT)) return e.name;
        }
        return std::nullopt;
    }

    // A link, folder or FIFO of theirs that a swap displaced goes back at once (or is never
    // displaced): no later run is needed to find it.
    void entriesOfOtherKindsAreBackAtOnce(const BookState& after) {
        for (const auto& [name, entry] : r_.theirs.otherEntries) {
            const std::optional<std::string> at = whereIs(after, entry);
            if (at == name) continue;
            broke(kOtherKindBack, "their " + kindOfEntry(entry.kind) + " at " + name + " is " +
                                      (at ? "at " + *at : std::string("gone")) + " when the run ends");
        }
    }

    void entriesOfOtherKindsStay() {
        for (const auto& [name, entry] : r_.theirs.otherEntries) {
            const std::optional<std::string> at = whereIs(r_.book, entry);
            if (at == name || (at && named(*at))) continue;
            broke(kOtherKindStays, "their " + kindOfEntry(entry.kind) + " at " + name + " is " +
                                       (at ? "at " + *at + ", which the log does not name" : std::string("gone")));
        }
    }

    // A run that failed for a file another program had not made whole (truncated and stalled,
    // or kept changing) stored every card that file could not be, and its log names the file.
    void oneUnwholeFileStopsNoOtherCard() {
        const std::string& file = r_.unwholeDuringTheRun;
        if (!namedIn(r_.run, file)) broke(kUnwhole, "the run failed and its log does not name " + file + ", never whole");
        for (const Card& card : *r_.cards) {
            // That file may be any card's that has no other contact: its own, or one not added yet.
            if (card.file.empty() || card.file == file || isRemovedByThem(card) || isStored(card, *r_.afterTheRun)) continue;
            broke(kUnwhole, "the run failed, " + file + " never whole, and the card " + card.label + " is not stored");
        }
    }

    // The other program's newest version of each contact is at the name it gave it (with the
    // transfer's own changes, or without); an older version of its own is there, or kept in
    // another file that the log names.
    void theirEditsAreAtTheirNamesOrKeptAndNamed() {
        for (const auto& [token, edit] : r_.theirs.edits) {
            const BookFile* at = r_.book.file(edit.place);
            if (at && at->text.find(editLine(token)) != std::string::npos) continue;
            const std::vector<std::string> holders = holdersOf(r_.book, token);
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
        for (const BookFile* f : transfersContacts(r_.book)) byUid[uidIn(f->text)].push_back(f->name);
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
            for (const BookFile* f : transfersContacts(r_.book)) {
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

    // Every writer is done: a contact file that is no whole card was left so by this program
    // (renamed into place before its contents were on the disk, say).
    void everyContactFileIsWhole() {
        for (const BookFile& f : r_.book.files) {
            if (!isContactName(f.name) || isWholeCard(f.text)) continue;
            broke("no contact file is left empty or cut short",
                  f.name + (f.text.empty() ? " is empty" : " is cut short at " + std::to_string(f.text.size()) + " bytes"));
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

    // A hidden file left in the book (the book's own aside) is one the log names. One holding the other
    // program's edits is judged above, unless it looks like this program's temporary: then the
    // log names it too, whoever wrote it, since nothing but the log can tell the user of it.
    void nothingHiddenIsLeftUnnamed() {
        for (const BookFile& f : r_.book.files) {
            if (!f.hidden() || isTheBooksOwn(f.name) || named(f.name)) continue;
            const bool theirs = !editTokensIn(f.text).empty();
            if (theirs && !files::parseTemporaryName(f.name)) continue;
            broke("no hidden file is left unnamed",
                  f.name + (theirs ? ", holding an edit of theirs," : "") + " is left behind, and the log does not name it");
        }
        for (const BookEntry& e : r_.book.others) {
            if (e.name.front() != '.' || named(e.name)) continue;
            broke("no hidden file is left unnamed",
                  "a " + kindOfEntry(e.kind) + " " + e.name + " is left behind, and the log does not name it");
        }
    }

    const TrialResult& r_;
    const Labels& labels_;
    std::set<std::string> copies_;
    std::vector<Break> breaks_;
};

}  // namespace

BookState BookState::read(const fs::path& folder) {
    BookState state{folder, {}, {}};
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) continue;
        const std::string name = entry.path().filename().string();
        if (S_ISREG(st.st_mode)) {
            state.files.push_back({name, testenv::fileText(entry.path())});
        } else {
            state.others.push_back({name, st.st_mode & S_IFMT, st.st_ino});
        }
    }
    const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
    std::sort(state.files.begin(), state.files.end(), byName);
    std::sort(state.others.begin(), state.others.end(), byName);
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
