// floor_bench [N ...]
// The physical floor of a whole transfer of N cards (default: 1000 5000 30000): the least work
// that moves the same data the same way, timed on the same generated company file (the transfer
// tests' private world, as transfer_bench makes it) so that the two can be set side by side.
//   1. read: every row of Cards and Address, all columns, with SQLite, held in memory;
//   2. stage: the workspace rows a transfer writes (per card its contact, options, address,
//      one to four phones and, for customers, suppliers and employees, its role row) inserted
//      with prepared statements in one transaction, into a workspace made by the program's own
//      workspace step (same tables, indexes and checks);
//   3. write: one vCard file per active card, each written beside its name and renamed into
//      place, with one sync of the folder at the end.
// Each N runs in a child process of its own; prints the time of each part in total and per card,
// the whole floor, and the peak memory of the floor's own work and of the whole child.
// Exit status 1 when a run failed.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench_process.hpp"
#include "state/globals.hpp"
#include "transfer/card_kind.hpp"
#include "transfer_world.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The label is padded to 28 columns; 2.5 s over 5000 cards prints 2.500 s and 0.500 ms/card, and
// zero cards prints 0 per card rather than dividing.
void line(const char* part, Clock::duration d, int cards) {
    std::printf("  %-28s %10.3f s %10.3f ms/card\n", part, seconds(d), cards ? 1000 * seconds(d) / cards : 0.0);
}

// A null handle means SQLite could not allocate one, so there is no message to ask it for.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Owns one SQLite handle; not copyable, so the handle is closed exactly once, by the destructor.
class Connection {
public:
    Connection(const std::string& file, int flags) {
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even on failure; its message is taken before
            // the handle is closed.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("opening " + file + ": " + message);
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }
    void exec(const char* sql) const {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
    }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    // Prepared as persistent because each statement in stageRows runs once or more per card for
    // the whole transaction.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) fail(db, sql);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

    // Binds the values in order: an empty text is Null, as the program leaves it out.
    Statement& text(int i, std::string_view v) {
        // SQLITE_STATIC means SQLite does not copy the text, so the bound string must live until
        // insert() has stepped; every caller binds and inserts within one expression, and rebinds
        // every text before the next insert.
        if (v.empty()) sqlite3_bind_null(stmt_, i);
        else sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& number(int i, sqlite3_int64 v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // Runs the insert; the new row's key.
    sqlite3_int64 insert() {
        // Anything other than SQLITE_DONE, a failed check or constraint included, throws with the
        // statement's SQL. The reset lets the same statement run again for the next row and keeps
        // the existing bindings.
        if (sqlite3_step(stmt_) != SQLITE_DONE) fail(db_, sqlite3_sql(stmt_));
        sqlite3_reset(stmt_);
        return sqlite3_last_insert_rowid(db_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One source table, every column as text, in the order SQLite returns the rows.
struct Table {
    // Column names in the query's order; each row holds exactly one text per name.
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;

    // Linear search; a column that the source lacks throws before any row is staged or written.
    size_t column(const char* name) const {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == name) return i;
        throw std::runtime_error(std::string("no column ") + name);
    }
};

Table readTable(sqlite3* db, const char* sql) {
    Statement query(db, sql);
    Table table;
    const int n = sqlite3_column_count(query.get());
    for (int i = 0; i < n; ++i) table.columns.emplace_back(sqlite3_column_name(query.get(), i));
    int rc;
    while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
        auto& row = table.rows.emplace_back();
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), i));
            // A Null column becomes an empty string. The length comes from sqlite3_column_bytes,
            // so text holding a zero byte is kept whole.
            row.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(query.get(), i)))
                                  : std::string());
        }
    }
    // Any step result other than SQLITE_ROW or SQLITE_DONE means the read stopped early, so it
    // throws rather than return a partial table.
    if (rc != SQLITE_DONE) fail(db, sql);
    return table;
}

// The workspace's text order: letters compared without regard to case.
int compareFolded(void*, int n1, const void* p1, int n2, const void* p2) {
    const int n = n1 < n2 ? n1 : n2;
    // Only the common prefix is compared, ignoring case; when it matches, the shorter text sorts
    // first. "abc" against "ABCD" gives 3 - 4 = -1.
    const int c = sqlite3_strnicmp(static_cast<const char*>(p1), static_cast<const char*>(p2), n);
    return c != 0 ? c : n1 - n2;
}

