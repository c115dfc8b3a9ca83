#include "Support/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace HomeFolder {

namespace {

std::string fromPasswordDatabase()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

} // namespace

std::string path()
{
    const char *home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    return fromPasswordDatabase();
}

void settle()
{
    const char *home = std::getenv("HOME");
    if (home && *home == '/')
        return;
    const std::string found = fromPasswordDatabase();
    if (!found.empty())
        ::setenv("HOME", found.c_str(), 1);
}

} // namespace HomeFolder
