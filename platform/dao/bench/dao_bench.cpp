// dao_bench: a staging run's worth of workspace traffic, shaped as the contact transfer sends
// it. The run keeps one database open (the program's workspace objects); every card then opens
// thirteen connections of its own, one per table collection and record Update, each with the
// workspace password, and sends through them the statements a staged card sends: the tag
// reads, the contact, options, address, phone and role inserts each followed by its key
// read-back, and the reads that load the card again after Add. Every statement has its own
// literal values, as the library writes them.
//
//   dao_bench [cards=30000] [folder=/tmp] [batch ...]
//
// Runs once per batch given: "none" sends every statement on its own, as the program did
// before it held its staging loop in a statement batch; a number runs the staging loop inside
// a dao::StatementBatch committing every that many statements (0: once, at the end). Default:
// "none" and the batch's default interval. Prints, per run, the time per card and per
// statement (wall clock, then processor time, which other work on the machine disturbs less)
// and the largest size the write-ahead log reached.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dao/dao.hpp"
#include "vb/error.hpp"

namespace {

constexpr const char* kPassword = "bench-secret!";
constexpr const char* kConnect = "MS Access;pwd=bench-secret!";

struct Column {
    const char* name;
    int16_t type;
};

void table(dao::Database& db, const std::string& name, const std::string& key, std::initializer_list<Column> columns,
           std::initializer_list<const char*> indexed) {
    auto t = db.CreateTableDef(name);
    auto k = t->CreateField(key, dao::dbLong);
    k->setAttributes(17);
    t->appendField(k);
    for (const Column& c : columns) {
        auto f = t->CreateField(c.name, c.type);
        if (c.type == dao::dbLong) f->setDefaultValue("0");
        t->appendField(f);
    }
    db.appendTableDef(t);
    auto pk = t->CreateIndex("PrimaryKey");
    pk->setPrimary(true);
    pk->setUnique(true);
    pk->setRequired(true);
    pk->appendField(key);
    t->appendIndex(pk);
    for (const char* field : indexed) {
        auto i = t->CreateIndex(field);
        i->appendField(field);
        t->appendIndex(i);
    }
}

void buildWorkspace(const std::string& path) {
    using dao::dbLong, dao::dbMemo, dao::dbText;
    auto db = dao::engine().CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0");
    table(*db, "AddressTags", "AddressTagID", {{"AddressTagString", dbText}, {"Locked", dbText}}, {});
    table(*db, "PhoneTags", "PhoneTagID", {{"PhoneTagString", dbText}, {"Locked", dbText}}, {});
    table(*db, "Contacts", "ContactID",
          {{"FirstName", dbText}, {"MiddleName", dbText}, {"LastName", dbText}, {"Salutation", dbText},
           {"CategoryID1", dbLong}, {"CategoryID2", dbLong}, {"Inactive", dbText}, {"Individual", dbText},
           {"Identification", dbText}, {"AccountBSB", dbText}, {"ClientType", dbText}, {"ClientNotes", dbMemo}},
          {"Identification", "LastName"});
    table(*db, "ContactOpts", "OptsID",
          {{"AddressTagID", dbLong}, {"PhoneTagID", dbLong}, {"DispPhoneID1", dbLong}, {"ContactID", dbLong}},
          {"ContactID"});
    table(*db, "Addresses", "AddressID",
          {{"Street", dbText}, {"City", dbText}, {"Country", dbText}, {"Zip", dbText}, {"Mailing", dbText},
           {"ContactID", dbLong}, {"AddressTagID", dbLong}},
          {"AddressTagID", "ContactID"});
    table(*db, "Phones", "PhoneID", {{"PhoneNum", dbText}, {"ContactID", dbLong}, {"PhoneTagID", dbLong}},
          {"ContactID", "PhoneNum", "PhoneTagID"});
    table(*db, "Owners", "OwnerID", {{"ContactID", dbLong}}, {"ContactID"});
    for (const char* tag : {"Home Street Address", "Work Street Address", "Post Box Address", "Head Office Address",
                            "Other Address"}) {
        db->Execute(std::string("INSERT INTO AddressTags (AddressTagString, Locked) VALUES('") + tag + "', 'YES')");
    }
    for (const char* tag : {"Home", "Work", "Fax", "Mobile", "Other"}) {
        db->Execute(std::string("INSERT INTO PhoneTags (PhoneTagString, Locked) VALUES('") + tag + "', 'YES')");
    }
    db->NewPassword("", kPassword);
    db->Close();
}

// One connection as a table collection or record Update opens it.
std::shared_ptr<dao::Database> connect(const std::string& path) {
    return dao::engine().OpenDatabase(path, false, false, kConnect);
}

long query(dao::Database& db, const std::string& sql) {
    auto rs = db.OpenRecordset(sql);
    if (!rs->get_Eof()) rs->MoveLast();
    return 1;
}

std::string readBack(dao::Database& db, const std::string& sql) {
    return db.OpenRecordset(sql)->get_Collect(vb::Variant(int32_t{0})).toString();
}

// The statements of one staged card, through the connections the library opens for them.
long stageCard(const std::string& path, int i) {
    const std::string n = std::to_string(i);
    long statements = 0;
    auto run = [&](auto&& body) {
        auto db = connect(path);
        statements += body(*db);
        db->Close();
    };
    run([&](dao::Database& db) { return query(db, "SELECT AddressTagID, AddressTagString, Locked FROM AddressTags "); });
    run([&](dao::Database& db) { return query(db, "SELECT PhoneTagID, PhoneTagString, Locked FROM PhoneTags "); });
    std::string id;
    run([&](dao::Database& db) {
        db.Execute("INSERT INTO Contacts (  FirstName, LastName, CategoryID1, CategoryID2, Inactive, Individual, "
                   "Identification, AccountBSB, ClientType, ClientNotes) VALUES(  'Ann" + n + "', 'O''Neil " + n +
                   "', 11, 7, 'NO', 'YES', 'S,*None," + n + "', 'BE0B50DA72B4,D', 'Owner', 'Called " + n + " times.')");
        id = readBack(db, "SELECT MAX(ContactID) FROM Contacts");
        return 2L;
    });
    run([&](dao::Database& db) {
        db.Execute("INSERT INTO ContactOpts (AddressTagID, PhoneTagID, DispPhoneID1, ContactID) VALUES(1, 1, 1, " + id + ")");
        readBack(db, "SELECT ContactID FROM ContactOpts WHERE ContactID = " + id);
        return 2L;
    });
    run([&](dao::Database& db) {
        db.Execute("INSERT INTO Addresses (Street, City, Country, Zip, Mailing, ContactID, AddressTagID) VALUES('" + n +
                   " King Crescent', 'Honolulu', 'HI, USA', '96813', 'YES', " + id + ", 1)");
        readBack(db, "SELECT MAX(AddressID) FROM Addresses");
        return 2L;
    });
    run([&](dao::Database& db) {
        db.Execute("INSERT INTO Phones (PhoneNum, ContactID, PhoneTagID) VALUES('(07) 9943 " + n + "', " + id + ", 1)");
        readBack(db, "SELECT MAX(PhoneID) FROM Phones");
        db.Execute("INSERT INTO Phones (PhoneNum, ContactID, PhoneTagID) VALUES('0413 686 " + n + "', " + id + ", 4)");
        readBack(db, "SELECT MAX(PhoneID) FROM Phones");
        return 4L;
    });
    run([&](dao::Database& db) {
        return query(db, "SELECT ContactID, FirstName, MiddleName, LastName, Salutation, CategoryID1, CategoryID2, "
                         "Inactive, Individual, Identification, AccountBSB, ClientType, ClientNotes FROM Contacts "
                         "WHERE ContactID = " + id);
    });
    run([&](dao::Database& db) {
        return query(db, "SELECT AddressTagID, PhoneTagID, DispPhoneID1, ContactID FROM ContactOpts WHERE ContactID = " + id);
    });
    run([&](dao::Database& db) { return query(db, "SELECT AddressTagID, AddressTagString, Locked FROM AddressTags "); });
    run([&](dao::Database& db) {
        return query(db, "SELECT AddressID, Street, City, Country, Zip, Mailing, ContactID, AddressTagID FROM Addresses "
                         "WHERE ContactID = " + id);
    });
    run([&](dao::Database& db) { return query(db, "SELECT PhoneTagID, PhoneTagString, Locked FROM PhoneTags "); });
    run([&](dao::Database& db) {
        return query(db, "SELECT PhoneID, PhoneNum, ContactID, PhoneTagID FROM Phones WHERE ContactID = " + id);
    });
    run([&](dao::Database& db) {
        db.Execute("INSERT INTO Owners (ContactID) VALUES(" + id + ")");
        readBack(db, "SELECT MAX(OwnerID) FROM Owners");
        return 2L;
    });
    return statements;
}

uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// One staging run into a fresh workspace; false when the workspace refused something.
bool runOnce(const std::string& path, int cards, const std::string& batchArg) {
    const auto start = std::chrono::steady_clock::now();
    buildWorkspace(path);
    auto held = connect(path);  // the program's workspace objects keep the file open
    const auto built = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    long statements = 0;
    uintmax_t largestLog = 0;
    {
        std::optional<dao::StatementBatch> batch;
        if (batchArg != "none") batch.emplace(path, std::stoi(batchArg));
        for (int i = 1; i <= cards; ++i) {
            statements += stageCard(path, i);
            if (i % 500 == 0) largestLog = std::max(largestLog, sizeOf(path + "-wal"));
        }
        if (batch) batch->commit();
    }
    const auto done = std::chrono::steady_clock::now();
    const double cpuS = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    largestLog = std::max(largestLog, sizeOf(path + "-wal"));
    held->Close();
    const double buildMs = std::chrono::duration<double, std::milli>(built - start).count();
    const double runS = std::chrono::duration<double>(done - built).count();
    std::printf("batch %s: workspace built (7 tables, 10 tags, password set, reopened) in %.1f ms\n", batchArg.c_str(),
                buildMs);
    std::printf("  %d cards, %ld statements, %d connections: %.2f s, %.1f us per card, %.1f us per statement\n", cards,
                statements, cards * 13, runS, runS * 1e6 / cards, runS * 1e6 / static_cast<double>(statements));
    std::printf("  processor time: %.2f s, %.1f us per card\n", cpuS, cpuS * 1e6 / cards);
    std::printf("  largest write-ahead log: %.1f MiB; workspace file: %.1f MiB\n", largestLog / 1048576.0,
                sizeOf(path) / 1048576.0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int cards = argc > 1 ? std::stoi(argv[1]) : 30000;
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    std::vector<std::string> batches;
    for (int i = 3; i < argc; ++i) batches.emplace_back(argv[i]);
    if (batches.empty()) batches = {"none", std::to_string(dao::StatementBatch::kDefaultCommitEvery)};
    const std::string path = (folder / ("dao_bench_" + std::to_string(::getpid()) + ".wks")).string();
    auto removeAll = [&] {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
    };
    for (const std::string& batch : batches) {
        try {
            runOnce(path, cards, batch);
        } catch (const vb::Error& e) {
            std::fprintf(stderr, "dao_bench: %d %s\n", e.number(), e.description().c_str());
            removeAll();
            return 1;
        }
        removeAll();
    }
    return 0;
}
