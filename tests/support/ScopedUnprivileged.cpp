#include "support/ScopedUnprivileged.h"

#include <unistd.h>

namespace sonnelo::test {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
}  // namespace

ScopedUnprivileged::ScopedUnprivileged()
{
    if (::geteuid() != 0)
        return;
    m_savedUid = ::geteuid();
    m_savedGid = ::getegid();
    // Group first: once the user id is dropped the group can no longer be changed.
    if (::setegid(kNogroup) != 0 || ::seteuid(kNobody) != 0) {
        (void)::setegid(m_savedGid);
        m_ok = false;
        return;
    }
    m_switched = true;
}

ScopedUnprivileged::~ScopedUnprivileged()
{
    if (!m_switched)
        return;
    // The real and saved user ids are still root's, so both calls succeed.
    (void)::seteuid(m_savedUid);
    (void)::setegid(m_savedGid);
}

}  // namespace sonnelo::test
