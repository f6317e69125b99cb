#pragma once
// What the item files of one folder hold now, and whether a writer may still be at one: every read of a stored file
// goes through here. Reads are judged by the state after them (files::readRegularFile), stamps by the file system's own
// clock (Directory::fileSystemNow). A file that reads as no card and may have been caught in the middle of a rewrite in
// place is read again once its tick has passed. Whether a file read emptied or cut short may still be written is the
// one judge's (files::mayComeBack); one that may be is given up to files::kRewriteWindow to be whole again and is never
// taken for old damage while it may. One that a read of the folder meets so, once given its time, may be any card's: it
// is undecided for the rest of the transfer (no new item is added to the folder meanwhile, placement.hpp). A file that
// is no usable card is named (`noteSkipped`), never passed over in silence; one the system cannot read raises
// err::FileAccess.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contactstore/directory.hpp"
#include "contactstore/item_index.hpp"
#include "contactstore/settling.hpp"

namespace contactstore {

class StoredFiles {
public:
    // One read of a stored file.
    struct Read {
        enum Outcome {
            Card,
            Gone,
            Unusable,   // noted as skipped, unless it was known as a card
            Unsettled,  // no usable card, but caught mid-rewrite: read again later (`caught`)
        } outcome = Gone;
        // Unusable: how far the file may yet be a card, from least to most.
        enum class Damage {
            ForGood,       // no card, and nothing says a rewrite was met
            MayBeTorn,     // no card, but the read may have met a rewrite in place (its stamp cannot vouch for it)
            CutShort,      // emptied or cut short (vcard::InvalidCard::cutShort), no writer at it
            BeingWritten,  // emptied or cut short, and its writer may still be at it (files::mayComeBack)
        } damage = Damage::ForGood;
        bool otherKind = false;  // Unusable: no regular file (a link, folder, FIFO or device)
        std::optional<StoredCard> card;
        Caught caught;        // Unsettled
        std::string problem;  // Unusable
    };
    struct Mode {
        bool lastLook = false;   // the file is taken as it is, even caught mid-rewrite
        bool knownCard = false;  // read as a card this run: an unusable file is the caller's to judge, not noted
    };

    // The folder's files, in `directory` (which outlives this); `fresh`: this process made it, empty, just now, so its
    // first listing misses no file moved meanwhile and need not wait.
    StoredFiles(const Directory& directory, bool fresh,
                std::function<void(const std::string& fileName, std::string reason)> noteSkipped);

    // Reads `stored` (the item file `fileName`, or the temporary of a save pending for it) once. A file caught
    // mid-rewrite (unsettled, or unwhole while its writer may still be at it) is Unsettled unless `mode.lastLook`.
    // Raises err::FileAccess when the system cannot read it.
    Read readOnce(const std::string& fileName, const std::string& stored, Mode mode);
    // Reads it until it is no longer caught mid-rewrite (lookUntilSettled): Card, Gone or Unusable.
    Read readSettled(const std::string& fileName, const std::string& stored);
    // The names of the item files, sorted, from a listing that names one moment's entries.
    std::vector<std::string> listItemFiles();
    // Asks the file system's time anew, after a wait: what later reads and listings are judged by.
    void newTimeReference() const { directory_.fileSystemNow(); }

    // Files a read of the folder met unwhole, whose writer may still be at them once given their time: which card each
    // holds cannot be told this transfer. By file name, with why.
    const std::map<std::string, std::string>& undecided() const { return undecided_; }
    void markUndecided(const std::string& fileName, std::string why) { undecided_.emplace(fileName, std::move(why)); }
    void forgetUndecided() { undecided_.clear(); }

private:
    const Directory& directory_;
    bool fresh_;
    std::function<void(const std::string&, std::string)> noteSkipped_;
    // The file system's time at which this transfer first met each file emptied or cut short that is not whole again
    // since.
    std::map<std::string, std::int64_t> metUnwhole_;
    std::map<std::string, std::string> undecided_;
};

}  // namespace contactstore
