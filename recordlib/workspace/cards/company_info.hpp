#pragma once
// clsCompanyInfo: the one row of CompanyInfo. Creation opens a workspace connection and loads
// the last row the table returns (every property empty without a row); the String properties
// are stored and returned unchecked; UpdateCompanyDetails inserts one new row of the non-empty
// properties and then deletes every other row, so the table keeps exactly one.

#include <array>
#include <memory>
#include <string>

#include "com/object.hpp"
#include "table_connection.hpp"
#include "tessadeck/workspace_managers.hpp"

namespace tessadeck::workspace {

class CompanyInfoImpl final : public com::Object<CompanyInfoImpl, _clsCompanyInfo> {
public:
    // The columns in the order the statements name them.
    enum Column : int {
        CompanyName, Address, City, State, Zip, Phone, ABN, ACN, Logo, LastBatchRun, LastArchived, LastOpened,
        DatabaseVersion, NumberofUsers, Preferences, kColumns
    };

    CompanyInfoImpl();

#define TESSADECK_COMPANYINFO_PROPERTY(name)                                 \
    void let_##name(const std::string& vData) override { values_[name] = vData; } \
    std::string get_##name() override { return values_[name]; }
    TESSADECK_COMPANYINFO_PROPERTY(Preferences)
    TESSADECK_COMPANYINFO_PROPERTY(NumberofUsers)
    TESSADECK_COMPANYINFO_PROPERTY(DatabaseVersion)
    TESSADECK_COMPANYINFO_PROPERTY(LastOpened)
    TESSADECK_COMPANYINFO_PROPERTY(LastArchived)
    TESSADECK_COMPANYINFO_PROPERTY(LastBatchRun)
    TESSADECK_COMPANYINFO_PROPERTY(Logo)
    TESSADECK_COMPANYINFO_PROPERTY(ACN)
    TESSADECK_COMPANYINFO_PROPERTY(ABN)
    TESSADECK_COMPANYINFO_PROPERTY(Phone)
    TESSADECK_COMPANYINFO_PROPERTY(Zip)
    TESSADECK_COMPANYINFO_PROPERTY(State)
    TESSADECK_COMPANYINFO_PROPERTY(City)
    TESSADECK_COMPANYINFO_PROPERTY(Address)
    TESSADECK_COMPANYINFO_PROPERTY(CompanyName)
#undef TESSADECK_COMPANYINFO_PROPERTY

    bool UpdateCompanyDetails() override;

private:
    void Read();

    std::shared_ptr<TableConnection> connection_;
    std::array<std::string, kColumns> values_;
};

}  // namespace tessadeck::workspace
