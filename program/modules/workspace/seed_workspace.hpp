#pragma once
// The default rows of a new contacts workspace, written through the record library in this order:
// five address tags, five phone tags (each locked), the default manager and the company-information
// row with the default preferences. The tags receive ids 1 to 5 in the order below, which the
// transfer engine and the card classes rely on by position. None of these traps errors: a failure
// stops the seeding at that step, leaves the rows written so far and reaches the caller
// (CreateWorkSpace, which logs it).

#include <array>

namespace workspace {

inline constexpr std::array<const char*, 5> kAddressTags = {
    "Home Street Address", "Work Street Address", "Post Box Address", "Head Office Address", "Other Address"};
inline constexpr std::array<const char*, 5> kPhoneTags = {"Home", "Work", "Fax", "Mobile", "Other"};
// The flag every seeded tag carries in its Locked column.
inline constexpr const char* kTagLocked = "YES";

// The company preferences of a new workspace, as tag-list text: RPTMONTH = 7, RPTYEAR = 1,
// MYOBDSN = SBA, MYOBUSR and MYOBPWD empty; no "CLIENTTAGS" item.
inline constexpr const char* kSeededPreferences = "<RPTMONTH><7><RPTYEAR><1><MYOBDSN><SBA><MYOBUSR><><MYOBPWD><>";

// Points the library's shared state at globals::WorkspacePath, then writes the seed rows. The
// default manager gets globals::ManagerUserName, globals::ManagerPassword (a secret: the library
// stores only its salted hash; never logged) and the full-rights access level setting. Uses
// globals::AddressTagsColl, PhoneTagsColl, CurrentManager, ManagersColl and CompanyInfoRec, empty
// again on success. The results of the library's Add and UpdateCompanyDetails are not looked at.
void SeedWorkspace();

// Lets go of the objects the seeding holds while it runs (each becomes nothing).
void ReleaseSeedingObjects() noexcept;

}  // namespace workspace
