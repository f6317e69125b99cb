#pragma once
// The settings of the program that are not the user's choices: values under HKEY_LOCAL_MACHINE
// "Software\Varnholt Systems\Tessaline", each with a default. Nothing secret is built in: the
// default manager's password is drawn once from the system's random source and stored
// (tessaline/generated_setting.hpp), like the workspace password.
//
//   value "ManagerUserName"     the default manager's user name    default "admin"
//   value "ManagerPassword"     the default manager's password     generated once, 13 letters and digits
//   value "ManagerAccessLevel"  the full-rights access level text  default "Full Access"
//   value "DownloadAddress"     where updates are offered          default kDefaultDownloadAddress
//
// The support address is a setting of the same kind, read beside the error report that shows it
// (log/support_address.hpp, value "SupportAddress"). A text setting that is missing, empty, blank
// or unreadable gives its default; its value is used with surrounding blanks removed. None of
// these functions raises.

#include <string>

namespace settings {

inline constexpr const char* kManagerUserNameValue = "ManagerUserName";
inline constexpr const char* kManagerPasswordValue = "ManagerPassword";
inline constexpr const char* kManagerAccessLevelValue = "ManagerAccessLevel";
inline constexpr const char* kDownloadAddressValue = "DownloadAddress";

inline constexpr const char* kDefaultManagerUserName = "admin";
inline constexpr const char* kDefaultManagerAccessLevel = "Full Access";
inline constexpr const char* kDefaultDownloadAddress = "https://www.varnholt.example/tessaline/download";

std::string DefaultManagerUserName();
// The stored password, generated and stored first when there is none; when the registry cannot be
// used, a fresh random one not stored (the manager row is data only; nothing authenticates against
// it); when even the random source fails, "". A secret: callers never log or show it.
std::string DefaultManagerPassword();
std::string FullRightsAccessLevel();
std::string DownloadAddress();

}  // namespace settings
