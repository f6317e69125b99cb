#include "odbcdrivers/user_data_sources.hpp"

#include <odbcinst.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace odbcdrivers {

std::string userDataSourcesFile()
{
    if (const char* named = std::getenv("ODBCINI"); named && *named)
        return named;
    const passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir || !*user->pw_dir)
        return {};
    return std::string(user->pw_dir) + "/.odbc.ini";
}

void makeUserDataSourcesPrivateWhenMissing()
{
    UWORD mode = ODBC_BOTH_DSN;
    if (!SQLGetConfigMode(&mode) || mode == ODBC_SYSTEM_DSN)
        return;
    const std::string file = userDataSourcesFile();
    if (file.empty())
        return;
    // O_EXCL: a file that is there, or a link at the name, is not opened at all.
    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0)
        ::close(made);
}

} // namespace odbcdrivers
