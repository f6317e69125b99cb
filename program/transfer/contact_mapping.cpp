#include "transfer/contact_mapping.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "com/create.hpp"
#include "log/error_handler.hpp"
#include "state/globals.hpp"
#include "support/bas_string.hpp"
#include "transfer/outlook_access.hpp"
#include "transfer/packed_fields.hpp"
#include "vb/strings.hpp"

namespace transfer {

namespace {

constexpr const char* kCrLf = "\r\n";

// Outlook's mailing-address selector.
constexpr std::int32_t olNone = 0;
constexpr std::int32_t olHome = 1;
constexpr std::int32_t olBusiness = 2;
constexpr std::int32_t olOther = 3;

struct AddressTarget {
    int tagPosition;
    std::int32_t selector;
    // The item's properties of this address.
    const char* street;
    const char* city;
    const char* state;
    const char* country;
    const char* postalCode;
};
// Tag positions: 1 home street, 2 work street, 5 other; post box (3) and head office (4) are not written.
constexpr AddressTarget kAddressTargets[] = {
    {2, olBusiness, "BusinessAddressStreet", "BusinessAddressCity", "BusinessAddressState", "BusinessAddressCountry",
     "BusinessAddressPostalCode"},
    {1, olHome, "HomeAddressStreet", "HomeAddressCity", "HomeAddressState", "HomeAddressCountry",
     "HomeAddressPostalCode"},
    {5, olOther, "OtherAddressStreet", "OtherAddressCity", "OtherAddressState", "OtherAddressCountry",
     "OtherAddressPostalCode"},
};

struct PhoneTarget {
    int tagPosition;
    const char* property;
};
// Tested in this order; the first match takes the number.
constexpr PhoneTarget kPhoneTargets[] = {
    {4, "MobileTelephoneNumber"}, {2, "BusinessTelephoneNumber"}, {1, "HomeTelephoneNumber"},
    {5, "OtherTelephoneNumber"},  {3, "BusinessFaxNumber"},
};

// "SmiA234": three letters of the last name, one of the first name, the contact number's last three digits. The number
// is taken as a 32-bit integer, as the workspace numbers contacts, so every contact of a large company file has its
// key. The digits are the remainder as the format "000" writes it: three digits, after a minus sign for a negative
// number.
std::string contactKey(_clsLyrCard& card) {
    const std::int32_t remainder = card.get_ContactID().toLong() % 1000;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%s%03d", remainder < 0 ? "-" : "", remainder < 0 ? -remainder : remainder);
    return vb::Left(card.get_LastName().text(), 3) + vb::Left(card.get_FirstName().text(), 1) + digits;
}

// The identifier letters: each character upper-cased, joined by ", ".
std::string identifierLetters(const std::string& letters) {
    std::string out;
    const std::int64_t length = vb::Len(letters);
    for (std::int64_t i = 1; i <= length; ++i) {
        if (!out.empty()) out += ", ";
        out += vb::UCase(vb::Mid(letters, i, 1));
    }
    return out;
}

// The categories to keep: the entries between commas, each trimmed, up to the first empty one, without single letters
// (written from identifier letters by an earlier transfer), in reverse order. The text is split in one pass, so any
// number of entries is walked.
std::string keptCategories(std::string_view categories) {
    std::string kept;
    for (const std::string& part : vb::Split(categories, ",")) {
        const std::string entry = vb::Trim(part);
        if (entry.empty()) break;
        const bool singleLetter = vb::Len(entry) == 1 && basstring::FirstNonAlpha(entry) == 0;
        if (!singleLetter) kept = kept.empty() ? entry : entry + ", " + kept;
    }
    return kept;
}

void mapAddresses(_clsLyrCard& card, com::IDispatch& item) {
    const auto addresses = card.get_AddressColl();
    for (const vb::Variant& entry : com::enumerate(asDispatch(addresses))) {
        const auto address = objectAs<_clsCAddress>(entry);
        const vb::Variant addressTagId = address->get_AddressTagID();
        for (const AddressTarget& target : kAddressTargets) {
            const vb::Variant tagId =
                globals::AddressTagsColl->get_Item(vb::Variant(std::int32_t{target.tagPosition}))->get_AddressTagID();
            if (!sameValue(addressTagId, tagId)) continue;
            const std::string country = address->get_Country().text();
            setText(item, target.street, address->get_Street().text());
            setText(item, target.city, address->get_City().text());
            setText(item, target.state, packed::field(country, 1));
            setText(item, target.country, packed::field(country, 2));
            setText(item, target.postalCode, address->get_Zip().text());
            if (address->get_Mailing().text() == "YES")
                com::let(&item, "SelectedMailingAddress", vb::Variant(target.selector));
        }
    }
}

void mapPhones(_clsLyrCard& card, com::IDispatch& item) {
    const auto phones = card.get_PhonesColl();
    for (const vb::Variant& entry : com::enumerate(asDispatch(phones))) {
        const auto phone = objectAs<_clsCPhone>(entry);
        const vb::Variant phoneTagId = phone->get_PhoneTagID();
        for (const PhoneTarget& target : kPhoneTargets) {
            const vb::Variant tagId =
                globals::PhoneTagsColl->get_Item(vb::Variant(std::int32_t{target.tagPosition}))->get_PhoneTagID();
            if (!sameValue(phoneTagId, tagId)) continue;
            setText(item, target.property, phone->get_PhoneNum().text());
            break;
        }
    }
}

// Removing the section keeps the line break before the marker (the user's text stays as it was around it), so the
// marker goes behind a body that already ends in one without another: notes that go and come back over any number of
// transfers leave the Body one transfer leaves.
void mapNotes(_clsLyrCard& card, com::IDispatch& item) {
    const std::string notes = card.get_ClientNotes().text();
    const std::string body = getText(item, "Body");
    const std::int64_t at = vb::InStr(body, kNotesMarker);
    if (!notes.empty()) {
        if (at > 0) setText(item, "Body", vb::Left(body, at - 1) + kNotesMarker + kCrLf + notes);
        else if (body.ends_with(kCrLf)) setText(item, "Body", body + kNotesMarker + kCrLf + notes);
        else setText(item, "Body", body + kCrLf + kNotesMarker + kCrLf + notes);
    } else if (at > 0) {
        setText(item, "Body", vb::Left(body, at - 1));
    }
}

}  // namespace

void objMapOutlookContact(_clsLyrCard& card, com::IDispatch& item) noexcept {
    std::string fullName;
    try {
        const std::string identification = card.get_Identification().text();
        setText(item, "Email1Address", card.get_MiddleName().text());
        setText(item, "WebPage", packed::field(identification, 3));
        setText(item, "User1", packed::field(identification, 2));
        setText(item, "User2", "MYOB" + packed::field(identification, 1));
        setText(item, "User3", contactKey(card));

        const std::string accountName = card.get_AccountName().text();
        // An empty account name clears the categories only where an earlier transfer set them.
        if (!accountName.empty() || !getText(item, "User4").empty()) {
            setText(item, "Categories", accountName);
            setText(item, "User4", getText(item, "Categories"));
        }

        const std::string first = card.get_FirstName().text();
        const std::string last = card.get_LastName().text();
        if (card.get_IsIndividual()) {
            setText(item, "FirstName", first);
            setText(item, "LastName", last);
            setText(item, "FullName", vb::Trim(first + " " + last));
        } else {
            setText(item, "CompanyName", last);
            setText(item, "FullName", first.empty() || first == "n/a" ? last : first);
        }
        fullName = getText(item, "FullName");

        com::let(&item, "SelectedMailingAddress", vb::Variant(olNone));
        mapAddresses(card, item);
        mapPhones(card, item);
        mapNotes(card, item);

        const std::string letters = identifierLetters(packed::field(card.get_AccountBSB().text(), 2));
        const std::string kept = keptCategories(getText(item, "Categories"));
        if (!letters.empty()) setText(item, "Categories", kept.empty() ? letters : letters + ", " + kept);
        else setText(item, "Categories", kept);
    } catch (...) {
        const vb::Error e = vb::currentError();
        // The name read back is empty when the mapping stopped before it: the card is named too.
        std::string which;
        try {
            which = " At contact " + card.get_ContactID().text() + " (" + card.get_LastName().text() + "," +
                    card.get_FirstName().text() + ").";
        } catch (...) {
        }
        merrorhandler::LogError(e, kMappingMethod, kMappingFailure + fullName + which);
    }
}

}  // namespace transfer
