#include "support/FakeWorkspace.h"

namespace sonnelo::test {

std::vector<Volume> FakeWorkspace::removableMedia() const
{
    ++m_mediaQueries;
    return m_media;
}

FreeSpace FakeWorkspace::freeBytes(const std::string& folder) const
{
    FreeSpace result;
    auto it = m_free.find(folder);
    if (it == m_free.end()) {
        result.error = "No such file or directory";
        return result;
    }
    result.ok = true;
    result.bytes = it->second;
    return result;
}

}  // namespace sonnelo::test
