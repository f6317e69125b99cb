#pragma once
// The folders this system makes for the user's private data (its data folder, the key of its
// temporaries, the contacts folder): closed to everyone else from the moment they exist.

#include <filesystem>
#include <string_view>

namespace files {

// Makes `folder` and the parents it lacks, each 0700 (less what the umask withholds); folders that exist stay as they
// are, whatever their mode, and so does any other entry on the way, for the use of the folder to report. Throws
// IoError: `what`, the folder that could not be made, and why.
void makePrivateFolders(const std::filesystem::path& folder, std::string_view what);

}  // namespace files
