/*
 * Generates a clients database. generateAo checks the requested count, then, inside
 * writeDatabaseFile, creates the clients table and inserts one row for each client number from 1
 * up to options.clients. clientRow draws a client's names and status flags and lets applyFixedCase
 * replace them for the first six numbers. It then fills columns by name through a RowBuilder, and
 * any column it leaves unset stays NULL. Every value comes from one Prng seeded with options.seed,
 * in a fixed order, so adding, removing or reordering a draw shifts every later value in that row
 * and in all the rows after it.
 */
#include "companyfile/generate.hpp"
#include "companyfile/prng.hpp"
#include "companyfile/schema.hpp"

#include "output_file.hpp"
#include "pools.hpp"
#include "text_helpers.hpp"

#include <iterator>
#include <optional>
#include <unordered_map>

namespace companyfile {
namespace {

// Fills one row of a table by column name; columns never set stay NULL.
class RowBuilder {
public:
    // Maps each column name to its position so that set can place values by name. If a name
    // appears twice, emplace keeps the first position.
    explicit RowBuilder(const Table& table) : table_(table)
    {
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            index_.emplace(table.columns[i].name, i);
    }

    // A fresh row has one Null slot per table column, so a column that clientRow never sets is
    // written as NULL.
    Row start() const { return Row(table_.columns.size(), Null{}); }

