#pragma once
// The one table of contact-item properties. It drives name lookup, the vCard mapping, the
// Find index and everything else that walks the properties, so adding a property is one line.
//
// Each property is written to a standard vCard property where one exists (FN, N, ORG, EMAIL, TEL, ADR, URL, CATEGORIES,
// NOTE) so that other address books show it, and where needed to "X-TESSALINE-<NAME>" (vcard_card.hpp).

#include <array>
#include <cstddef>
#include <string_view>

namespace contactstore {

// How a value is held and how its standard vCard form is derived.
enum class PropertyKind {
    Text,        // one line of text
    Lines,       // multi-line text with CR LF line ends (notes, streets); vCard carries LF
    Phone,       // a telephone number; the standard form is trimmed, a blank one is left out
    Categories,  // comma-separated entries; the standard form is the list without blanks
    Number,      // a whole number, held as decimal text, "0" when never set
};

// Standard vCard lines a property can live in. F(Id, vCard name, write parameters, shape, parts)
// shape: Text (one escaped text), Structured (parts split at ';'), List (entries split at ',').
#define CONTACTSTORE_VCARD_FIELDS(F)                           \
    F(FN, "FN", "", Text, 1)                                   \
    F(N, "N", "", Structured, 5)                               \
    F(ORG, "ORG", "", Structured, 1)                           \
    F(EMAIL, "EMAIL", ";TYPE=INTERNET", Text, 1)               \
    F(TelMobile, "TEL", ";TYPE=CELL", Text, 1)                 \
    F(TelBusiness, "TEL", ";TYPE=WORK,VOICE", Text, 1)         \
    F(TelHome, "TEL", ";TYPE=HOME,VOICE", Text, 1)             \
    F(TelOther, "TEL", ";TYPE=X-OTHER,VOICE", Text, 1)         \
    F(TelFax, "TEL", ";TYPE=WORK,FAX", Text, 1)                \
    F(AdrBusiness, "ADR", ";TYPE=WORK", Structured, 7)         \
    F(AdrHome, "ADR", ";TYPE=HOME", Structured, 7)             \
    F(AdrOther, "ADR", ";TYPE=X-OTHER", Structured, 7)         \
    F(URL, "URL", "", Text, 1)                                 \
    F(CATEGORIES, "CATEGORIES", "", List, 1)                   \
    F(NOTE, "NOTE", "", Text, 1)

enum class FieldShape { Text, Structured, List };

enum class VCardField : unsigned char {
#define CONTACTSTORE_FIELD_ENUM(id, name, params, shape, parts) id,
    CONTACTSTORE_VCARD_FIELDS(CONTACTSTORE_FIELD_ENUM)
#undef CONTACTSTORE_FIELD_ENUM
    None,  // the property has no standard vCard home
};

inline constexpr std::size_t kVCardFieldCount = static_cast<std::size_t>(VCardField::None);

struct VCardFieldInfo {
    VCardField id;
    std::string_view vcardName;    // upper case
    std::string_view writeParams;  // parameters of a newly written line, with their ';'
    FieldShape shape;
    std::size_t parts;             // parts a Structured line is padded to
    bool required;                 // written even when empty (FN and N)
};

// P(Name, kind, field, part, indexed): `part` is the component of a Structured field; an
// indexed property can be searched by Find.
#define CONTACTSTORE_CONTACT_PROPERTIES(P)                        \
    P(FullName, Text, FN, 0, true)                                \
    P(LastName, Text, N, 0, false)                                \
    P(FirstName, Text, N, 1, false)                               \
    P(CompanyName, Text, ORG, 0, false)                           \
    P(FileAs, Text, None, 0, false)                               \
    P(Email1Address, Text, EMAIL, 0, false)                       \
    P(MobileTelephoneNumber, Phone, TelMobile, 0, false)          \
    P(BusinessTelephoneNumber, Phone, TelBusiness, 0, false)      \
    P(HomeTelephoneNumber, Phone, TelHome, 0, false)              \
    P(OtherTelephoneNumber, Phone, TelOther, 0, false)            \
    P(BusinessFaxNumber, Phone, TelFax, 0, false)                 \
    P(BusinessAddressStreet, Lines, AdrBusiness, 2, false)        \
    P(BusinessAddressCity, Text, AdrBusiness, 3, false)           \
    P(BusinessAddressState, Text, AdrBusiness, 4, false)          \
    P(BusinessAddressPostalCode, Text, AdrBusiness, 5, false)     \
    P(BusinessAddressCountry, Text, AdrBusiness, 6, false)        \
    P(HomeAddressStreet, Lines, AdrHome, 2, false)                \
    P(HomeAddressCity, Text, AdrHome, 3, false)                   \
    P(HomeAddressState, Text, AdrHome, 4, false)                  \
    P(HomeAddressPostalCode, Text, AdrHome, 5, false)             \
    P(HomeAddressCountry, Text, AdrHome, 6, false)                \
    P(OtherAddressStreet, Lines, AdrOther, 2, false)              \
    P(OtherAddressCity, Text, AdrOther, 3, false)                 \
    P(OtherAddressState, Text, AdrOther, 4, false)                \
    P(OtherAddressPostalCode, Text, AdrOther, 5, false)           \
    P(OtherAddressCountry, Text, AdrOther, 6, false)              \
    P(SelectedMailingAddress, Number, None, 0, false)             \
    P(WebPage, Text, URL, 0, false)                               \
    P(Categories, Categories, CATEGORIES, 0, false)               \
    P(Body, Lines, NOTE, 0, false)                                \
    P(User1, Text, None, 0, false)                                \
    P(User2, Text, None, 0, true)                                 \
    P(User3, Text, None, 0, true)                                 \
    P(User4, Text, None, 0, false)

enum class Property : unsigned char {
#define CONTACTSTORE_PROPERTY_ENUM(name, kind, field, part, indexed) name,
    CONTACTSTORE_CONTACT_PROPERTIES(CONTACTSTORE_PROPERTY_ENUM)
#undef CONTACTSTORE_PROPERTY_ENUM
};

inline constexpr std::size_t kPropertyCount = 0
#define CONTACTSTORE_PROPERTY_COUNT(name, kind, field, part, indexed) +1
    CONTACTSTORE_CONTACT_PROPERTIES(CONTACTSTORE_PROPERTY_COUNT)
#undef CONTACTSTORE_PROPERTY_COUNT
    ;

struct PropertyInfo {
    Property id;
    std::string_view name;         // as the object model spells it
    std::string_view privateName;  // "X-TESSALINE-" and the name in upper case
    PropertyKind kind;
    VCardField field;
    std::size_t part;
    bool indexed;
};

const std::array<PropertyInfo, kPropertyCount>& allProperties();
const PropertyInfo& propertyInfo(Property p);
const VCardFieldInfo& fieldInfo(VCardField f);

// The property of that name, letter case ignored; raises err::UnknownProperty for an unknown name.
Property propertyNamed(std::string_view name);

inline std::size_t indexOf(Property p) { return static_cast<std::size_t>(p); }

}  // namespace contactstore
