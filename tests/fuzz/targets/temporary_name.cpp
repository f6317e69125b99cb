// The names of temporaries, as the recovery reads them from a folder other programs write too
// (any entry name can meet the parser), and as the writer spells them for any target a file
// system allows. Input: eight bytes each of a written, a basis and a put-back code, then an entry
// name (or a target).
//
// Properties: any name is read or refused without a fault, and its tag judged without one; a
// name that is read names its stem as the text between the leading '.' and the last marker, and
// reads the same again once written back; for any target of at most NAME_MAX bytes, the names
// the writer builds fit NAME_MAX, read back exactly (an unswapped one with the code of its
// contents), an armed one passes its tag, and they stand for that target (a cut stem matches
// it, and is told as cut).

#include <array>
#include <cstdint>
#include <cstring>

#include "files/keyed_code.hpp"
#include "files/temporary.hpp"
#include "fuzz_support.hpp"
#include "files/temporary_names.hpp"

namespace {

namespace names = files::names;

std::uint64_t take64(std::string_view& input) {
    std::uint64_t value = 0;
    const std::size_t n = input.size() < sizeof value ? input.size() : sizeof value;
    std::memcpy(&value, input.data(), n);
    input.remove_prefix(n);
    return value;
}

bool sameRecord(const std::optional<files::SwapRecord>& a,
                const std::optional<files::SwapRecord>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->written == b->written && a->basis == b->basis && a->putBack == b->putBack);
}

const files::CodeKey& key() {
    static const files::CodeKey k(std::array<std::byte, files::CodeKey::kBytes>{std::byte{1}, std::byte{2}, std::byte{3}});
    return k;
}

}  // namespace

void fuzz::run(std::string_view input) {
    const files::SwapRecord record{take64(input), take64(input), take64(input)};
    const std::string_view entryName = input;

    if (const std::optional<files::TemporaryName> read = files::parseTemporaryName(entryName)) {
        const std::size_t marker = entryName.rfind(names::kMarker);
        fuzz::require(!read->stem.empty(), "a temporary was read with no stem");
        fuzz::require(read->stem == entryName.substr(1, marker - 1),
                      "the stem read is not the text between the '.' and the last marker");
        (void)names::tagPasses(key(), entryName);
        // Written back from what was read: the same stem, code and record (a code's unused top bit
        // may differ, so the names themselves need not be equal).
        std::string again = names::unswapped(read->stem, read->random, read->written);
        if (read->swap) again = names::withSwapRecord(key(), again, *read->swap);
        const std::optional<files::TemporaryName> reread = files::parseTemporaryName(again);
        fuzz::require(reread && reread->stem == read->stem && reread->written == read->written &&
                          sameRecord(reread->swap, read->swap),
                      "a temporary's name written back from what was read reads differently");
        fuzz::require(!read->swap || names::tagPasses(key(), again), "a name the writer tagged does not pass");
    }

    // Any target a file system allows: what the writer builds, the recovery reads exactly.
    const std::string_view target = entryName;
    if (target.empty() || target.size() > names::kNameMax) return;
    const std::string stem = names::stem(key(), target);
    const std::string random = names::code(record.written ^ record.basis, names::kRandomLength);
    const std::string plain = names::unswapped(stem, random, record.written);
    const std::string armed = names::withSwapRecord(key(), plain, record);
    const std::string kept = names::setAside(stem, random);
    fuzz::require(armed.size() <= names::kNameMax && kept.size() <= names::kNameMax, "a temporary's name is over NAME_MAX");
    const std::optional<files::TemporaryName> readPlain = files::parseTemporaryName(plain);
    const std::optional<files::TemporaryName> readArmed = files::parseTemporaryName(armed);
    fuzz::require(readPlain && readPlain->stem == stem && readPlain->written == record.written && !readPlain->swap,
                  "a temporary the writer names does not read back");
    fuzz::require(readArmed && readArmed->stem == stem && sameRecord(readArmed->swap, record),
                  "a temporary carrying its swap record does not read back");
    fuzz::require(names::tagPasses(key(), armed) && !names::tagPasses(key(), plain),
                  "only an armed name the writer tagged passes");
    fuzz::require(!files::parseTemporaryName(kept), "a set-aside name reads as a temporary");
    if (stem != target) {
        fuzz::require(names::isCut(stem) && names::cutStemMatches(key(), stem, target),
                      "a cut stem does not stand for the target it was cut from");
    }
}