    void set(Row& row, std::string_view column, Value value) const
    {
        const auto it = index_.find(column);
        // A name that is not in the table throws instead of being dropped. A misspelled or renamed
        // column therefore fails the whole generation rather than quietly leaving a NULL.
        if (it == index_.end())
            throw GenerationError("internal error: no column \"" + std::string(column) + "\" in " +
                                  std::string(table_.name));
        row[it->second] = std::move(value);
    }

private:
    // Held by reference, and the string_view keys of index_ view the column names inside it, so
    // the table must outlive the builder.
    const Table& table_;
    std::unordered_map<std::string_view, std::size_t> index_;
};

// Turns a percentage chance into the integer 1 or 0 that the status columns hold, e.g. flag(prng,
// 90) for current.
std::int64_t flag(Prng& prng, unsigned chance) { return prng.percent(chance) ? 1 : 0; }

struct Names {
    std::string busstruct;
    std::string surname;
    std::string firstname;
    std::string fullname;
    std::string addressee;
};

Names randomNames(Prng& prng)
{
    Names n;
    const auto roll = prng.below(100);
    n.busstruct = roll < 55 ? "I" : roll < 75 ? "C" : roll < 90 ? "T" : "P";
    if (n.busstruct == "I") {
        n.surname = std::string(prng.pick(pools::kLastNames));
        n.firstname = std::string(prng.pick(pools::kFirstNames));
        n.fullname = n.firstname + " " + n.surname;
        n.addressee = n.fullname;
    } else {
        n.fullname = companyName(prng);
        n.addressee = "Attn: " + personName(prng);
    }
    return n;
}

// A status flag: 1, 0, or Null where the client database never had it set.
using Flag = std::optional<std::int64_t>;

// The first clients of every file are fixed cases: quoting hazards, non-ASCII text, each
// status (prospect, tax client, neither), and status flags left Null.
struct FixedClient {
    std::optional<Names> names; // the drawn names where none are given
    Flag nonClient;
    Flag taxClient;
};

// Client numbers 1 to 6 take entry kFixed[number - 1]. Every other number keeps its drawn values.
void applyFixedCase(std::int64_t number, Names& n, Flag& nonClient, Flag& taxClient)
{
    static const FixedClient kFixed[] = { // clients 1, 2, ...
        {Names{"I", "O'Sullivan", "Róisín", "Róisín O'Sullivan", "Róisín O'Sullivan"}, 0, 1},
        {Names{"C", "", "", "Smith, Jones & \"Partners\" Ltd", "Attn: D'Arcy Brennan"}, 1, 0},
        {Names{"I", "Þórsdóttir", "Zoë", "Zoë Þórsdóttir", "Zoë Þórsdóttir"}, 0, 0},
        {Names{"T", "", "", "The \"Harbour\" Family Trust", "Trustee: Mei Nguyen"}, 0, 1},
        {std::nullopt, std::nullopt, 1},
        {std::nullopt, 0, std::nullopt},
    };
    // std::ssize gives a signed count, so the comparison with the signed number needs no cast. For
    // example, number 7 is past the six entries and returns here.
    if (number < 1 || number > std::ssize(kFixed))
        return;
    const FixedClient& fixed = kFixed[number - 1];
    if (fixed.names)
        n = *fixed.names;
    // Both flags are copied even when empty, so entries 5 and 6 force NULL. Client 5 gets
    // non_client NULL and tax_client 1; client 6 gets non_client 0 and tax_client NULL.
    nonClient = fixed.nonClient;
    taxClient = fixed.taxClient;
}

// An empty Flag becomes a NULL column, and a set one becomes its integer.
Value flagValue(const Flag& flag) { return flag ? Value(*flag) : Value(Null{}); }

Row clientRow(const RowBuilder& b, Prng& prng, std::int64_t number)
{
    // Names and flags are drawn before applyFixedCase, even for fixed clients. The generator
    // therefore advances the same way whether or not a number has a fixed case.
    Names n = randomNames(prng);
    Flag nonClient = flag(prng, 10);
    Flag taxClient = flag(prng, 60);
    applyFixedCase(number, n, nonClient, taxClient);

    const pools::Place postal = prng.pick(pools::kPlaces);
    const pools::Place residential = prng.pick(pools::kPlaces);
    const std::string code = (n.busstruct == "I" ? "I" : "B") + zeroPadded(number, 6);

    Row r = b.start();
    // set writes by column name through the builder. text forces a std::string first, so literals
    // and helper results go in as string values.
    auto set = [&](std::string_view column, Value value) { b.set(r, column, std::move(value)); };
    auto text = [&](std::string_view column, std::string value) { set(column, std::move(value)); };

    text("clientcode", code);
    text("clientid", "ID" + zeroPadded(number, 7));
    text("manager", prng.percent(50) ? "JS" : "AK");
    // The helper for each optional column runs only when its chance comes up, so the number of
    // draws per row varies from client to client.
    text("tel_mob", prng.percent(50) ? mobile(prng) : "");
    text("ird_no", zeroPadded(prng.between(0, 999'999'999), 9));
    text("partnercd", prng.percent(40) ? "XY" : "");
    text("surname", n.surname);
    text("firstname", n.firstname);
    // Takes the first byte of the first name, and stays empty for non-individuals.
    text("initials", n.firstname.empty() ? "" : n.firstname.substr(0, 1));
    text("title", n.busstruct == "I" ? (prng.percent(50) ? "Mr" : "Ms") : "");
    text("salutation", n.busstruct == "I" ? "Dear " + n.firstname : "Dear Sir/Madam");
    text("position", n.busstruct == "I" ? "" : "Director");
    text("addressee", n.addressee);
    text("tradename", n.busstruct == "I" ? "" : n.fullname);
    text("addr_1", streetLine(prng));
    text("addr_2", std::string(postal.city));
    text("addr_3", prng.percent(20) ? "PO Box " + std::to_string(prng.between(1, 9999)) : "");
    text("postcode", std::string(postal.postcode));
    text("tel_bus", prng.percent(70) ? landline(prng) : "");
    text("tel_home", prng.percent(60) ? landline(prng) : "");
    text("tel_fax", prng.percent(20) ? landline(prng) : "");
    text("occup", n.busstruct == "I" ? "Consultant" : "");
    text("ird_place", "Sydney");
    text("irdrgoff", "SYD");
    set("balmonth", std::int64_t{prng.between(1, 12)});
    text("r_addr_1", streetLine(prng));
    text("r_addr_2", std::string(residential.city));
    text("r_addr_3", "");
    text("busstruct", n.busstruct);
    text("billclient", code);
    text("billlinked", "N");
    set("startdate", isoDate(prng, 1990, 2004));
    set("current", flag(prng, 90));
    set("tax_client", flagValue(taxClient));
    set("nonresidnt", flag(prng, 5));
    set("writedate", isoDate(prng, 2003, 2004));
    // Hour and minute are drawn separately and joined after zero padding to two places, so 9 and 5
    // give 09:05.
    const auto hour = prng.between(0, 23);
    const auto minute = prng.between(0, 59);
    text("writetime", zeroPadded(hour, 2) + ":" + zeroPadded(minute, 2));
    text("writeoffc", "");
    text("recordid", hexStamp(prng));
    set("quest", flag(prng, 30));
    set("newslett", flag(prng, 50));
    text("crating", prng.percent(50) ? "A" : "B");
    set("invest", flag(prng, 20));
    text("income", "");
    set("rent", flag(prng, 20));
    set("wills", flag(prng, 10));
    text("refersou", prng.percent(30) ? "Referral" : "");
    text("referby", prng.percent(20) ? std::string(prng.pick(pools::kLastNames)) : "");
    set("golf", flag(prng, 5));
    // Only C clients get an ACN. For other structures the ternary skips the draw inside it.
    text("acn", n.busstruct == "C" ? zeroPadded(prng.between(0, 999'999'999), 9) : "");
    set("bgl_client", flag(prng, 10));
    text("occpcode", "");
    text("r_postcode", std::string(residential.postcode));
    text("sfn", "");
    text("uniqueid", hexStamp(prng));
    set("v00230008a", std::int64_t{0});
    // The address is built from the client number, not the name, so it stays ASCII even for the
    // fixed non-ASCII clients.
    text("email", prng.percent(60) ? "client" + std::to_string(number) + "@example.com.au" : "");
    text("division", "");
    text("office", prng.percent(50) ? "Sydney" : "Brisbane");
    set("non_client", flagValue(nonClient));
    text("fullname", n.fullname);
    text("docpath", "");
    set("gstexmpt", flag(prng, 10));
    text("group", prng.percent(30) ? "Retail, Wholesale" : "");
    text("abn", zeroPadded(prng.between(0, 99'999'999'999), 11));
    set("gstfiling", std::int64_t{prng.between(0, 2)});
    set("gstreturn", std::int64_t{prng.between(0, 2)});
    text("gstcycle", prng.percent(50) ? "M" : "Q");
    text("gstinvcash", prng.percent(50) ? "I" : "C");
    text("abndiv", "");
    set("basreceive", flag(prng, 50));
    set("liquidtn", flag(prng, 2));
    text("ird_noex", "");
    text("sex", n.busstruct == "I" ? (prng.percent(50) ? "M" : "F") : "");
    text("othernames", "");
    text("state", std::string(postal.state));
    text("r_state", std::string(residential.state));
    text("country", std::string(postal.country));
    text("r_country", std::string(residential.country));
    set("taxlvl_cur", std::int64_t{prng.between(0, 5)});
    set("taxlvl_pr", std::int64_t{prng.between(0, 5)});
    text("bankname", "Westpac");
    text("bsb", "032-000");
    text("bkacctno", zeroPadded(prng.between(0, 999'999), 6));
    text("bkacctname", n.fullname);
    set("etppastamt", std::int64_t{0});
    set("hecs", flag(prng, 10));
    set("sls", flag(prng, 5));
    text("xoldcode", "");
    text("xnewcode", "");
    text("u_account", "");
    set("id_client", number);
    text("taxaddr", "");
    text("agentcd", "AG01");
    // The user-defined u_* columns other than u_account stay NULL, like "photo".
    return r;
}

} // namespace

// The count is checked before any file is touched, so a rejected request leaves out as it was.
void generateAo(const std::filesystem::path& out, const AoOptions& options)
{
    if (options.clients > kMaxRows)
        throw GenerationError("too many clients: at most " + std::to_string(kMaxRows));

    // The callback runs on the temporary database inside writeDatabaseFile's single transaction.
    writeDatabaseFile(out, options.overwrite, [&](SqliteDb& db) {
        db.exec(createTableSql(clientsTable()));
        {
            // The statement lives in its own block, so it is destroyed before the callback returns
            // and writeDatabaseFile commits.
            SqliteDb::Statement insert(db, insertSql(clientsTable()));
            const RowBuilder builder(clientsTable());
            // One generator serves the whole table, so each row's values depend on every draw made
            // for the rows before it.
            Prng prng(options.seed);
            // Numbers start at 1, which the fixed cases and the client codes rely on. A count of 0
            // leaves the table empty.
            for (std::int64_t number = 1; number <= static_cast<std::int64_t>(options.clients); ++number)
                insert.run(clientRow(builder, prng, number));
        }
    });
}

} // namespace companyfile
