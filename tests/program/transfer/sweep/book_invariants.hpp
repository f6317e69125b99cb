#pragma once
// What must hold of the address book after a run that met another program, a kill or a failing
// disk, and one clean re-run after it; and of the run itself, by the book it left: a run that
// says it completed lost none of the other program's edits and stored every card, a run that
// failed says what failed. Each a small check that returns what broke, in words that name the
// files (through Labels, so that findings group by what broke).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/temporary_key.hpp"
#include "labels.hpp"
#include "other_program.hpp"

namespace sweep {

// The transfer's lock file and the book's key file: hidden, and the book's own.
inline constexpr std::string_view kLockFileName = ".tessaline-transfer.lock";
inline bool isTheBooksOwn(std::string_view name) { return name == kLockFileName || name == files::kBookKeyFile; }

// Every file in the address book's folder (not its sub-folders), read whole.
struct BookFile {
    std::string name;
    std::string text;
    bool hidden() const { return name.front() == '.'; }
};
// An entry of another kind (a symbolic link, a folder, a FIFO).
struct BookEntry {
    std::string name;
    mode_t kind;  // st_mode's type bits
    ino_t inode;
};
struct BookState {
    std::filesystem::path folder;
    std::vector<BookFile> files;
    std::vector<BookEntry> others;

    static BookState read(const std::filesystem::path& folder);
    // The file of that name, or null.
    const BookFile* file(const std::string& name) const;
    // The visible item file of that name, or null.
    const BookFile* contact(const std::string& name) const;
};

// A card of the company file, as its contacts show it.
struct Card {
    std::string label;    // how findings name it
    std::string marker;   // a text only its contacts hold (its notes)
    std::string current;  // the text its contact holds once the re-run has stored it
    std::string file;     // its contact's file as staged; "" for a card with no contact yet
};

// How one run ended, and what it logged.
struct RunOutcome {
    enum class End { Completed, Failed, Killed } end = End::Completed;
    std::vector<std::string> log;
};

// Everything the checks look at after a trial.
struct TrialResult {
    const std::vector<Card>* cards;
    TheirRecord theirs;
    RunOutcome run;         // the run that met the action
    int injectedError = 0;  // the errno the run's call k failed with, if any
    // The book as that run left it, once the other program's writing was done (and a power loss
    // met, where there was one); none after a kill, when the run says nothing of itself.
    std::optional<BookState> afterTheRun;
    // A contact file that was no whole contact while the run ran (another program writing it
    // still, or never making it whole); "" when there was none.
    std::string unwholeDuringTheRun;
    RunOutcome cleanRerun;  // the run after it, alone
    BookState book;         // after both
};

struct Break {
    std::string invariant;
    std::string what;  // through Labels
};

// All the checks, in the order they are listed in the findings.
std::vector<Break> checkInvariants(const TrialResult& result, const Labels& labels);

}  // namespace sweep
