#include "temporary_names.hpp"

namespace files::names {
namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";

std::optional<std::uint64_t> decode(std::string_view text) {
    std::uint64_t value = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        std::uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint64_t>(c - '0');
        } else if (c >= 'a' && c <= 'v') {
            digit = static_cast<std::uint64_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = (value << 5) | digit;
    }
    return value;
}

bool isUuid(std::string_view suffix) {
    if (suffix.size() != kUuidLength) return false;
    for (const char c : suffix) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
    }
    return true;
}

}  // namespace

std::string code(std::uint64_t value, std::size_t length) {
    // Least significant character first: decode reads them back in the same order.
    std::string out(length, '0');
    for (char& c : out) {
        c = kDigits[value & 31];
        value >>= 5;
    }
    return out;
}

std::string unswapped(std::string_view target, std::string_view random) {
    std::string name;
    name.reserve(1 + target.size() + kMarker.size() + random.size() + 1 + 2 * kCodeLength);
    name += '.';
    name += target;
    name += kMarker;
    name += random;
    return name;
}

std::string withSwapRecord(std::string_view name, TemporaryName::SwapRecord record) {
    std::string out(name);
    out += '-';
    out += code(record.written, kCodeLength);
    out += code(record.basis, kCodeLength);
    return out;
}

std::optional<TemporaryName> parse(std::string_view entryName) {
    if (entryName.size() < 2 || entryName.front() != '.') return std::nullopt;
    const std::size_t marker = entryName.rfind(kMarker);
    if (marker == std::string_view::npos || marker < 2) return std::nullopt;
    TemporaryName out{entryName.substr(1, marker - 1), std::nullopt};
    const std::string_view suffix = entryName.substr(marker + kMarker.size());
    if (isUuid(suffix)) return out;
    if (suffix.size() < kRandomLength || !decode(suffix.substr(0, kRandomLength))) return std::nullopt;
    if (suffix.size() == kRandomLength) return out;
    if (suffix.size() != kRandomLength + 1 + 2 * kCodeLength || suffix[kRandomLength] != '-') return std::nullopt;
    const std::optional<std::uint64_t> written = decode(suffix.substr(kRandomLength + 1, kCodeLength));
    const std::optional<std::uint64_t> basis = decode(suffix.substr(kRandomLength + 1 + kCodeLength, kCodeLength));
    if (!written || !basis) return std::nullopt;
    out.swap = TemporaryName::SwapRecord{*written, *basis};
    return out;
}

}  // namespace files::names
