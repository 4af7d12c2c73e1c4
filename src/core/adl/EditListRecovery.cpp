#include "adl/EditListRecovery.h"

namespace sonnelo::editlist {

std::string pathToRead(const FileSystem&, const std::string& adlPath)
{
    return adlPath;
}

}  // namespace sonnelo::editlist