std::string replaceQuotes(std::string s) {
    // Every double quote becomes a single quote: O"Brien becomes O'Brien.
    for (char& c : s)
        if (c == '"') c = '\'';
    return s;
}

std::string stateAndCountry(const std::string& state, const std::string& country) {
    // An empty country, or one whose first two letters are "au" in any case, gives the state
    // alone: ("NSW", "Australia") gives "NSW", while ("NSW", "New Zealand") gives "NSW, New
    // Zealand".
    if (country.empty() || (country.size() >= 2 && std::toupper(static_cast<unsigned char>(country[0])) == 'A' &&
                            std::toupper(static_cast<unsigned char>(country[1])) == 'U'))
        return state;
    return state + ", " + country;
}

// vCard text value: backslash, comma, semicolon and line breaks escaped.
void appendEscaped(std::string& out, std::string_view value) {
    for (const char c : value) {
        // The backslash goes in before the character itself, and CR is dropped while LF becomes
        // the two characters \n. So "a;b\r\nc" is written as a\;b\nc.
        if (c == '\\' || c == ',' || c == ';') out.push_back('\\');
        if (c == '\r') continue;
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
}

void appendProperty(std::string& out, const char* name, std::string_view value) {
    // An empty value writes no line at all, not an empty property.
    if (value.empty()) return;
    out += name;
    out.push_back(':');
    appendEscaped(out, value);
    out += "\r\n";
}

struct Source {
    Table cards, addresses;
};

// Part 1: both tables, whole, as the read phase takes them.
Source readSource(const std::string& companyFile) {
    // Opened read-only. Both tables are read whole into memory, so part 1's time covers the entire
    // read, and parts 2 and 3 only look rows up.
    const Connection source(companyFile, SQLITE_OPEN_READONLY);
    Source s;
    s.addresses = readTable(source.get(), "SELECT * FROM Address");
    s.cards = readTable(source.get(), "SELECT * FROM Cards");
    return s;
}

// The first Address row of each card at location 1.
std::unordered_map<std::string, const std::vector<std::string>*> addressIndex(const Table& addresses) {
    const size_t card = addresses.column("CardRecordID"), location = addresses.column("Location");
    std::unordered_map<std::string, const std::vector<std::string>*> index;
    for (const auto& row : addresses.rows)
        if (row[location] == "1") index.try_emplace(row[card], &row);
    return index;
}

// Part 2: the rows a transfer stages, one transaction. Prints the cost per card of each tenth
// of the cards, so that the growth the workspace's own indexes bring shows beside the program's.
void stageRows(const Source& s, const std::string& workspace) {
    const Connection ws(workspace, SQLITE_OPEN_READWRITE);
    // The collation is registered before any statement is prepared, so anything in the workspace
    // that names JETTEXT compares as compareFolded does.
    sqlite3_create_collation_v2(ws.get(), "JETTEXT", SQLITE_UTF8, nullptr, compareFolded, nullptr);
    // Fewer syncs per commit; since everything is one transaction, this mostly affects the final
    // COMMIT.
    ws.exec("PRAGMA synchronous=NORMAL");
    // CategoryID2 is fixed at 7 in the SQL, so twelve values are bound per contact.
    Statement contact(ws.get(),
                      "INSERT INTO Contacts (FirstName, MiddleName, LastName, Salutation, CategoryID1, CategoryID2, "
                      "Inactive, Individual, Identification, AccountName, AccountBSB, ClientType, ClientNotes) "
                      "VALUES (?, ?, ?, ?, ?, 7, ?, ?, ?, ?, ?, ?, ?)");
    Statement options(ws.get(),
                      "INSERT INTO ContactOpts (AddressTagID, PhoneTagID, DispPhoneID1, ContactID) VALUES (?, ?, ?, ?)");
    Statement address(ws.get(),
                      "INSERT INTO Addresses (Street, City, Country, Zip, Mailing, ContactID, AddressTagID) "
                      "VALUES (?, ?, ?, ?, 'YES', ?, ?)");
    Statement phone(ws.get(), "INSERT INTO Phones (PhoneNum, ContactID, PhoneTagID) VALUES (?, ?, ?)");
    Statement tenant(ws.get(), "INSERT INTO Tenants (ContactID) VALUES (?)");
    Statement owner(ws.get(), "INSERT INTO Owners (ContactID) VALUES (?)");
    Statement trades(ws.get(), "INSERT INTO TradesPerson (ContactID) VALUES (?)");

    const Table& c = s.cards;
    // Column positions are looked up once, before the loop, so a missing column throws before
    // BEGIN.
    const size_t id = c.column("CardRecordID"), type = c.column("CardTypeID"), ident = c.column("CardIdentification"),
                 last = c.column("LastName"), first = c.column("FirstName"), individual = c.column("IsIndividual"),
                 inactive = c.column("IsInactive"), notes = c.column("Notes"), letters = c.column("IdentifierID"),
                 custom1 = c.column("CustomField1"), custom2 = c.column("CustomField2"),
                 custom3 = c.column("CustomField3"), change = c.column("ChangeControl");
    const Table& a = s.addresses;
    const size_t street = a.column("Street"), city = a.column("City"), state = a.column("State"),
                 postcode = a.column("Postcode"), country = a.column("Country"), phone1 = a.column("Phone1"),
                 phone2 = a.column("Phone2"), phone3 = a.column("Phone3"), fax = a.column("Fax"),
                 email = a.column("Email"), www = a.column("WWW"), salutation = a.column("Salutation");
    const auto index = addressIndex(a);

    // At least 1, so the modulo below never divides by zero when there are fewer than ten cards;
    // 30000 cards give a tenth of 3000.
    const size_t tenth = std::max<size_t>(1, c.rows.size() / 10);
    std::vector<Clock::time_point> marks{Clock::now()};
    ws.exec("BEGIN");
    for (const auto& row : c.rows) {
        // The row's position comes from its address in the vector. A mark is taken at each
        // multiple of tenth until there are ten marks, the start included, so 30000 cards are
        // marked at 3000, 6000 ... 27000.
        if (const size_t done = static_cast<size_t>(&row - c.rows.data()); done > 0 && done % tenth == 0 && marks.size() < 10)
            marks.push_back(Clock::now());
        const auto found = index.find(row[id]);
        // Null when the card has no location-1 address; every address-derived value below then
        // falls back to empty or a placeholder.
        const std::vector<std::string>* ad = found == index.end() ? nullptr : found->second;
        // Any value but "N", empty included, counts as individual. The tag (1 or 2) is then used
        // for the options, the address and the first phone.
        const bool isIndividual = row[individual] != "N";
        const int tag = isIndividual ? 1 : 2;
        std::string accountName;
        for (const size_t f : {custom1, custom2, custom3})
            if (!row[f].empty()) accountName += row[f] + ", ";
        // Non-empty custom fields are joined by ", " and the last separator is cut: "A", "", "C"
        // give "A, C", and all empty gives Null.
        if (!accountName.empty()) accountName.resize(accountName.size() - 2);
        const std::string& t = row[type];
        const std::string_view kind = transfer::traitsOf(transfer::kindOfCardType(t)).clientType;
        // C gives 7, S gives 11, E gives 8, and every other card type gives 10.
        const int category = t == "C" ? 7 : t == "S" ? 11 : t == "E" ? 8 : 10;
        // For example type "C", identification "ABC1" and address WWW "x.com" give "C,ABC1,x.com";
        // without an address only "C,ABC1".
        const std::string identification = t + "," + row[ident] + (ad ? "," + (*ad)[www] : std::string());
        const std::string bsb = row[change] + "," + row[letters];
        // Empty names take placeholders, so LastName and FirstName are never Null.
        const std::string lastName = row[last].empty() ? "(none)" : replaceQuotes(row[last]);
        const std::string firstName = row[first].empty() ? "n/a" : replaceQuotes(row[first]);
        const std::string emailText = ad ? (*ad)[email] : std::string();
        const std::string salutationText = ad ? (*ad)[salutation] : std::string();
        // The bindings follow the column list: MiddleName takes the address's email and Salutation
        // the address's salutation. The insert's row key ties every further row of this card to
        // the contact.
        const sqlite3_int64 contactId = contact.text(1, firstName)
                                            .text(2, emailText)
                                            .text(3, lastName)
                                            .text(4, salutationText)
                                            .number(5, category)
                                            .text(6, row[inactive] == "Y" ? "YES" : "NO")
                                            .text(7, isIndividual ? "YES" : "NO")
                                            .text(8, identification)
                                            .text(9, accountName)
                                            .text(10, bsb)
                                            .text(11, kind)
                                            .text(12, row[notes])
                                            .insert();
        options.number(1, tag).number(2, tag).number(3, tag).number(4, contactId).insert();
        const std::string region = ad ? stateAndCountry((*ad)[state], (*ad)[country]) : std::string();
        // Street is "N/A" when there is no address or its street is empty; the other empty fields
        // go in as Null through text().
        address.text(1, ad && !(*ad)[street].empty() ? (*ad)[street] : std::string("N/A"))
            .text(2, ad ? (*ad)[city] : std::string())
            .text(3, region)
            .text(4, ad ? (*ad)[postcode] : std::string())
            .number(5, contactId)
            .number(6, tag)
            .insert();
        // The first phone row is always inserted, with "(none)" when there is nothing to hold, so
        // each card has at least one phone row.
        phone.text(1, ad && !(*ad)[phone1].empty() ? (*ad)[phone1] : std::string("(none)"))
            .number(2, contactId)
            .number(3, tag)
            .insert();
        if (ad) {
            // Extra phone rows exist only for the non-empty ones among these three, each with its
            // own tag, so a card has one to four phones.
            const std::pair<size_t, int> extra[] = {{phone2, 4}, {phone3, 5}, {fax, 3}};
            for (const auto& [column, phoneTag] : extra)
                if (!(*ad)[column].empty()) phone.text(1, (*ad)[column]).number(2, contactId).number(3, phoneTag).insert();
        }
        // Role rows are written only for types C, S and E; any other type gets no role row.
        if (t == "C") tenant.number(1, contactId).insert();
        else if (t == "S") owner.number(1, contactId).insert();
        else if (t == "E") trades.number(1, contactId).insert();
    }
    ws.exec("COMMIT");
    // Taken after COMMIT, so the last tenth's figure also carries the cost of the commit.
    marks.push_back(Clock::now());
    std::printf("  insert, ms per card by tenth of the cards:");
    for (size_t i = 1; i < marks.size(); ++i) {
        // Every interval covers one tenth of the rows except the last, which takes the rest. With
        // 25 cards, tenth is 2, marks stop after the 18th card, and the last interval covers 25 -
        // 2 × 9 = 7 rows.
        const size_t rows = i < marks.size() - 1 ? tenth : c.rows.size() - tenth * (marks.size() - 2);
        std::printf(" %.3f", 1000 * seconds(marks[i] - marks[i - 1]) / static_cast<double>(std::max<size_t>(rows, 1)));
    }
    std::printf("\n");
}

// Part 3: one vCard per active card, each renamed into place; one sync of the folder.
int writeCards(const Source& s, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The folder is opened once; every create and rename is relative to it, and the final fsync
    // goes to it.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) throw std::runtime_error("opening " + folder.string() + ": " + std::strerror(errno));
    const Table& c = s.cards;
    const size_t id = c.column("CardRecordID"), last = c.column("LastName"), first = c.column("FirstName"),
                 inactive = c.column("IsInactive"), notes = c.column("Notes"), ident = c.column("CardIdentification"),
                 custom1 = c.column("CustomField1");
    const Table& a = s.addresses;
    const size_t street = a.column("Street"), city = a.column("City"), state = a.column("State"),
                 postcode = a.column("Postcode"), phone1 = a.column("Phone1"), phone2 = a.column("Phone2"),
                 email = a.column("Email"), www = a.column("WWW");
    const auto index = addressIndex(a);
    int written = 0;
    std::string text;
    for (const auto& row : c.rows) {
        // Inactive cards get no file, so the count returned is the number of active cards.
        if (row[inactive] == "Y") continue;
        const auto found = index.find(row[id]);
        const std::vector<std::string>* ad = found == index.end() ? nullptr : found->second;
        char uid[40];
        // Names come from a counter, so they are unique within a run: the 43rd file (written = 42)
        // ends in 000000000042.
        std::snprintf(uid, sizeof uid, "00000000-0000-7000-8000-%012d", written);
        text.clear();
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Tessaline//Contact Store//EN\r\n";
        appendProperty(text, "UID", uid);
        // The value is at least " ", so FN is written even when both names are empty; the raw
        // names are used here, not the staged placeholders.
        appendProperty(text, "FN", row[first] + " " + row[last]);
        text += "N:";
        appendEscaped(text, row[last]);
        text.push_back(';');
        appendEscaped(text, row[first]);
        // N is always written, even when empty, with the last and first name in its first two
        // parts.
        text += ";;;\r\n";
        if (ad) {
            appendProperty(text, "TEL;TYPE=WORK,VOICE", (*ad)[phone1]);
            appendProperty(text, "TEL;TYPE=CELL,VOICE", (*ad)[phone2]);
            // Two empty leading parts, then street, city, state and postcode, each followed by
            // ';', so the line ends in ";" and has no country.
            text += "ADR;TYPE=WORK:;;";
            for (const size_t part : {street, city, state, postcode}) {
                appendEscaped(text, (*ad)[part]);
                text.push_back(';');
            }
            text += "\r\n";
            appendProperty(text, "EMAIL;TYPE=INTERNET", (*ad)[email]);
            appendProperty(text, "URL", (*ad)[www]);
        }
        appendProperty(text, "CATEGORIES", row[custom1]);
        // The prefix is never empty, so every card has a NOTE, with its line breaks escaped as \n.
        appendProperty(text, "NOTE", "\n-!MYOB NOTES!-\n" + row[notes]);
        appendProperty(text, "X-TESSALINE-USER1", row[ident]);
        appendProperty(text, "X-TESSALINE-USER3", row[id]);
        text += "END:VCARD\r\n";

        const std::string name = std::string(uid) + ".vcf";
        const std::string temp = "." + name + ".tmp";
        // The temporary is hidden by its leading dot. O_EXCL makes creation fail, and throw, when
        // a file of that name already exists; O_NOFOLLOW refuses a symbolic link there.
        const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("creating " + temp + ": " + std::strerror(errno));
        // A short single write counts as failure, and so does a failed close.
        const bool complete = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (::close(fd) != 0 || !complete) throw std::runtime_error("writing " + temp + ": " + std::strerror(errno));
        // The rename replaces any existing file of the final name, so a reader sees either the old
        // file or the whole new one.
        if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)
            throw std::runtime_error("renaming " + temp + ": " + std::strerror(errno));
        ++written;
    }
    // A single directory sync after every rename, rather than one per file.
    if (::fsync(dir) != 0) throw std::runtime_error("syncing " + folder.string() + ": " + std::strerror(errno));
    ::close(dir);
    return written;
}

