#pragma once
// What the export does with a card once its new contact item is mapped and the duplicate search
// is done: the duplicate rule's decision, kept apart from Outlook so that it reads as a table.
//
//   duplicate  rule     active  new item filed   the card mapped  saved           counters
//   found               card    as its company   onto duplicate
//   no         any      yes     yes              -                the new item    transferred
//   no         any      no      yes              -                nothing         -
//   yes        replace  yes     -                yes              the duplicate   updated, transferred
//   yes        replace  no      -                yes              nothing         updated, rejected
//   yes        allow    yes     -                -                the new item    transferred
//   yes        allow    no      -                -                nothing         rejected
//   yes        reject   any     -                -                nothing         rejected
//
// An item that is not saved is dropped and leaves nothing in Outlook; a duplicate that is not saved keeps what it held
// in the store, also when the card was mapped onto it.

namespace transfer {

// The duplicate rule, read as a number from its decimal text: 2 replaces and updates, 0 rejects, any other number
// allows duplicates.
enum class DuplicateRule { Reject, Allow, Replace };

constexpr DuplicateRule duplicateRuleOf(double rule) {
    if (rule == 2) return DuplicateRule::Replace;
    if (rule == 0) return DuplicateRule::Reject;
    return DuplicateRule::Allow;
}

enum class SavedItem { Nothing, NewItem, Duplicate };

struct DuplicateDecision {
    bool fileAsCompany = false;   // a company card's new item takes its CompanyName as FileAs
    bool mapOntoDuplicate = false;
    SavedItem save = SavedItem::Nothing;
    // The counters that move, each by one. The export counts ContactsUpdated once the card is mapped onto the
    // duplicate, before the save; CardsTransferred after the save.
    bool transferred = false;
    bool updated = false;
    bool rejected = false;

    bool operator==(const DuplicateDecision&) const = default;
};

constexpr DuplicateDecision decideDuplicate(bool duplicateFound, DuplicateRule rule, bool active) {
    DuplicateDecision d;
    if (!duplicateFound) {
        d.fileAsCompany = true;
        if (active) d.save = SavedItem::NewItem;
    } else if (rule == DuplicateRule::Replace) {
        d.mapOntoDuplicate = true;
        d.updated = true;
        if (active) d.save = SavedItem::Duplicate;
    } else if (rule == DuplicateRule::Allow && active) {
        d.save = SavedItem::NewItem;
    }
    d.transferred = d.save != SavedItem::Nothing;
    d.rejected = duplicateFound && !d.transferred;
    return d;
}

}  // namespace transfer
