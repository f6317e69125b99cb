// The contact store's vCard reader and writer. Input: the text of a vCard file, whose lines
// also serve as new property values (line i for property i).
// - A text read as a card is written back unchanged in value, and that text reads back with
//   the same values and writes back the same text again.
// - Any values an item accepts, written onto that card (or a new one), read back exactly.

#include <variant>

#include "contactstore/contact_item.hpp"
#include "contactstore/errors.hpp"
#include "contactstore/vcard_card.hpp"
#include "fuzz_support.hpp"
#include "vb/error.hpp"

namespace {

using namespace contactstore;
using namespace contactstore::vcard;

// Writes `values` onto `document` and reads the result; the values must come back as given.
void writeAndReadBack(const CardDocument& document, const PropertyValues& values, std::string_view uid) {
    const WrittenCard written = writeCard(document, values, uid);
    const auto read = readCard(written.text);
    if (const auto* invalid = std::get_if<InvalidCard>(&read)) {
        std::fprintf(stderr, "refused: %s\n", invalid->reason.c_str());
        fuzz::require(false, "a written card is refused by the reader");
    }
    const ReadCard& card = std::get<ReadCard>(read);
    for (const PropertyInfo& info : allProperties()) {
        if (card.values[indexOf(info.id)] == values[indexOf(info.id)]) continue;
        std::fprintf(stderr, "%.*s: wrote \"%s\", read \"%s\"\n", static_cast<int>(info.name.size()),
                     info.name.data(), fuzz::printable(values[indexOf(info.id)]).c_str(),
                     fuzz::printable(card.values[indexOf(info.id)]).c_str());
        std::fprintf(stderr, "card:\n%s\n", written.text.c_str());
        fuzz::require(false, "a written value reads back otherwise");
    }
    fuzz::require(card.document.uid == uid, "the UID did not survive");
    fuzz::require(writeCard(card.document, values, uid).text == written.text, "a second write differs from the first");
}

}  // namespace

void fuzz::run(std::string_view input) {
    const auto read = readCard(input);
    CardDocument document;
    std::string uid = "fuzz-uid";
    if (const auto* card = std::get_if<ReadCard>(&read)) {
        document = card->document;
        if (!card->document.uid.empty()) uid = card->document.uid;
        writeAndReadBack(document, card->values, uid);
    }

    ContactItem item;
    const std::vector<std::string_view> lines = splitLeadingLines(input, kPropertyCount + 1);
    for (size_t i = 0; i < kPropertyCount && i < lines.size(); ++i) {
        try {
            item.set(static_cast<Property>(i), std::string(lines[i]));
        } catch (const vb::Error& e) {
            // Only text that is not UTF-8, or not a number for a number, is refused.
            fuzz::require(e.number() == contactstore::err::BadArgument || e.number() == contactstore::err::NotANumber, "a value refused oddly");
        }
    }
    writeAndReadBack(document, item.values(), uid);
}
