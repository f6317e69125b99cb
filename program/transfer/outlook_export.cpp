#include "transfer/outlook_export.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "com/create.hpp"
#include "log/error_handler.hpp"
#include "outlook/object_model.hpp"
#include "seam/clock.hpp"
#include "state/globals.hpp"
#include "transfer/card_kind.hpp"
#include "transfer/contact_mapping.hpp"
#include "transfer/duplicate_decision.hpp"
#include "transfer/duplicate_search.hpp"
#include "transfer/folder_targets.hpp"
#include "transfer/long_arithmetic.hpp"
#include "transfer/outlook_access.hpp"
#include "vb/hooks.hpp"

namespace transfer {

namespace {

using Dispatch = com::ComPtr<com::IDispatch>;

bool yieldAndCancelled(TransferSession& session) {
    vb::DoEvents();
    return session.cancelled;
}

// What the store raises when another transfer holds the address book's lock, and for nothing else.
constexpr std::int32_t kInUse = 70;

// The export's failure path: the caption and log line at card position `at` ("" before the contacts folder is open,
// when no card was reached: the lines say so) with the last value searched for, and the error, logged silently. A
// failure of the store's final flush (`atTheFlush`) is no card's: its line says so, and what kept the saves from being
// stored (the store names the files). An address book in use by another transfer is no fault of the book's: the caption
// says so, and the log what to do.
void reportFailure(TransferSession& session, const std::string& at, const std::string& lastSearch, bool atTheFlush = false) {
    const vb::Error e = vb::currentError();
    const bool inUse = e.number() == kInUse;
    const std::string checkOutlook = ". Check OutLook then try again.";
    session.display.SetCaption(inUse         ? std::string("Transfer Failed: address book in use by another transfer.")
                               : at.empty() ? "Transfer Failed before card 1" + checkOutlook
                                            : "Transfer Failed at " + at + checkOutlook);
    if (atTheFlush) {
        merrorhandler::WriteLog("Write Failed after the last card (" + at + "), as the saves were stored: " + e.description());
    } else if (at.empty()) {
        merrorhandler::WriteLog("Write Failed before card 1" +
                                (inUse ? std::string(": the address book is in use by another transfer. Try again once it is done.")
                                       : checkOutlook));
    } else {
        merrorhandler::WriteLog("Write Failed at Card (" + at + ") " + lastSearch + checkOutlook);
    }
    merrorhandler::LogError(e, kExportMethod, kExportFailure);
}

// Names in the log each file the store could not use, then what else it has to tell of the address book, each line
// once: before the first card is saved (what its file system cannot tell, what a killed transfer left), then after the
// flush, and on the failure path.
void logWhatTheStoreTells(const OutlookContacts& outlook) noexcept {
    for (const auto& [property, prefix, told] : {std::tuple{"SkippedFiles", "Contact file left as it is: ", &outlook.toldSkipped},
                                                 std::tuple{"Notices", "", &outlook.toldNotices}}) {
        try {
            const std::string lines = com::get(outlook.contacts.get(), property).toString();
            std::size_t line = 0;
            for (std::size_t start = 0; start < lines.size(); ++line) {
                const std::size_t end = std::min(lines.find('\n', start), lines.size());
                if (line >= *told) merrorhandler::WriteLog(prefix + lines.substr(start, end - start));
                start = end + 1;
            }
            *told = std::max(*told, line);
        } catch (...) {
            merrorhandler::LogError(vb::currentError(), kExportMethod, "Unable to list what the contact store has to tell.");
        }
    }
}

// What the store raises once another transfer may have written the address book since it was read (its lock was lost
// and taken again): nothing of the batch was stored.
constexpr std::int32_t kReadAgain = -2147221239;  // 0x80040109

void resetCounters() {
    globals::CardsRejected = 0;
    globals::ContactsUpdated = 0;
    globals::CardsTransferred = 0;
}

// The export's card loop (Export2Outlook); nothing where the store asked for the address book to be read anew and
// `mayReadAgain`.
std::optional<bool> exportCards(TransferSession& session, const OutlookContacts& outlook, bool mayReadAgain);

}  // namespace

std::optional<OutlookContacts> OpenOutlookContacts(TransferSession& session) {
    try {
        resetCounters();

        OutlookContacts outlook;
        outlook.application = com::CreateObject(outlook::kApplicationProgId);
        outlook.mapi =
            objectOrNothing(com::call(outlook.application.get(), "GetNamespace", {vb::Variant(outlook::kNamespaceType)}));
        outlook.contacts =
            objectOrNothing(com::call(outlook.mapi.get(), "GetDefaultFolder", {vb::Variant(outlook::olFolderContacts)}));
        return outlook;
    } catch (...) {
        reportFailure(session, "", "");
        return std::nullopt;
    }
}

bool Export2Outlook(TransferSession& session) {
    const std::optional<OutlookContacts> outlook = OpenOutlookContacts(session);
    return outlook && Export2Outlook(session, *outlook);
}

bool Export2Outlook(TransferSession& session, const OutlookContacts& outlook) {
    // Another transfer may have written the book while this one ran: it starts again, reading the book anew, so that no
    // card gets a second contact from the two.
    std::optional<bool> done = exportCards(session, outlook, true);
    if (done) return *done;
    resetCounters();
    return *exportCards(session, outlook, false);
}

namespace {

std::optional<bool> exportCards(TransferSession& session, const OutlookContacts& outlook, bool mayReadAgain) {
    TransferDisplay& display = session.display;
    std::optional<std::int32_t> position;  // K; empty until the contacts folder is open
    std::string lastSearch;
    bool flushing = false;
    try {
        const std::int32_t filter = vb::Variant(globals::CardTypeFilter).toLong();
        KindFlags wanted{};
        for (std::size_t i = 0; i < kCardKinds.size(); ++i)
            wanted[i] = (filter & kCardKinds[i].filterBit) == kCardKinds[i].filterBit;
        const DuplicateRule rule = duplicateRuleOf(vb::Variant(globals::DuplicateRule).toDouble());
        const Dispatch& contacts = outlook.contacts;
        display.SetCaption("Accessing Microsoft Outlook");
        display.SetProgress(0);
        if (yieldAndCancelled(session)) return false;

        position = 1;
        const std::string folderName = com::get(contacts.get(), "Name").toString();
        display.SetCaption("Opening Folder : " + folderName);
        merrorhandler::WriteLog("Opening Folder : " + folderName);

        const FolderTargets targets = OpenFolderTargets(*contacts, folderName,
                                                        vb::Variant(globals::UseOutlookFolders).toDouble() == 1,
                                                        globals::IsAOWorkspace, wanted);
        if (yieldAndCancelled(session)) return false;

        seam::Sleep(500);
        display.SetCaption("Created New Folders in " + folderName);
        seam::Sleep(500);
        logWhatTheStoreTells(outlook);

        const std::int32_t total = toLong(globals::CardDeck->get_Count());
        globals::CardsTotal = total;

        for (const FolderTarget& target : targets) {
            if (target.items) PassOverSavedContacts(*target.items);
        }
        for (const vb::Variant& entry : com::enumerate(asDispatch(globals::CardDeck))) {
            globals::CurrentCard = objectAs<_clsLyrCard>(entry);
            const com::ComPtr<_clsLyrCard> card = globals::CurrentCard;
            display.SetCaption("Transferring Contact " + std::to_string(*position) + " of " + std::to_string(total) +
                               ".");
            display.SetProgress(progressPercent(*position, total));

            const std::size_t kind = indexOf(kindOfClientType(card->get_ClientType().text()));
            if (wanted[kind]) {
                // Unset by the folder step: the store's own error, not "Object variable not set".
                if (!targets[kind].items && targets[kind].cause) throw *targets[kind].cause;
                com::IDispatch* target = targets[kind].items.get();
                const Dispatch item = objectOrNothing(com::call(target, "Add", {vb::Variant(outlook::olContactItem)}));
                if (!item) vb::raise(vb::err::ObjectNotSet);
                objMapOutlookContact(*card, *item);

                const Dispatch duplicate = FindDuplicate(*target, *item, globals::IsAOWorkspace, lastSearch);
                const DuplicateDecision decision = decideDuplicate(bool(duplicate), rule, card->get_IsActive());
                if (decision.fileAsCompany && !card->get_IsIndividual())
                    setText(*item, "FileAs", getText(*item, "CompanyName"));
                if (decision.mapOntoDuplicate) objMapOutlookContact(*card, *duplicate);
                if (decision.updated) ++globals::ContactsUpdated;
                if (decision.save != SavedItem::Nothing) {
                    const Dispatch& contact = decision.save == SavedItem::NewItem ? item : duplicate;
                    // Saved through its target, the contact is this card's own from now on: the target passes over it
                    // in every later search (duplicate_search.hpp).
                    com::call(contact.get(), "Save");
                }
                if (decision.transferred) ++globals::CardsTransferred;
                if (decision.rejected) ++globals::CardsRejected;
            }
            position = addLong(*position, 1);
            if (yieldAndCancelled(session)) return false;
        }
        globals::CurrentCard = nullptr;

        position = addLong(*position, -1);
        // The store batches its saves: they are stored, and the transfer complete, only once flushed.
        flushing = true;
        com::call(contacts.get(), "Flush");
        logWhatTheStoreTells(outlook);
        display.SetProgress(100);
        display.SetCaption("Transfer Complete " + std::to_string(*position) + " of " + std::to_string(total) +
                           " Contacts Added.");
        return true;
    } catch (...) {
        if (mayReadAgain && vb::currentError().number() == kReadAgain) {
            merrorhandler::WriteLog(vb::currentError().description() + "; the transfer starts again");
            return std::nullopt;
        }
        reportFailure(session, position ? std::to_string(*position) : std::string(), lastSearch, flushing);
        logWhatTheStoreTells(outlook);
        return false;
    }
}

}  // namespace
}  // namespace transfer