bool floorOnce(int cards) {
    // The company file and workspace are made before the peak reset and the first clock reading,
    // so neither counts toward the floor.
    transfertest::TransferWorld::prepareOdbc();
    transfertest::TransferWorld world;
    world.makeCompanyFile(cards);
    world.connect();  // the program's own workspace: same tables, indexes and checks
    const std::string workspace = globals::WorkspacePath;
    // From here on, the floor's own connection is the only one using the workspace file.
    globals::ReleaseObjects();  // the program lets go of the file; the floor has it alone

    // When the reset is refused, the printed peak is labelled as the whole process's.
    const bool peakReset = benchprocess::resetPeakResident();
    const auto t0 = Clock::now();
    // All three parts share this one in-memory Source, so parts 2 and 3 pay no reading cost.
    const Source source = readSource(world.companyFile);
    const auto read = Clock::now();
    stageRows(source, workspace);
    const auto staged = Clock::now();
    const int files = writeCards(source, world.contactsDir);
    const auto written = Clock::now();

    line("read cards and addresses", read - t0, cards);
    line("insert workspace rows", staged - read, cards);
    line("write vCard files", written - staged, cards);
    std::printf("  (%zu cards, %zu address rows, %d files)\n", source.cards.rows.size(), source.addresses.rows.size(),
                files);
    line("floor", written - t0, cards);
    benchprocess::printPeak(peakReset ? "of the floor" : "of the process", benchprocess::peakResidentKiB(), cards);
    // Always true; a failure comes as an exception instead, which runInChild prints and turns into
    // exit status 1.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for text that is not a number, so such an argument, like zero or a negative
        // one, ends with the usage and status 2 before any run.
        const int n = std::atoi(argv[i]);
        if (n <= 0) {
            std::fprintf(stderr, "usage: floor_bench [N ...]\n");
            return 2;
        }
        sizes.push_back(n);
    }
    if (sizes.empty()) sizes = {1000, 5000, 30000};
    bool ok = true;
    for (const int cards : sizes) {
        std::printf("N = %d\n", cards);
        // Each size runs in a child of its own, so one run's heap and handles never reach the
        // next.
        const auto outcome = benchprocess::runInChild([&] { return floorOnce(cards); });
        // The child's lifetime peak, including company-file generation and workspace creation,
        // unlike the floor's own peak printed inside.
        benchprocess::printPeak("of the whole run (generation and workspace included)", outcome.peakKiB, cards);
        if (!outcome.ok) std::printf("  FLOOR RUN FAILED\n");
        std::printf("\n");
        std::fflush(stdout);
        // A failed size does not stop the rest; it only makes the final status 1.
        ok = ok && outcome.ok;
    }
    return ok ? 0 : 1;
}
