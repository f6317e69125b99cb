/*
 * Holds compile-time pools of names, words, e-mail parts, places, notes and custom field values
 * that the generators pick entries from. Every entry is a string_view on a string literal, so a
 * picked value, such as a Place copied into an address, stays valid for the whole run.
 */
#pragma once
// Word pools for generated names and addresses; several entries carry apostrophes, double quotes,
// commas and non-ASCII letters on purpose: the files exist to exercise quoting and character handling.

#include <array>
#include <string_view>

namespace companyfile::pools {

// The size is written out. More initializers than the size fail to compile, but fewer leave
// trailing empty views that a pick could return, so the count must change with the entries.
inline constexpr std::array<std::string_view, 36> kFirstNames{
    "James", "Olivia", "William", "Charlotte", "Jack", "Amelia", "Noah", "Isla", "Thomas", "Mia",
    "Henry", "Grace", "Lachlan", "Chloe", "Oscar", "Ruby", "Zoë", "Siobhán", "José", "Chloé",
    "Björn", "Anaïs", "Ngaio", "Mere", "Wiremu", "Priya", "Mei", "Dmitri", "Léa", "Søren",
    "Mary-Ann", "D'Arcy", "Jean-Luc", "Aroha", "Kiri", "Ana"};

// Includes spaces, apostrophes and non-ASCII letters. emailAddress passes these names through
// slug.
inline constexpr std::array<std::string_view, 40> kLastNames{
    "Smith", "Jones", "Williams", "Brown", "Wilson", "Taylor", "Anderson", "Thompson", "Nguyen",
    "Walker", "Harris", "Lee", "Ryan", "Robinson", "Kelly", "King", "O'Brien", "O'Connor",
    "D'Angelo", "McDonald", "MacKenzie", "Müller", "Þórsdóttir", "García", "Łukasiewicz",
    "Ngata", "Te Whare", "Van der Berg", "De'Ath", "Ó Súilleabháin", "Novák", "Søgaard",
    "Papadopoulos", "Tanaka", "Kowalski", "Fitzgerald", "St. John", "Nakamura", "Rossi", "Brennan"};

inline constexpr std::array<std::string_view, 24> kCompanyWords{
    "Harbour", "Coastal", "Summit", "Ironbark", "Bluegum", "Southern Cross", "Redgum", "Wattle",
    "Pacific", "Outback", "Riverside", "Kookaburra", "Granite", "Silver Fern", "Banksia", "Jarrah",
    "Mallee", "Brolga", "Tasman", "Coral", "Cedar", "Boab", "Kauri", "Saltbush"};

inline constexpr std::array<std::string_view, 18> kCompanyTrades{
    "Plumbing", "Electrical", "Landscaping", "Cleaning", "Builders", "Painters", "Roofing",
    "Carpentry", "Glass & Glazing", "Pest Control", "Locksmiths", "Air-Con", "Removals",
    "Tiling", "Fencing", "Accounting", "Legal", "Real Estate"};

inline constexpr std::array<std::string_view, 8> kCompanySuffixes{
    "Pty Ltd", "Pty. Ltd.", "Ltd", "& Co", "& Sons", "Services", "Group", "Trust"};

inline constexpr std::array<std::string_view, 20> kStreetNames{
    "George", "Pitt", "Elizabeth", "Collins", "Bourke", "Flinders", "Queen", "King", "Victoria",
    "O'Connell", "Macquarie", "Hunter", "Gouger", "Rundle", "Murray", "Adelaide", "Wickham",
    "St Kilda", "Brunswick", "Ann"};

// Office buildings of multi-part street lines ("Level 12, Suite 1203, Harbourview Tower, ...").
inline constexpr std::array<std::string_view, 10> kBuildings{
    "Harbourview Tower", "The Rialto South Tower", "Riverside Centre", "Gateway Plaza",
    "Southbank Business Park", "Waterfront Place", "Governor Phillip Tower", "Central Park Plaza",
    "Eagle Street Pier", "Collins Square Tower Five"};

// The part of an e-mail address before the @ that a business reads its mail under.
inline constexpr std::array<std::string_view, 6> kMailboxes{
    "accounts", "accounts.payable", "accounts.receivable", "enquiries", "reception", "admin"};

// Mail providers of people without a business domain.
inline constexpr std::array<std::string_view, 5> kMailProviders{
    "bigpond.com", "optusnet.com.au", "iinet.net.au", "gmail.com", "tpg.com.au"};

inline constexpr std::array<std::string_view, 8> kStreetTypes{
    "Street", "Road", "Avenue", "Lane", "Parade", "Crescent", "Terrace", "Place"};

// Every field views a string literal in kPlaces or in a fixed card.
struct Place {
    std::string_view city;
    std::string_view state;
    std::string_view postcode;
    std::string_view country;
};

// Countries come in several spellings and are sometimes empty, some states are empty, and
// postcodes repeat (Auckland and Wien are both 1010), so no single field identifies a place.
inline constexpr std::array<Place, 16> kPlaces{{
    {"Sydney", "NSW", "2000", "Australia"},
    {"Parramatta", "NSW", "2150", ""},
    {"Melbourne", "VIC", "3000", "Australia"},
    {"Geelong", "VIC", "3220", "AUSTRALIA"},
    {"Brisbane", "QLD", "4000", "Australia"},
    {"Cairns", "QLD", "4870", ""},
    {"Adelaide", "SA", "5000", "Australia"},
    {"Perth", "WA", "6000", "australia"},
    {"Hobart", "TAS", "7000", "Australia"},
    {"Darwin", "NT", "0800", ""},
    {"Canberra", "ACT", "2600", "AU"},
    {"Auckland", "Auckland", "1010", "New Zealand"},
    {"Wellington", "", "6011", "New Zealand"},
    {"Wien", "Wien", "1010", "Austria"},
    {"London", "", "EC1A 1BB", "United Kingdom"},
    {"Honolulu", "HI", "96813", "USA"},
}};

// The last note holds CRLF line breaks, and others hold quotes, semicolons, a dollar amount and a
// non-ASCII dash. randomCard copies them into card notes.
inline constexpr std::array<std::string_view, 12> kNotes{
    "Prefers calls before 10am.",
    "Don't send invoices by fax; e-mail only.",
    "Met at the \"Small Business\" expo, 2003.",
    "Account on hold, see Jenny's memo.",
    "Pays by cheque, 30 days.",
    "Referred by O'Brien & Associates.",
    "Key held at reception; gate code 4711.",
    "Spouse: Anne-Marie. Kids' names: Tom, Lucy.",
    "VIP — handle with care.",
    "Invoice to head office, not the branch.",
    "Owes $1,250.00 (disputed).",
    "Line one\r\nLine two, with a comma\r\nLine three 'quoted'"};

// The values carry commas, quotes and an umlaut. Fixed card 9 sets three of these same values
// directly.
inline constexpr std::array<std::string_view, 10> kCustomFields{
    "Walk-in", "Referral", "Web", "Trade show", "Brisbane, North", "Gold", "Silver",
    "Rep: O'Neill", "\"Preferred\"", "Ünterwegs"};

} // namespace companyfile::pools
