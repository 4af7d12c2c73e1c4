/*
 * Cuts a path at its last slash, so "/a" gives "/" and "a", while "a/b/" gives "a/b" and an empty
 * name.
 */
#include "platform/Paths.h"

namespace sonnelo::fileio {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace sonnelo::fileio
