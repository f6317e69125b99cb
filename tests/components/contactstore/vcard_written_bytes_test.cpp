// The bytes of a written card are a contract: other address books, sync tools and the files
// of earlier versions see them. These tests pin them for a large table of generated cards
// (new cards, re-saves with changed values, cards carrying another program's lines), so that
// any change to how a card is rendered shows up, however small.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "contactstore/vcard_card.hpp"

namespace contactstore::test {
namespace {

using vcard::CardDocument;
using vcard::PropertyValues;

// A small deterministic generator, so that the table is the same on every run and platform.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// Pieces that exercise escaping, folding, line ends, control characters, blanks, UTF-8 and
// the category and phone rules.
const std::vector<std::string>& pieces() {
    static const std::vector<std::string> list = {
        "Anna", "Smith", "n/a", ",", ";", "\\", ":", "\n", "\r\n", "\r", " ", "  ", "\t", "\x01", "\x7F",
        "Zo\xC3\xAB", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "Red, Blue", " , ", "02 9999 0000", "+61",
        std::string(40, 'x'), std::string(73, 'y'), std::string(30, ' '), "\"q\"", "-!MYOB NOTES!-", "0", "42",
        std::string("nul\0in", 6), "a,b", "A",
    };
    return list;
}

std::string randomText(Generator& g) {
    std::string out;
    const std::size_t count = g.below(6);
    for (std::size_t i = 0; i < count; ++i) out += pieces()[g.below(pieces().size())];
    return out;
}

std::string randomNumber(Generator& g) {
    switch (g.below(4)) {
        case 0: return "0";
        case 1: return std::to_string(g.below(4));
        case 2: return "-" + std::to_string(g.below(100000));
        default: return std::to_string(g.next() % 2147483647u);
    }
}

// Sets about `percent` of the properties to fresh values.
void change(PropertyValues& values, Generator& g, std::size_t percent) {
    for (const PropertyInfo& info : allProperties()) {
        if (g.below(100) >= percent) continue;
        values[indexOf(info.id)] = info.kind == PropertyKind::Number ? randomNumber(g) : randomText(g);
    }
}

// Lines of other programs, and second or odd standard lines, that a card may carry.
const std::vector<std::string>& foreignLines() {
    static const std::vector<std::string> list = {
        "X-OTHER:kept",
        "TEL;TYPE=PAGER:123",
        "item1.EMAIL:grouped@example.org",
        "EMAIL:second@example.org",
        "N:Last;First;Middle;Dr;Jr;extra",
        "ADR;TYPE=WORK:PO Box 1;Suite 2;1 Main St;Town;ST;2000;Land;more",
        "ADR;HOME:;;Old St;;;;",
        "TEL;TYPE=CELL:0400 000 000",
        "TEL;TYPE=OTHER:777",
        "CATEGORIES:One, Two ,Three",
        "NOTE:an old note\\nsecond line",
        "FN:Foreign Name",
        "ORG:Foreign Co;Dept",
        "URL:http://example.org/x\\,y",
        "UID:",
        "X-TESSALINE-USER1:private one",
        "X-TESSALINE-USER1:stale copy",
        "X-TESSALINE-USER3;ENCODING=b:S2V5",
        "X-TESSALINE-SELECTEDMAILINGADDRESS:abc",
        "X-TESSALINE-BODY:exact\\nbody",
        "X-LONG:" + std::string(120, 'z'),
    };
    return list;
}

std::string foreignCard(Generator& g, std::size_t number) {
    std::string text = "BEGIN:VCARD\r\nVERSION:" + std::string(g.below(2) ? "3.0" : "4.0") + "\r\n";
    if (g.below(2)) text += "UID:foreign-" + std::to_string(number) + "\r\n";
    const std::size_t count = g.below(8);
    for (std::size_t i = 0; i < count; ++i) text += foreignLines()[g.below(foreignLines().size())] + "\r\n";
    return text + "END:VCARD\r\n";
}

// FNV-1a over every written text, each followed by a separator so that boundaries count.
class Digest {
public:
    void add(const std::string& text) {
        for (const char c : text) mix(static_cast<unsigned char>(c));
        mix(0xFF);
        ++texts_;
    }
    std::uint64_t value() const { return hash_; }
    std::size_t texts() const { return texts_; }

private:
    void mix(unsigned char c) {
        hash_ ^= c;
        hash_ *= 0x100000001B3ull;
    }
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
    std::size_t texts_ = 0;
};

const vcard::ReadCard& readBack(const std::variant<vcard::ReadCard, vcard::InvalidCard>& result) {
    if (const auto* invalid = std::get_if<vcard::InvalidCard>(&result)) {
        ADD_FAILURE() << "a card read back as invalid: " << invalid->reason;
        static const vcard::ReadCard empty{};
        return empty;
    }
    return std::get<vcard::ReadCard>(result);
}

TEST(WrittenCardBytes, AGeneratedTableOfCardsIsWrittenExactlyAsBefore) {
    Generator g(20261214);
    Digest digest;
    for (std::size_t n = 0; n < 1500; ++n) {
        const std::string uid = "uid-" + std::to_string(n);
        // A new card, then saved again unchanged, then with changed values.
        PropertyValues values = vcard::defaultValues();
        change(values, g, 35);
        const vcard::WrittenCard first = vcard::writeCard(CardDocument{}, values, uid);
        digest.add(first.text);
        const vcard::WrittenCard same = vcard::writeCard(first.document, values, uid);
        EXPECT_EQ(same.text, first.text) << "an unchanged card is written again byte for byte";
        change(values, g, 30);
        const vcard::WrittenCard changed = vcard::writeCard(first.document, values, uid);
        digest.add(changed.text);

        // The same after reading the file back, as a later process would.
        const auto readResult = vcard::readCard(changed.text);
        const vcard::ReadCard& read = readBack(readResult);
        EXPECT_EQ(read.values, values);
        PropertyValues again = read.values;
        change(again, g, 20);
        digest.add(vcard::writeCard(read.document, again, read.document.uid).text);

        // A card another program wrote, saved with values of the store.
        const auto foreign = vcard::readCard(foreignCard(g, n));
        const vcard::ReadCard& other = readBack(foreign);
        PropertyValues mapped = other.values;
        change(mapped, g, 40);
        digest.add(vcard::writeCard(other.document, mapped, uid).text);
        digest.add(vcard::writeCard(other.document, other.values, other.document.uid).text);
    }
    EXPECT_EQ(digest.texts(), 7500u);
    EXPECT_EQ(digest.value(), 0x8291e7b360ae6f15ull) << std::hex << "digest 0x" << digest.value();
}

}  // namespace
}  // namespace contactstore::test
