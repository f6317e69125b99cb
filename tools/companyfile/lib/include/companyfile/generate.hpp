#pragma once
// Makers of stand-in source files: a company file (SQLite database with the tables Cards,
// Address and DataFileInformation) and an Accountants Office client database (SQLite database
// with the table clients). The content depends only on the options: the same options give the
// same rows, byte for byte, on every platform.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace companyfile {

// Every failure (bad option, existing output, SQLite error) is reported as this, with a
// message that names what failed and where.
class GenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MyobOptions {
    std::uint32_t cards = 100;
    std::uint64_t seed = 1;
    std::string companyName = "Harbourline Traders Pty Ltd";
    std::string country = "AU";
    // Names (of the card and its address's contact person) in Windows-1252, as older company files
    // hold them, instead of UTF-8, on every card whose names hold non-ASCII letters Windows-1252 has.
    bool windows1252Names = false;
    bool overwrite = false;
};

struct AoOptions {
    std::uint32_t clients = 100;
    std::uint64_t seed = 1;
    bool overwrite = false;
};

// Upper bound of --cards / --clients; far above what the program can stage.
inline constexpr std::uint32_t kMaxRows = 1'000'000;

// Writes the file at `out`, built under a temporary name in the same folder and renamed into place
// when complete (a failed run leaves no partial output); an existing `out` is refused unless `overwrite`.
void generateMyob(const std::filesystem::path& out, const MyobOptions& options);
void generateAo(const std::filesystem::path& out, const AoOptions& options);

// Fixed cards of every company file of at least 15 cards, whose texts are as long as real
// company files hold them:
// - kLongTextsCard, a customer company whose name, one-line street (kLongStreet, 59
//   characters), e-mail and web address, contact person, first phone and joined custom fields
//   (all three filled) each pass 50 characters;
// - kMultiLineStreetCard, a supplier (an individual) whose street runs over three lines and
//   whose country is long and foreign;
// - kCodePageCard, an active customer company named kCodePageName and nothing else (no
//   contact person), written in Windows-1252 with MyobOptions::windows1252Names.
inline constexpr std::int64_t kLongTextsCard = 13;
inline constexpr std::int64_t kMultiLineStreetCard = 14;
inline constexpr std::int64_t kCodePageCard = 15;
inline constexpr const char* kLongStreet = "Level 12, Suite 1203, Harbourview Tower, 100 Collins Street";
inline constexpr const char* kCodePageName = "Café Müller – Bistro";

// Length of the longest note of a company file generated with at least 7 cards: one card's
// notes hold this many characters, with an apostrophe near the end.
inline constexpr std::size_t kLongNoteLength = 41'000;

} // namespace companyfile
