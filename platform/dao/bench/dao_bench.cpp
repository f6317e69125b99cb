// dao_bench: times a staging run's worth of single-statement INSERTs into the workspace
// database, as the contact transfer sends them (one Execute per statement, each with its
// own literal values), followed by the key read-back that follows every insert.
//
//   dao_bench [contacts=30000] [folder=/tmp]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dao/dao.hpp"
#include "vb/error.hpp"

namespace {

std::shared_ptr<dao::Database> buildWorkspace(const std::string& path) {
    auto db = dao::engine().CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0");
    auto table = [&](const std::string& name, const std::string& key,
                     std::initializer_list<std::pair<const char*, int16_t>> fields) {
        auto t = db->CreateTableDef(name);
        auto k = t->CreateField(key, dao::dbLong);
        k->setAttributes(17);
        t->appendField(k);
        for (const auto& [fname, type] : fields) {
            auto f = t->CreateField(fname, type);
            if (type == dao::dbLong) f->setDefaultValue("0");
            t->appendField(f);
        }
        db->appendTableDef(t);
        auto pk = t->CreateIndex("PrimaryKey");
        pk->setPrimary(true);
        pk->setUnique(true);
        pk->setRequired(true);
        pk->appendField(key);
        t->appendIndex(pk);
        return t;
    };
    auto contacts = table("Contacts", "ContactID",
                          {{"FirstName", dao::dbText}, {"LastName", dao::dbText}, {"CategoryID1", dao::dbLong},
                           {"Identification", dao::dbText}, {"ClientNotes", dao::dbMemo}});
    auto idx = contacts->CreateIndex("LastName");
    idx->appendField("LastName");
    contacts->appendIndex(idx);
    table("Addresses", "AddressID", {{"Street", dao::dbMemo}, {"City", dao::dbText}, {"ContactID", dao::dbLong}});
    table("Phones", "PhoneID", {{"PhoneNumber", dao::dbText}, {"ContactID", dao::dbLong}});
    db->NewPassword("", "bench-secret!");
    db->Close();
    return dao::engine().OpenDatabase(path, false, false, "MS Access;pwd=bench-secret!");
}

}  // namespace

int main(int argc, char** argv) {
    const int contacts = argc > 1 ? std::stoi(argv[1]) : 30000;
    const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    const std::string path = (folder / ("dao_bench_" + std::to_string(::getpid()) + ".wks")).string();
    try {
        auto start = std::chrono::steady_clock::now();
        auto db = buildWorkspace(path);
        auto built = std::chrono::steady_clock::now();
        long statements = 0;
        for (int i = 1; i <= contacts; ++i) {
            const std::string n = std::to_string(i);
            db->Execute("INSERT INTO Contacts (  FirstName, LastName, CategoryID1, Identification) VALUES(  'Ann" + n +
                        "', 'O''Neil" + n + "', 1, 'ID" + n + "')");
            auto rs = db->OpenRecordset("SELECT MAX(ContactID) FROM Contacts");
            const std::string id = rs->get_Collect(vb::Variant(int32_t{0})).toString();
            db->Execute("INSERT INTO Addresses (Street, City, ContactID) VALUES('" + n + " Long Street', 'Town', " + id + ")");
            db->Execute("INSERT INTO Phones (PhoneNumber, ContactID) VALUES('555-" + n + "', " + id + ")");
            db->Execute("INSERT INTO Phones (PhoneNumber, ContactID) VALUES('556-" + n + "', " + id + ")");
            db->Execute("UPDATE Contacts SET FirstName = 'Anna', CategoryID1 = 2  WHERE 1 = 1 AND ContactID =" + id + ";");
            statements += 6;
        }
        auto done = std::chrono::steady_clock::now();
        db->Close();
        const double buildMs = std::chrono::duration<double, std::milli>(built - start).count();
        const double runS = std::chrono::duration<double>(done - built).count();
        std::printf("workspace built (3 tables, password set, reopened): %.1f ms\n", buildMs);
        std::printf("%d contacts, %ld statements: %.2f s, %.1f us per statement\n", contacts, statements, runS,
                    runS * 1e6 / static_cast<double>(statements));
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "dao_bench: %d %s\n", e.number(), e.description().c_str());
        std::filesystem::remove(path);
        return 1;
    }
    std::filesystem::remove(path);
    return 0;
}
