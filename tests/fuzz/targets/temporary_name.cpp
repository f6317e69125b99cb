// The names of temporaries, as the recovery reads them from a folder other programs write too
// (any entry name can meet the parser). Input: eight bytes of a written code, eight of a basis
// code, then an entry name.
//
// Properties: any name is read or refused without a fault; a name that is read names its
// target as the text between the leading '.' and the last marker, and reads the same again
// once written back; a name the writer builds, for any target and codes, reads back exactly.

#include <cstdint>
#include <cstring>

#include "files/temporary.hpp"
#include "fuzz_support.hpp"
#include "temporary_names.hpp"

namespace {

namespace names = files::names;

std::uint64_t take64(std::string_view& input) {
    std::uint64_t value = 0;
    const std::size_t n = input.size() < sizeof value ? input.size() : sizeof value;
    std::memcpy(&value, input.data(), n);
    input.remove_prefix(n);
    return value;
}

bool sameRecord(const std::optional<files::TemporaryName::SwapRecord>& a,
                const std::optional<files::TemporaryName::SwapRecord>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->written == b->written && a->basis == b->basis);
}

}  // namespace

void fuzz::run(std::string_view input) {
    const files::TemporaryName::SwapRecord record{take64(input), take64(input)};
    const std::string_view entryName = input;

    if (const std::optional<files::TemporaryName> read = files::parseTemporaryName(entryName)) {
        const std::size_t marker = entryName.rfind(names::kMarker);
        fuzz::require(!read->target.empty(), "a temporary was read with no target");
        fuzz::require(read->target == entryName.substr(1, marker - 1),
                      "the target read is not the text between the '.' and the last marker");
        const std::string_view suffix = entryName.substr(marker + names::kMarker.size());
        if (suffix.size() != names::kUuidLength) {
            // Written back from what was read: the same target and record (a code's unused top
            // bit may differ, so the names themselves need not be equal).
            std::string again = names::unswapped(read->target, suffix.substr(0, names::kRandomLength));
            if (read->swap) again = names::withSwapRecord(again, *read->swap);
            const std::optional<files::TemporaryName> reread = files::parseTemporaryName(again);
            fuzz::require(reread && reread->target == read->target && sameRecord(reread->swap, read->swap),
                          "a temporary's name written back from what was read reads differently");
        }
    }

    // Any non-empty target with any codes: what the writer builds, the recovery reads exactly.
    if (entryName.empty()) return;
    const std::string random = names::code(record.written ^ record.basis, names::kRandomLength);
    const std::string plain = names::unswapped(entryName, random);
    const std::string armed = names::withSwapRecord(plain, record);
    const std::optional<files::TemporaryName> readPlain = files::parseTemporaryName(plain);
    const std::optional<files::TemporaryName> readArmed = files::parseTemporaryName(armed);
    fuzz::require(readPlain && readPlain->target == entryName && !readPlain->swap,
                  "a temporary the writer names does not read back");
    fuzz::require(readArmed && readArmed->target == entryName && sameRecord(readArmed->swap, record),
                  "a temporary carrying its swap record does not read back");
}
