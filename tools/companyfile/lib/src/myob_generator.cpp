/*
 * Generates a card file of three tables: cards, their addresses, and one row of data-file
 * information. generateMyob checks the options first. For each card id it then draws a
 * GeneratedCard with randomCard, lets applyFixedCase rewrite the fixed ids, and inserts the card
 * row followed by one address row per address. Address ids run consecutively across all cards.
 * Every value is drawn in order from one Prng seeded from the options. Card names and contact
 * names pass through nameText, which can store them as Windows-1252 instead of UTF-8.
 */
#include "companyfile/generate.hpp"
#include "companyfile/prng.hpp"
#include "companyfile/schema.hpp"

#include "output_file.hpp"
#include "pools.hpp"
#include "text_helpers.hpp"
#include "vb/strings.hpp"

#include <optional>

namespace companyfile {
namespace {

// Holds one card's values before cardRow turns them into a positional Row. Notes that stay unset
// are written as NULL.
struct Card {
    std::int64_t id = 0;
    std::string identification;
    std::string type;
    std::string lastName;
    std::string firstName;
    bool individual = true;
    bool inactive = false;
    std::int64_t currency = 1;
    std::optional<std::string> notes;
    // Holds any subset of the letters A to J, in order, e.g. "BF" or empty.
    std::string identifiers;
    std::int64_t customLists[3] = {0, 0, 0};
    std::string customFields[3];
    std::string changeControl;
};

struct Address {
    // Location 1 marks the card's primary address. Extra addresses use 2 to 5.
    std::int64_t location = 1;
    std::string street;
    pools::Place place;
    std::string phone1, phone2, phone3, fax, email, www;
    // Left unset, it is written as NULL, which differs from an empty salutation.
    std::optional<std::string> salutation;
    std::string contactName;
    std::string changeControl;
};

struct GeneratedCard {
    Card card;
    std::vector<Address> addresses; // in insertion order
};

// Maps C to CUS, S to SUP and E to EMP. Any other type, including P, gives PER.
std::string identificationPrefix(const std::string& type)
{
    if (type == "C")
        return "CUS";
    if (type == "S")
        return "SUP";
    if (type == "E")
        return "EMP";
    return "PER";
}

// An e-mail address as businesses and people have them: a mailbox at the company's own domain,
// or first.last at a mail provider.
std::string emailAddress(Prng& prng, const Card& card)
{
    // A company's address is a pool mailbox at its slugged name under .com.au. Individuals get
    // first.last at a mail provider instead.
    if (!card.individual) {
        const std::string mailbox = std::string(prng.pick(pools::kMailboxes));
        return mailbox + "@" + slug(card.lastName) + ".com.au";
    }
    const std::string provider = std::string(prng.pick(pools::kMailProviders));
    const std::string first = slug(card.firstName);
    const std::string last = slug(card.lastName);
    // If either name slugs to nothing, the address falls back to contact plus the card id.
    if (first.empty() || last.empty())
        return "contact" + std::to_string(card.id) + "@" + provider;
    return first + "." + last + "@" + provider;
}

// A company's web address, often to one of its pages.
std::string webAddress(Prng& prng, const Card& card)
{
    const std::string site = "https://www." + slug(card.lastName) + ".com.au";
    return prng.percent(40) ? site + "/contact-us" : site;
}

// The card's type and names as they stand at the moment of the call decide the e-mail, web
// address, salutation and contact name.
Address randomAddress(Prng& prng, const Card& card, std::int64_t location)
{
    Address a;
    a.location = location;
    a.place = prng.pick(pools::kPlaces);
    a.street = prng.percent(15) ? officeStreet(prng) : streetLine(prng);
    // One address in ten gets a unit line joined by CRLF, so its street has two lines, which
    // addressRow splits into separate line columns.
    if (prng.percent(10)) {
        const auto unit = prng.between(1, 40);
        a.street = "Unit " + std::to_string(unit) + "\r\n" + a.street;
    }
    a.phone1 = prng.percent(92) ? landline(prng) : "";
    a.phone2 = prng.percent(45) ? mobile(prng) : "";
    a.phone3 = prng.percent(15) ? landline(prng) : "";
    a.fax = prng.percent(20) ? landline(prng) : "";
    a.email = prng.percent(60) ? emailAddress(prng, card) : "";
    // Only companies can get a web address, and the && skips the draw for individuals.
    a.www = !card.individual && prng.percent(40) ? webAddress(prng, card) : "";
    // The salutation has three outcomes. Individuals get "Dear" plus the first name 60% of the
    // time. Otherwise there is an even chance of an empty string, and failing that it stays unset
    // and is written as NULL.
    if (card.individual && prng.percent(60))
        a.salutation = "Dear " + card.firstName;
    else if (prng.percent(50))
        a.salutation = "";
    // Only companies get a contact name, 70% of the time. Individuals keep an empty one.
    if (!card.individual && prng.percent(70))
        a.contactName = personName(prng);
    a.changeControl = hexStamp(prng);
    return a;
}

GeneratedCard randomCard(Prng& prng, std::int64_t id)
{
    GeneratedCard generated;
    Card& c = generated.card;
    c.id = id;
    const auto typeRoll = prng.below(100);
    // A roll of 0–39 gives C, 40–64 gives S, 65–79 gives E, and 80 up gives P.
    c.type = typeRoll < 40 ? "C" : typeRoll < 65 ? "S" : typeRoll < 80 ? "E" : "P";
    // E cards are always individuals; P cards are individuals 80% of the time, C cards 50% and S
    // cards 20%.
    const unsigned individualChance = c.type == "E" ? 100 : c.type == "P" ? 80 : c.type == "C" ? 50 : 20;
    c.individual = prng.percent(individualChance);
    c.inactive = prng.percent(8);
    if (c.individual) {
        c.lastName = std::string(prng.pick(pools::kLastNames));
        c.firstName = std::string(prng.pick(pools::kFirstNames));
    } else {
        c.lastName = companyName(prng);
    }
    // Half the cards get *None. The rest get the type's prefix plus the id padded to six places,
    // e.g. CUS and then the padded 7 for customer 7.
    c.identification = prng.percent(50) ? "*None" : identificationPrefix(c.type) + zeroPadded(id, 6);
    c.currency = prng.percent(95) ? 1 : 0;
    // A roll below 20 gives a pool note and 20–59 gives an empty string. From 60 up the note stays
    // unset and becomes NULL.
    const auto noteRoll = prng.below(100);
    if (noteRoll < 20)
        c.notes = std::string(prng.pick(pools::kNotes));
    else if (noteRoll < 60)
        c.notes = "";
    for (char letter = 'A'; letter <= 'J'; ++letter)
        if (prng.percent(15))
            c.identifiers += letter;
    for (auto& list : c.customLists)
        list = prng.between(0, 4);
    // When this comes up, all three custom fields are filled, and the || skips their own 35%
    // draws.
    const bool everyCustomField = prng.percent(10);
    for (auto& field : c.customFields)
        field = everyCustomField || prng.percent(35) ? std::string(prng.pick(pools::kCustomFields)) : "";
    c.changeControl = hexStamp(prng);

    // Drawn before the extras so that the order of draws stays fixed whatever the outcome.
    const bool hasPrimary = prng.percent(88);
    std::vector<Address> extras;
    if (prng.percent(18)) {
        // The first extra takes a location from 2 to 5. A second one takes the next location,
        // wrapping from 5 to 2: a first of 3 gives 4, and a first of 5 gives 2.
        const std::int64_t first = prng.between(2, 5);
        extras.push_back(randomAddress(prng, c, first));
        if (prng.percent(20))
            extras.push_back(randomAddress(prng, c, first == 5 ? 2 : first + 1));
    }
    // 30% of cards list their extras before the primary, so location 1 is not always the first
    // address inserted. A card with no primary and no extras has no address at all.
    const bool extrasFirst = prng.percent(30);
    if (extrasFirst)
        generated.addresses = extras;
    if (hasPrimary)
        generated.addresses.push_back(randomAddress(prng, c, 1));
    if (!extrasFirst)
        generated.addresses.insert(generated.addresses.end(), extras.begin(), extras.end());
    return generated;
}

// Rewrites only the card's identity. Identification keeps the prefix of the drawn type, and the
// notes, custom fields and addresses drawn earlier stay, so their e-mail or salutation may still
// follow the drawn name.
void makeIndividual(Card& c, std::string type, std::string last, std::string first, bool inactive)
{
    c.type = std::move(type);
    c.individual = true;
    c.inactive = inactive;
    c.lastName = std::move(last);
    c.firstName = std::move(first);
}

// Works like makeIndividual for a company, and also clears the first name so that cardRow writes
// the last name alone.
void makeCompany(Card& c, std::string type, std::string name, bool inactive)
{
    c.type = std::move(type);
    c.individual = false;
    c.inactive = inactive;
    c.lastName = std::move(name);
    c.firstName.clear();
}

// Returns the first location-1 address. If there is none, it appends a freshly drawn one, which
// consumes generator values. The reference stays valid only until addresses grows again.
Address& primary(GeneratedCard& g, Prng& prng)
{
    for (auto& a : g.addresses)
        if (a.location == 1)
            return a;
    g.addresses.push_back(randomAddress(prng, g.card, 1));
    return g.addresses.back();
}

// The first cards of every file are fixed cases that downstream tests rely on: all four card
// types, quoting hazards, non-ASCII text, missing and out-of-order addresses, a long memo, texts
// as long as real company files hold them, and a name in Windows-1252 (generate.hpp).
void applyFixedCase(GeneratedCard& g, Prng& prng)
{
    // Cards whose id has no case keep their drawn values. Any draws a case makes come after that
    // card's random draws.
    Card& c = g.card;
    switch (c.id) {
    case 1:
        makeIndividual(c, "C", "O'Hara", "Siobhán", false);
        c.notes = "Prefers 'morning' calls, not \"evening\" ones.";
        // The drawn salutation would carry the drawn first name, so the fixed one is set
        // explicitly.
        primary(g, prng).salutation = "Dear Siobhán";
        break;
    case 2:
        makeCompany(c, "S", "Smith, Jones & \"Partners\" Pty Ltd", false);
        primary(g, prng).contactName = "Mary-Ann O'Neill";
        break;
    case 3:
        makeIndividual(c, "E", "Þórsdóttir", "Zoë", false);
        // The literals outlive the program's run, so Place's string_view fields can view them.
        primary(g, prng).place = {"Auckland", "Auckland", "1010", "New Zealand"};
        break;
    case 4:
        makeIndividual(c, "P", "Brennan", "D'Arcy", true);
        break;
    case 5:
        makeCompany(c, "C", "Bluegum Cleaning Services", true);
        // The only address sits at location 2, so this card has no primary.
        g.addresses = {randomAddress(prng, c, 2)};
        break;
    case 6:
        makeIndividual(c, "S", "Nguyen", "Mei", false);
        // Three addresses are inserted as locations 2, 1 and 3, out of location order.
        g.addresses = {randomAddress(prng, c, 2), randomAddress(prng, c, 1), randomAddress(prng, c, 3)};
        break;
    case 7:
        makeIndividual(c, "C", "Fitzgerald", "Grace", false);
        c.notes = longNote(kLongNoteLength);
        break;
    case 8:
        makeIndividual(c, "E", "Müller", "Björn", false);
        // Leaves this card with no address at all.
        g.addresses.clear();
        break;
    case 9: {
        makeCompany(c, "P", "Coastal Air-Con, Heating & Cooling", false);
        c.customFields[0] = "Gold";
        c.customFields[1] = "Rep: O'Neill";
        c.customFields[2] = "\"Preferred\"";
        Address& a = primary(g, prng);
        // The phone number is whitespace only.
        a.phone2 = "   ";
        a.fax = "(07) 3000 0009";
        break;
    }
    case 10:
        makeIndividual(c, "C", "山田", "太郎", false);
        break;
    case 11:
        makeCompany(c, "S", "100% Pure_Water \\ Supplies", false);
        break;
    case 12:
        // The first name is empty, so cardRow writes Nobody with no comma.
        makeIndividual(c, "C", "Nobody", "", false);
        break;
    case kLongTextsCard: {
        makeCompany(c, "C", "Harbourview Property Management & Facilities Services Pty Ltd", false);
        c.customFields[0] = "Preferred supplier since 1998";
        c.customFields[1] = "Melbourne CBD, Southbank & Docklands";
        c.customFields[2] = "Statements quarterly, by post";
        // Built from a drawn copy and then filled with long values. It replaces every address
        // drawn for the card.
        Address a = randomAddress(prng, c, 1);
        a.street = kLongStreet;
        a.place = {"Melbourne", "VIC", "3000", "Australia"};
        a.phone1 = "(03) 9650 1203 ext. 4471 (accounts receivable, mornings)";
        a.email = "accounts.receivable@harbourview-property-management.com.au";
        a.www = "https://www.harbourview-property-management.com.au/contact-us/melbourne-office";
        a.contactName = "Alexandra Montgomery-Fitzgerald (Accounts Receivable)";
        a.salutation = "Dear Ms Montgomery-Fitzgerald and the accounts team";
        g.addresses = {a};
        break;
    }
    case kMultiLineStreetCard: {
        makeIndividual(c, "S", "Fitzwilliam-Hargreaves", "Jonathan Alexander", false);
        Address a = randomAddress(prng, c, 1);
        // Three CRLF lines fill the first three line columns of the address row; the fourth stays
        // empty.
        a.street = "Unit 4B, Level 2\r\nThe Rialto South Tower\r\n525 Collins Street";
        a.place = {"London", "Greater London", "EC2V 7HH", "United Kingdom of Great Britain and Northern Ireland"};
        a.email = "jonathan.fitzwilliam-hargreaves@consulting-partners.example.co.uk";
        g.addresses = {a};
        break;
    }
    case kCodePageCard:
        makeCompany(c, "C", kCodePageName, false);
        primary(g, prng).contactName.clear();
        break;
    default:
        break;
    }
}

// A name as the file holds it: UTF-8, or with windows1252Names its Windows-1252 bytes when that
// code page has every letter of it (an ASCII name is the same in both).
std::string nameText(const std::string& name, const MyobOptions& options)
{
    if (!options.windows1252Names)
        return name;
    // For example, Müller has a Windows-1252 form while 山田 has none and stays UTF-8, so one file
    // can hold both encodings.
    return toWindows1252(name).value_or(name);
}

Row cardRow(const Card& c, const MyobOptions& options)
{
    // Gives "O'Hara, Siobhán" for card 1. A company, or card 12 with its empty first name, gets
    // the last name alone.
    const std::string name = c.individual && !c.firstName.empty() ? c.lastName + ", " + c.firstName : c.lastName;
    // The values are positional, so their order must match the columns of cardsTable.
    return Row{
        c.id,
        c.identification,
        c.type,
        nameText(name, options),
        nameText(c.lastName, options),
        nameText(c.firstName, options),
        std::string(c.individual ? "Y" : "N"),
        std::string(c.inactive ? "Y" : "N"),
        c.currency,
        c.notes ? Value(*c.notes) : Value(Null{}),
        c.identifiers,
        c.identifiers,
        c.customLists[0],
        c.customLists[1],
        c.customLists[2],
        c.customFields[0],
        c.customFields[1],
        c.customFields[2],
        c.changeControl,
    };
}

// Also positional, for addressTable. The full street goes into one column and its CRLF-separated
// lines into four more.
Row addressRow(std::int64_t addressId, std::int64_t cardId, const Address& a, const MyobOptions& options)
{
    const auto lines = vb::Split(a.street, "\r\n");
    // Missing lines become empty strings. Lines beyond the fourth appear only in the full street.
    auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string(); };
    return Row{
        addressId,
        cardId,
        a.location,
        a.street,
        std::string(a.place.city),
        std::string(a.place.state),
        std::string(a.place.postcode),
        std::string(a.place.country),
        a.phone1,
        a.phone2,
        a.phone3,
        a.fax,
        a.email,
        a.www,
        a.salutation ? Value(*a.salutation) : Value(Null{}),
        nameText(a.contactName, options),
        line(0),
        line(1),
        line(2),
        line(3),
        a.changeControl,
    };
}

// Fixed values apart from the company name, which is written twice, and the country. Like the
// other rows, the values are positional.
Row dataFileInformationRow(const MyobOptions& options)
{
    return Row{
        options.companyName,
        std::string("Level 3, 12 O'Connell Street\r\nSydney NSW 2000"),
        std::string("(02) 9000 0000"),
        std::string("12 345 678 901"),
        std::string("001"),
        std::string("123 456 789"),
        std::string(""),
        std::string("PAYEE-0042"),
        std::int64_t{2004},
        std::int64_t{6},
        std::string("2001-07-01"),
        std::int64_t{12},
        std::string("WBC"),
        std::string("Westpac"),
        std::string("032-000"),
        std::string("123456"),
        options.companyName,
        std::string("N"),
        Null{},
        std::string("2004-08-15"),
        std::string("15.0"),
        options.country,
        std::int64_t{42},
        std::string("000000000001"),
    };
}

// Length is counted in bytes, so 255 bytes of UTF-8 can be fewer letters. Bytes from 0x80 up pass,
// but tab, CR, LF and the other control bytes do not.
void checkText(const std::string& value, const char* what)
{
    if (value.empty())
        throw GenerationError(std::string(what) + " must not be empty");
    if (value.size() > 255)
        throw GenerationError(std::string(what) + " is longer than 255 bytes");
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            throw GenerationError(std::string(what) + " must not contain control characters");
}

} // namespace

