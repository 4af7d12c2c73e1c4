/*
 * Stores the shown name and full path; the other fields keep their defaults.
 */
#include "folders/CDirectoryItem.h"

#include <utility>

namespace sonnelo {

CDirectoryItem::CDirectoryItem(std::string strDirectory, std::string strPath)
    : m_strDirectory(std::move(strDirectory))
    , m_strPath(std::move(strPath))
{ }

}  // namespace sonnelo
