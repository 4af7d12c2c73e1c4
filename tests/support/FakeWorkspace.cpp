/*
 * Answers from values held in memory and never looks at the disk; free bytes are found only under
 * exactly the path string they were set with.
 */
#include "support/FakeWorkspace.h"

namespace sonnelo::test {

std::vector<Volume> FakeWorkspace::removableMedia() const
{
    ++m_mediaQueries;
    return m_media;
}

ResultOf<std::uint64_t> FakeWorkspace::freeBytes(const std::string& folder) const
{
    auto it = m_free.find(folder);
    if (it == m_free.end())
        return ResultOf<std::uint64_t>::failure("No such file or directory");
    return ResultOf<std::uint64_t>::success(it->second);
}

ResultOf<std::uint64_t> FakeWorkspace::fragmentBytes(const std::string&) const
{
    return ResultOf<std::uint64_t>::success(m_fragment);
}

}  // namespace sonnelo::test
