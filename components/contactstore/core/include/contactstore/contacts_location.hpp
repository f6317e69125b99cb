#pragma once
// Where the default contacts folder lives: $TESSALINE_CONTACTS when set and not empty, else
// $XDG_DATA_HOME/tessaline/contacts (XDG_DATA_HOME, when unset, empty or relative, being $HOME/.local/share).

#include <filesystem>

namespace contactstore {

inline constexpr const char* kDefaultFolderName = "Contacts";

// Raises err::FileAccess when neither TESSALINE_CONTACTS, XDG_DATA_HOME nor HOME is usable.
std::filesystem::path defaultContactsPath();

}  // namespace contactstore
