#pragma once

#include <sys/types.h>

namespace sonnelo::test {

// Runs the rest of a scope as an ordinary user ("nobody") when the tests run as root,
// so that folder permissions apply as they do for the user of the application. Does
// nothing for an ordinary user. The files a test reads in that scope must be reachable
// by others (open up the test's temporary folder first).
class ScopedUnprivileged {
public:
    ScopedUnprivileged();
    ~ScopedUnprivileged();
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;

    // False when the switch was needed but failed; the test should skip then.
    bool active() const { return m_ok; }

private:
    bool m_ok = true;
    bool m_switched = false;
    uid_t m_savedUid = 0;
    gid_t m_savedGid = 0;
};

}  // namespace sonnelo::test
