/*
 * Loads and saves the company details row. Both statements are built from kNames, and its order
 * must match the Column enum that indexes values_. The constructor runs Read, which fills values_
 * from the last row the query returns. UpdateCompanyDetails inserts the non-empty values as a new
 * row, then deletes every row except the one with the highest ID.
 */
#include "company_info.hpp"

#include "sql_text.hpp"
#include "vb/error.hpp"

namespace tessadeck::workspace {

namespace {
constexpr const char* kNames[] = {"CompanyName",  "Address",      "City",       "State",           "Zip",
                                  "Phone",        "ABN",          "ACN",        "Logo",            "LastBatchRun",
                                  "LastArchived", "LastOpened",   "DatabaseVersion", "NumberofUsers", "Preferences"};
// Ties the length of kNames to kColumns, so the name list and the enum cannot differ in count.
static_assert(std::size(kNames) == CompanyInfoImpl::kColumns);
}  // namespace

CompanyInfoImpl::CompanyInfoImpl() : connection_(openWorkspaceConnection()) { Read(); }

void CompanyInfoImpl::Read() {
    vb::trapped(" (clsCompanyInfo.Read)", [&] {
        std::string sql = "SELECT ";
        for (const char* name : kNames) sql += std::string(name) + ", ";
        // Removes the trailing ", " left by the loop.
        sql.resize(sql.size() - 2);
        sql += " FROM CompanyInfo ";
        com::ComPtr<dao::Recordset> rows;
        if (connection_->query(sql, rows) >= 1) {
            // When the query returns several rows, the values of the last row are kept.
            rows->MoveLast();
            for (int i = 0; i < kColumns; ++i) values_[i] = rows->get_Collect(vb::Variant(std::string(kNames[i]))).text();
        }
        if (rows) rows->Close();
    });
}

bool CompanyInfoImpl::UpdateCompanyDetails() {
    return vb::trapped(" (UpdateCompanyDetails)", [&] {
        std::string names = "INSERT INTO CompanyInfo (";
        std::string values = "VALUES(";
        for (int i = 0; i < kColumns; ++i) {
            // Empty values are not named in the insert at all.
            if (values_[i].empty()) continue;
            names += std::string(kNames[i]) + ", ";
            values += frame::quoted(vb::Variant(values_[i])) + ", ";
        }
        // With no property set both cuts bite into the openings and the database refuses it.
        names.resize(names.size() - 2);
        values.resize(values.size() - 2);
        if (!connection_->execute(names + ")" + values + ")")) return false;
        com::ComPtr<dao::Recordset> rows;
        if (connection_->query("SELECT MAX(ID) FROM CompanyInfo", rows) < 1) return false;
        // The highest ID is the row that survives the delete that follows.
        const std::string newest = frame::bareNumber(rows->get_Collect(vb::Variant(int32_t{0})));
        rows->Close();
        return connection_->execute("DELETE FROM CompanyInfo Where ID <> " + newest);
    });
}

}  // namespace tessadeck::workspace
