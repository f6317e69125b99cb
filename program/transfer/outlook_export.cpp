#include "transfer/outlook_export.hpp"

#include <array>
#include <optional>
#include <string>

#include "com/create.hpp"
#include "log/error_handler.hpp"
#include "outlook/object_model.hpp"
#include "seam/clock.hpp"
#include "state/globals.hpp"
#include "transfer/contact_mapping.hpp"
#include "transfer/duplicate_search.hpp"
#include "transfer/long_arithmetic.hpp"
#include "transfer/outlook_access.hpp"
#include "vb/hooks.hpp"

namespace transfer {

namespace {

using Dispatch = com::ComPtr<com::IDispatch>;

enum Letter { C = 0, S = 1, E = 2, P = 3 };

struct TypeTarget {
    int filterBit;
    const char* folder;
    bool createdInAoMode;
};
constexpr std::array<TypeTarget, 4> kTargets{{
    {8, kCustomersFolder, true},
    {4, kSuppliersFolder, false},
    {1, kEmployeesFolder, false},
    {2, kPersonalFolder, false},
}};

Letter letterOf(const std::string& clientType) {
    if (clientType == "Tenant") return C;
    if (clientType == "Owner") return S;
    if (clientType == "Trades") return E;
    return P;
}

// What Folders(name) raises for a folder that does not exist: the ordinary case before the
// folder is created, so it is neither remembered nor logged.
constexpr std::int32_t kObjectNotFound = -2147221233;  // 0x8004010F

// One card type's target after the folder step: the items to save into, or none, with the
// error that left it so when the store raised one.
struct FolderTarget {
    Dispatch items;
    std::optional<vb::Error> cause;
};

// Errors of the folder step are ignored statement by statement, as ever; each one other than a
// plain "not found" is logged with the folder it concerns and kept as the target's cause.
void skipPast(FolderTarget& target, const std::string& folder, const std::string& contactsName, const char* step) {
    const vb::Error e = vb::currentError();
    merrorhandler::WriteLog("Could not " + std::string(step) + " the folder \"" + folder + "\" in " + contactsName +
                            ", skipped: " + e.description() + " (Error No: " + std::to_string(e.number()) + ")");
    if (!target.cause) target.cause = e;
}

// The items of the contacts folder's sub-folder `name`, which is created when missing and
// `create` holds; no items when it is neither found nor created. A failed look-up counts as
// missing; a look-up or creation that failed for another reason than a missing folder is the
// cause the target remembers (the look-up's first, being the root of a creation's failure).
FolderTarget openSubFolder(com::IDispatch& contacts, const std::string& contactsName, const std::string& name,
                           bool create) {
    FolderTarget target;
    Dispatch folders;
    try {
        folders = objectOrNothing(com::get(&contacts, "Folders"));
    } catch (...) {
        skipPast(target, name, contactsName, "look up");
        return target;
    }
    Dispatch folder;
    try {
        folder = objectOrNothing(com::getDefault(folders.get(), {vb::Variant(name)}));
    } catch (const vb::Error& e) {
        if (e.number() != kObjectNotFound) skipPast(target, name, contactsName, "open");
    } catch (...) {
        skipPast(target, name, contactsName, "open");
    }
    if (!folder && create) {
        try {
            folder = objectOrNothing(com::call(folders.get(), "Add", {vb::Variant(name), vb::Variant(outlook::olFolderContacts)}));
        } catch (...) {
            skipPast(target, name, contactsName, "create");
        }
    }
    if (!folder) return target;
    try {
        target.items = objectOrNothing(com::get(folder.get(), "Items"));
    } catch (...) {
        skipPast(target, name, contactsName, "open the items of");
    }
    return target;
}

Dispatch itemsOf(com::IDispatch& folder) {
    try {
        return objectOrNothing(com::get(&folder, "Items"));
    } catch (...) {
        return {};
    }
}

bool yieldAndCancelled(TransferSession& session) {
    vb::DoEvents();
    return session.cancelled;
}

}  // namespace

bool Export2Outlook(TransferSession& session) {
    TransferDisplay& display = session.display;
    std::optional<std::int32_t> position;  // K; empty until the contacts folder is open
    std::string lastSearch;
    try {
        const std::int32_t filter = vb::Variant(globals::CardTypeFilter).toLong();
        std::array<bool, 4> wanted{};
        for (size_t i = 0; i < kTargets.size(); ++i) wanted[i] = (filter & kTargets[i].filterBit) == kTargets[i].filterBit;
        const double rule = vb::Variant(globals::DuplicateRule).toDouble();
        const bool replace = rule == 2;
        const bool reject = rule == 0;

        globals::CardsRejected = 0;
        globals::ContactsUpdated = 0;
        globals::CardsTransferred = 0;
        display.SetCaption("Accessing Microsoft Outlook");
        display.SetProgress(0);

        const Dispatch application = com::CreateObject(outlook::kApplicationProgId);
        const Dispatch mapi = objectOrNothing(com::call(application.get(), "GetNamespace", {vb::Variant(outlook::kNamespaceType)}));
        const Dispatch contacts =
            objectOrNothing(com::call(mapi.get(), "GetDefaultFolder", {vb::Variant(outlook::olFolderContacts)}));
        if (yieldAndCancelled(session)) return false;

        position = 1;
        const std::string folderName = com::get(contacts.get(), "Name").toString();
        display.SetCaption("Opening Folder : " + folderName);
        merrorhandler::WriteLog("Opening Folder : " + folderName);

        std::array<FolderTarget, 4> targets;
        if (vb::Variant(globals::UseOutlookFolders).toDouble() != 1) {
            // Like every statement of the folder step, a failed read leaves the targets unset.
            targets.fill(FolderTarget{itemsOf(*contacts), std::nullopt});
        } else {
            for (size_t i = 0; i < kTargets.size(); ++i) {
                std::string name = kTargets[i].folder;
                if (i == C && globals::IsAOWorkspace) name = kClientsFolder;
                const bool create = wanted[i] && (kTargets[i].createdInAoMode || !globals::IsAOWorkspace);
                targets[i] = openSubFolder(*contacts, folderName, name, create);
            }
        }
        if (yieldAndCancelled(session)) return false;

        seam::Sleep(500);
        display.SetCaption("Created New Folders in " + folderName);
        seam::Sleep(500);

        const std::int32_t total = toLong(session.objects.CardDeck->get_Count());
        globals::CardsTotal = total;

        SavedContacts saved;
        // globals::CurrentCard is the loop variable: it holds each card in turn, the card in
        // progress after a stop, and nothing once the walk has ended.
        for (const vb::Variant& entry : com::enumerate(asDispatch(session.objects.CardDeck))) {
            globals::CurrentCard = objectAs<_clsLyrCard>(entry);
            const com::ComPtr<_clsLyrCard> card = globals::CurrentCard;
            display.SetCaption("Transferring Contact " + std::to_string(*position) + " of " + std::to_string(total) + ".");
            display.SetProgress(progressPercent(*position, total));

            const Letter letter = letterOf(card->get_ClientType().text());
            if (wanted[letter]) {
                // A target the folder step left unset fails the card with the store's own
                // error, when it raised one, rather than with "Object variable not set".
                if (!targets[letter].items && targets[letter].cause) throw *targets[letter].cause;
                com::IDispatch* target = targets[letter].items.get();
                const Dispatch item = objectOrNothing(com::call(target, "Add", {vb::Variant(outlook::olContactItem)}));
                if (!item) vb::raise(vb::err::ObjectNotSet);
                objMapOutlookContact(session.objects, *card, *item);

                const Dispatch duplicate = FindDuplicate(*target, *item, globals::IsAOWorkspace, saved, lastSearch);
                // Every contact saved is this card's own from now on (duplicate_search.hpp).
                const auto save = [&](const Dispatch& contact) {
                    com::call(contact.get(), "Save");
                    saved.add(*target, *contact);
                };

                const bool active = card->get_IsActive();
                if (!duplicate) {
                    if (!card->get_IsIndividual()) setText(*item, "FileAs", getText(*item, "CompanyName"));
                    if (active) {
                        save(item);
                        ++globals::CardsTransferred;
                    }
                } else if (replace) {
                    objMapOutlookContact(session.objects, *card, *duplicate);
                    ++globals::ContactsUpdated;
                    if (active) {
                        save(duplicate);
                        ++globals::CardsTransferred;
                    } else {
                        ++globals::CardsRejected;
                    }
                } else if (!reject && active) {
                    save(item);
                    ++globals::CardsTransferred;
                } else {
                    ++globals::CardsRejected;
                }
            }
            position = addLong(*position, 1);
            if (yieldAndCancelled(session)) return false;
        }
        globals::CurrentCard = nullptr;

        position = addLong(*position, -1);
        display.SetProgress(100);
        display.SetCaption("Transfer Complete " + std::to_string(*position) + " of " + std::to_string(total) +
                           " Contacts Added.");
        return true;
    } catch (...) {
        const vb::Error e = vb::currentError();
        const std::string at = position ? std::to_string(*position) : std::string();
        display.SetCaption("Transfer Failed at " + at + ". Check OutLook then try again.");
        merrorhandler::WriteLog("Write Failed at Card (" + at + ") " + lastSearch + ". Check OutLook then try again.");
        merrorhandler::HandleError(e.number(), e.description(), kExportMethod, kExportFailure, 16, true);
        return false;
    }
}

}  // namespace transfer
