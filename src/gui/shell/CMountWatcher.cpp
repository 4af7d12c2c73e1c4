#include "gui/shell/CMountWatcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace sonnelo {

CMountWatcher::CMountWatcher(const std::string& path, QObject* parent)
    : QObject(parent)
{
    if (path.empty())
        return;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Exception, this);
    // The kernel clears the condition on the next poll of the descriptor, so nothing
    // has to be read to re-arm it.
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { emit mountsChanged(); });
}

CMountWatcher::~CMountWatcher()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace sonnelo
