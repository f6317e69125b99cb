#include "files/temporary_names.hpp"

#include <algorithm>

#include "files/random.hpp"

namespace files::names {
namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";

bool isCodeText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'v'); });
}

// The longest prefix of `text` of at most `bytes` bytes that ends at a character's boundary (a byte that does not
// continue a UTF-8 sequence). A name need not be UTF-8: no character is longer than four bytes, so the cut moves back
// by three at the most, and where more bytes in a row continue something the name is no UTF-8 there, and is cut where
// it is.
std::string_view headOf(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && bytes - end < 3 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    if ((static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) end = bytes;
    return text.substr(0, end);
}

// The extension a cut stem keeps: from the last '.', when short and not the whole name.
std::string_view extensionOf(std::string_view target) {
    const std::size_t dot = target.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || target.size() - dot > kExtensionMax) return {};
    return target.substr(dot);
}

// The parts of a cut stem: head "~" code extension.
struct CutStem {
    std::string_view head;
    std::uint64_t code;
    std::string_view extension;
};

std::optional<CutStem> splitCut(std::string_view stem) {
    // A cut stem is as long as the stems of the longest targets, but for the bytes of a character cut short.
    if (stem.size() + 3 < kStemMax || stem.size() > kStemMax) return std::nullopt;
    for (std::size_t extension = 0; extension <= kExtensionMax && extension + kCodeLength + 1 <= stem.size(); ++extension) {
        const std::size_t tilde = stem.size() - extension - kCodeLength - 1;
        if (stem[tilde] != '~') continue;
        const std::string_view ext = stem.substr(stem.size() - extension);
        if (!ext.empty() && ext.front() != '.') continue;
        const std::optional<std::uint64_t> value = decode(stem.substr(tilde + 1, kCodeLength));
        if (value) return CutStem{stem.substr(0, tilde), *value, ext};
    }
    return std::nullopt;
}

std::string tagged(const CodeKey& key, std::string name) {
    name += code(key.tag(name), kCodeLength);
    return name;
}

}  // namespace

std::string code(std::uint64_t value, std::size_t length) {
    std::string out(length, '0');
    for (char& c : out) {
        c = kDigits[value & 31];
        value >>= 5;
    }
    return out;
}

std::string randomCode() { return code(randomValue<std::uint64_t>(), kRandomLength); }

std::optional<std::uint64_t> decode(std::string_view text) {
    if (!isCodeText(text)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        const std::uint64_t digit = c <= '9' ? static_cast<std::uint64_t>(c - '0') : static_cast<std::uint64_t>(c - 'a' + 10);
        value = (value << 5) | digit;
    }
    return value;
}

std::string stem(const CodeKey& key, std::string_view target) {
    if (target.size() <= kStemMax) return std::string(target);
    const std::string_view extension = extensionOf(target);
    std::string out(headOf(target, kStemMax - 1 - kCodeLength - extension.size()));
    out += '~';
    out += code(key.tag(target), kCodeLength);
    out += extension;
    return out;
}

bool isCut(std::string_view stem) { return splitCut(stem).has_value(); }

bool cutStemMatches(const CodeKey& key, std::string_view stem, std::string_view name) {
    const std::optional<CutStem> cut = splitCut(stem);
    return cut && name.size() > kStemMax && name.starts_with(cut->head) && name.ends_with(cut->extension) &&
           key.tag(name) == cut->code;
}

std::string unswapped(std::string_view stem, std::string_view random, std::uint64_t written) {
    std::string name;
    name.reserve(1 + stem.size() + kMarker.size() + kArmedSuffix);
    name += '.';
    name += stem;
    name += kMarker;
    name += random;
    name += code(written, kCodeLength);
    return name;
}

std::string withSwapRecord(const CodeKey& key, std::string_view name, SwapRecord record) {
    const std::size_t marker = name.rfind(kMarker);
    std::string out(name.substr(0, marker + kMarker.size() + kRandomLength));  // without a record and its tag
    out += '-';
    out += code(record.written, kCodeLength);
    out += code(record.basis, kCodeLength);
    out += code(record.putBack, kCodeLength);
    return tagged(key, std::move(out));
}

std::string setAside(std::string_view stem, std::string_view random) {
    std::string name = ".";
    name += stem;
    name += kSetAsideMarker;
    name += random;
    return name;
}

std::optional<std::string_view> setAsideStem(std::string_view entryName) {
    const std::size_t marker = entryName.rfind(kSetAsideMarker);
    if (!entryName.starts_with('.') || marker == std::string_view::npos || marker < 2 ||
        entryName.size() != marker + kSetAsideMarker.size() + kRandomLength) {
        return std::nullopt;
    }
    return entryName.substr(1, marker - 1);
}

}  // namespace files::names

namespace files {

std::optional<TemporaryName> parseTemporaryName(std::string_view entryName) {
    using namespace names;
    if (entryName.size() < 2 || entryName.front() != '.') return std::nullopt;
    const std::size_t marker = entryName.rfind(kMarker);
    if (marker == std::string_view::npos || marker < 2) return std::nullopt;
    const std::string_view suffix = entryName.substr(marker + kMarker.size());
    if (suffix.size() != kUnswappedSuffix && suffix.size() != kArmedSuffix) return std::nullopt;
    TemporaryName out;
    out.stem = entryName.substr(1, marker - 1);
    out.random = suffix.substr(0, kRandomLength);
    if (!isCodeText(out.random)) return std::nullopt;
    if (suffix.size() == kArmedSuffix) {
        if (suffix[kRandomLength] != '-') return std::nullopt;
        const std::optional<std::uint64_t> written = decode(suffix.substr(kRandomLength + 1, kCodeLength));
        const std::optional<std::uint64_t> basis = decode(suffix.substr(kRandomLength + 1 + kCodeLength, kCodeLength));
        const std::optional<std::uint64_t> putBack = decode(suffix.substr(kRandomLength + 1 + 2 * kCodeLength, kCodeLength));
        if (!written || !basis || !putBack || !isCodeText(suffix.substr(suffix.size() - kCodeLength))) return std::nullopt;
        out.written = *written;
        out.swap = SwapRecord{*written, *basis, *putBack};
        return out;
    }
    const std::optional<std::uint64_t> written = decode(suffix.substr(kRandomLength));
    if (!written) return std::nullopt;
    out.written = *written;
    return out;
}

}  // namespace files

namespace files::names {

bool tagPasses(const CodeKey& key, std::string_view entryName) {
    const std::optional<TemporaryName> parsed = parseTemporaryName(entryName);
    if (!parsed || !parsed->swap) return false;
    // Compared as text: a code's last character holds four bits of the value and one unused, so
    // that only the one spelling the writer made passes.
    const std::size_t tagAt = entryName.size() - kCodeLength;
    return code(key.tag(entryName.substr(0, tagAt)), kCodeLength) == entryName.substr(tagAt);
}

}  // namespace files::names
