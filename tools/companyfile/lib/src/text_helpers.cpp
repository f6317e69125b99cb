/*
 * Builds the text values of generated records, such as phone numbers, addresses, names, dates and
 * stamps, from a Prng and the word pools, plus pure helpers for padding, slugs, Windows-1252
 * conversion and the long memo. The count and order of draws in each generator fix its output for
 * a seed, so adding, removing or reordering a draw changes every value produced after it.
 */
#include "text_helpers.hpp"

#include "pools.hpp"
#include "vb/ascii.hpp"
#include "vb/utf8.hpp"


namespace companyfile {

std::string zeroPadded(std::int64_t value, int width)
{
    // zeroPadded(7, 3) gives "007"; a value already at least width digits long, like 12345 at
    // width 4, is left whole.
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::string landline(Prng& prng)
{
    // One draw per statement: the operands of + are evaluated in no fixed order.
    const auto area = prng.between(2, 8);
    const auto first = prng.between(0, 9999);
    const auto second = prng.between(0, 9999);
    // Area 3 with draws 42 and 917 gives "(03) 0042 0917".
    return "(0" + std::to_string(area) + ") " + zeroPadded(first, 4) + " " + zeroPadded(second, 4);
}

std::string mobile(Prng& prng)
{
    const auto prefix = prng.between(0, 99);
    const auto first = prng.between(0, 999);
    const auto second = prng.between(0, 999);
    return "04" + zeroPadded(prefix, 2) + " " + zeroPadded(first, 3) + " " + zeroPadded(second, 3);
}

std::string streetLine(Prng& prng)
{
    const auto number = prng.between(1, 399);
    const auto name = prng.pick(pools::kStreetNames);
    const auto type = prng.pick(pools::kStreetTypes);
    return std::to_string(number) + " " + std::string(name) + " " + std::string(type);
}

std::string officeStreet(Prng& prng)
{
    const auto level = prng.between(1, 40);
    const auto suite = prng.between(1, 9);
    const auto building = prng.pick(pools::kBuildings);
    // Called after level, suite and building are drawn, so the street line's draws follow those
    // three.
    const std::string street = streetLine(prng);
    return "Level " + std::to_string(level) + ", Suite " + std::to_string(level) + zeroPadded(suite, 2) + ", " +
           std::string(building) + ", " + street;
}

std::string personName(Prng& prng)
{
    const auto first = prng.pick(pools::kFirstNames);
    const auto last = prng.pick(pools::kLastNames);
    return std::string(first) + " " + std::string(last);
}

std::string companyName(Prng& prng)
{
    const auto word = prng.pick(pools::kCompanyWords);
    const auto trade = prng.pick(pools::kCompanyTrades);
    const auto suffix = prng.pick(pools::kCompanySuffixes);
    return std::string(word) + " " + std::string(trade) + " " + std::string(suffix);
}

std::string isoDate(Prng& prng, std::int64_t firstYear, std::int64_t lastYear)
{
    const auto year = prng.between(firstYear, lastYear);
    const auto month = prng.between(1, 12);
    // Days stop at 28 so every month yields a real date without calendar checks.
    const auto day = prng.between(1, 28);
    return std::to_string(year) + "-" + zeroPadded(month, 2) + "-" + zeroPadded(day, 2);
}

std::string hexStamp(Prng& prng)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::uint64_t bits = prng.next();
    std::string stamp(12, '0');
    for (char& c : stamp) {
        // Takes the low 48 bits four at a time from the least significant end, so digits come out
        // reversed: bits ending in 0x1A start the stamp with "A1".
        c = kDigits[bits & 0xF];
        bits >>= 4;
    }
    return stamp;
}

std::string slug(std::string_view text)
{
    std::string result;
    for (char c : text) {
        const char lower = vb::ascii::toLower(c);
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))
            result += lower;
    }
    return result;
}

namespace {

// The Windows-1252 byte of a code point outside Latin-1's own range, or 0.
unsigned char windows1252Extra(char32_t code)
{
    static constexpr std::pair<char32_t, unsigned char> kExtras[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    // 0 can signal no entry because no pair in the table maps to byte 0.
    for (const auto& [from, to] : kExtras)
        if (from == code)
            return to;
    return 0;
}

} // namespace

std::optional<std::string> toWindows1252(std::string_view utf8)
{
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto code = vb::utf8::decode(utf8, at);
        if (!code)
            return std::nullopt;
        // Code points in these ranges keep their value as the byte, so é, U+00E9, becomes byte
        // 0xE9; 0x80 to 0x9F go to the table instead.
        if (*code < 0x80 || (*code >= 0xA0 && *code <= 0xFF))
            bytes += static_cast<char>(*code);
        else if (const unsigned char extra = windows1252Extra(*code))
            bytes += static_cast<char>(extra);
        else
            return std::nullopt;
    }
    return bytes;
}

std::string longNote(std::size_t length)
{
    static constexpr std::string_view kTail = "Closing remark: the client's file is complete.";
    std::string note;
    note.reserve(length);
    // Appends whole 57-character entries until note plus tail reaches length, so the resize below
    // only shortens; length must be at least the tail's 46 characters.
    for (int entry = 1; note.size() + kTail.size() < length; ++entry)
        note += "Entry " + zeroPadded(entry, 5) + ": follow-up call, no answer; left a message.\r\n";
    // For length 100: one entry makes 57, 57 + 46 passes 100, so the note is cut to 54 and the
    // tail brings it to exactly 100.
    note.resize(length - kTail.size());
    note += kTail;
    return note;
}

} // namespace companyfile
