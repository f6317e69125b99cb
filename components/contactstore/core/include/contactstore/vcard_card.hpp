#pragma once
// One contact as a vCard 3.0 file, and back.
//
// Writing: each property goes to its standard vCard line (see properties.hpp). When the standard form would not give
// back the exact value (a bare line feed in the notes, a blank-only phone number, "Red,Blue" instead of "Red, Blue"
// ...), an exact copy is written beside it as X-TESSALINE-<NAME>; values holding control characters travel as base64
// (ENCODING=b). Properties without a standard line are written only as X-TESSALINE-<NAME>.
//
// Reading: an exact copy is taken only while the standard line still says what that copy would have written; when
// another program has changed the standard line, its value wins. Every line that is not understood (another program's
// properties, grouped lines, a second EMAIL, a pager number ...) is kept, and written back byte for byte in its place.
//
// The store writes one X-TESSALINE line per property. When a file holds more (a merge by a sync tool, a hand edit), the
// first that reads as a value of its property holds the value; the later ones are stale copies: never read, and left
// out when the card is written, so none of them can take the place of the first once that goes. A line of such a name
// that does not read as a value (broken base64, text in a number) is not understood, and kept.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "contactstore/content_line.hpp"
#include "contactstore/properties.hpp"

namespace contactstore::vcard {

using PropertyValues = std::array<std::string, kPropertyCount>;

// The largest vCard file the store reads or writes, for both alike. A card is mostly a few kilobytes, and its notes may
// run to megabytes; a file beyond this is damaged or not a card, and is skipped unread (the bound keeps one such file
// from taking the memory of the program).
inline constexpr std::size_t kMaxCardBytes = std::size_t{32} << 20;

// `text` as a whole number (blanks around it allowed) in decimal, as the store holds numbers; nothing when it is not
// one that fits 32 bits.
std::optional<std::string> canonicalNumber(std::string_view text);

// Values of an item that was never set: "" everywhere, "0" for numbers.
PropertyValues defaultValues();

enum class LineRole : unsigned char {
    Unknown,   // kept as it is
    Version,   // VERSION
    Uid,       // UID
    Standard,  // the standard line of `field`
    Private,   // X-TESSALINE-<NAME> of `property`
    Stale,     // a later X-TESSALINE-<NAME> of `property`: never read, never written
};

struct CardLine {
    ContentLine line;
    LineRole role = LineRole::Unknown;
    VCardField field = VCardField::None;
    Property property = Property::FullName;
    bool operator==(const CardLine&) const = default;
};

// A card as last read or written: every line between BEGIN:VCARD and END:VCARD, in order.
struct CardDocument {
    std::vector<CardLine> lines;  // empty for a card never written
    std::string uid;              // "" when the card has no UID line
    bool operator==(const CardDocument&) const = default;
};

struct ReadCard {
    CardDocument document;
    PropertyValues values;
};

struct InvalidCard {
    std::string reason;
    // Empty, or a card begun and not ended: what a file being written in place holds until its writer is done, as well
    // as a card spoilt for good.
    bool cutShort = false;
};

// Reads the text of one vCard file. A text that is not exactly one vCard of version 3.0 or 4.0 in UTF-8 gives the
// reason instead.
std::variant<ReadCard, InvalidCard> readCard(std::string_view text);

struct WrittenCard {
    std::string text;       // the whole file, CR LF line ends
    CardDocument document;  // what was written, to render the next save against
};

// Renders `values` onto the card as last read or written (`previous`; an empty document for a new card, which is
// written as version 3.0 with the given UID). Lines whose properties did not change are written back exactly as they
// were. A card without a UID (no UID line, or only empty ones) is given `uid`, so it reads back with that UID.
WrittenCard writeCard(const CardDocument& previous, const PropertyValues& values, std::string_view uid);

}  // namespace contactstore::vcard
