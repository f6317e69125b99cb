#pragma once
// The mapping of one staged workspace card onto one Outlook contact item, property by property through late binding
// (the item is any object with the contact item's properties by name). It never saves the item: saving is the export's
// decision.
//
// The packed card fields are unpacked by position (packed_fields.hpp): Identification (field 1 the card type or client
// code, 2 the identification or web address, 3 the web address), AccountBSB (field 2 the identifier letters, one
// category each) and an address's Country (field 1 the state, 2 the country). The notes the program writes live in the
// item's Body behind kNotesMarker; the text before the marker is the user's and is kept. The marker stands on a line of
// its own: a CR LF goes before it unless the user's text already ends in one.

#include "com/unknown.hpp"
#include "tessadeck/tessadeck.hpp"

namespace transfer {

inline constexpr const char* kNotesMarker = "-!MYOB NOTES!-";
inline constexpr const char* kMappingMethod = "FrmTransfer.objMapOutlookContact";
inline constexpr const char* kMappingFailure = "Error Mapping MYOB Client/Card to Outlook Contact with FullName=";

// objMapOutlookContact: sets the item's properties from `card`, in a fixed order, each written whenever its step
// applies (also with an empty value, so a re-mapped item is overwritten). Traps every error: it is logged silently
// through HandleError (kMappingMethod, kMappingFailure followed by the item's FullName as read back, empty before it
// was read, and then the card's contact number and names) and the mapping stops there, leaving the properties set so
// far; the function then returns normally. Addresses and phones are told apart by the tags at fixed positions of
// globals::AddressTagsColl and PhoneTagsColl.
void objMapOutlookContact(_clsLyrCard& card, com::IDispatch& item) noexcept;

}  // namespace transfer