void generateMyob(const std::filesystem::path& out, const MyobOptions& options)
{
    // The options are checked before writeDatabaseFile runs, so a rejected request never creates a
    // file.
    if (options.cards > kMaxRows)
        throw GenerationError("too many cards: at most " + std::to_string(kMaxRows));
    checkText(options.companyName, "the company name");
    checkText(options.country, "the country");

    writeDatabaseFile(out, options.overwrite, [&](SqliteDb& db) {
        for (const Table* table : {&cardsTable(), &addressTable(), &dataFileInformationTable()})
            db.exec(createTableSql(*table));
        {
            // The statements are scoped to this block so that they are finished before
            // writeDatabaseFile commits.
            SqliteDb::Statement insertCard(db, insertSql(cardsTable()));
            SqliteDb::Statement insertAddress(db, insertSql(addressTable()));
            Prng prng(options.seed);
            // Pre-incremented per address row, so address ids start at 1 and never restart for a
            // new card.
            std::int64_t addressId = 0;
            for (std::int64_t id = 1; id <= static_cast<std::int64_t>(options.cards); ++id) {
                GeneratedCard g = randomCard(prng, id);
                // Must run before the rows are built, because it rewrites the names and addresses
                // of the fixed ids.
                applyFixedCase(g, prng);
                insertCard.run(cardRow(g.card, options));
                for (const Address& a : g.addresses)
                    insertAddress.run(addressRow(++addressId, id, a, options));
            }
            // Exactly one information row is written, after all the cards.
            SqliteDb::Statement insertInfo(db, insertSql(dataFileInformationTable()));
            insertInfo.run(dataFileInformationRow(options));
        }
    });
}

} // namespace companyfile
