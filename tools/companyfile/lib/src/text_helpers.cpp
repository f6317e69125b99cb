#include "text_helpers.hpp"

#include "pools.hpp"

#include <span>

namespace companyfile {

std::string zeroPadded(std::int64_t value, int width)
{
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
    const auto name = prng.pick(std::span<const std::string_view>(pools::kStreetNames));
    const auto type = prng.pick(std::span<const std::string_view>(pools::kStreetTypes));
    return std::to_string(number) + " " + std::string(name) + " " + std::string(type);
}

std::string personName(Prng& prng)
{
    const auto first = prng.pick(std::span<const std::string_view>(pools::kFirstNames));
    const auto last = prng.pick(std::span<const std::string_view>(pools::kLastNames));
    return std::string(first) + " " + std::string(last);
}

std::string companyName(Prng& prng)
{
    const auto word = prng.pick(std::span<const std::string_view>(pools::kCompanyWords));
    const auto trade = prng.pick(std::span<const std::string_view>(pools::kCompanyTrades));
    const auto suffix = prng.pick(std::span<const std::string_view>(pools::kCompanySuffixes));
    return std::string(word) + " " + std::string(trade) + " " + std::string(suffix);
}

std::string isoDate(Prng& prng, std::int64_t firstYear, std::int64_t lastYear)
{
    const auto year = prng.between(firstYear, lastYear);
    const auto month = prng.between(1, 12);
    const auto day = prng.between(1, 28);
    return std::to_string(year) + "-" + zeroPadded(month, 2) + "-" + zeroPadded(day, 2);
}

std::string hexStamp(Prng& prng)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::uint64_t bits = prng.next();
    std::string stamp(12, '0');
    for (char& c : stamp) {
        c = kDigits[bits & 0xF];
        bits >>= 4;
    }
    return stamp;
}

std::vector<std::string> crlfLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 2;
    }
}

std::string slug(std::string_view text)
{
    std::string result;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z')
            result += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            result += c;
    }
    return result;
}

std::string longNote(std::size_t length)
{
    static constexpr std::string_view kTail = "Closing remark: the client's file is complete.";
    std::string note;
    note.reserve(length);
    for (int entry = 1; note.size() + kTail.size() < length; ++entry)
        note += "Entry " + zeroPadded(entry, 5) + ": follow-up call, no answer; left a message.\r\n";
    note.resize(length - kTail.size());
    note += kTail;
    return note;
}

} // namespace companyfile
