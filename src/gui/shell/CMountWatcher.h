#pragma once

#include <QObject>

#include <string>

class QSocketNotifier;

namespace sonnelo {

// Tells when the mounts change. The kernel marks a change of /proc/self/mountinfo as
// an exceptional condition on its descriptor, so an exception notifier on it wakes the
// event loop; nothing is read or polled by a timer.
class CMountWatcher : public QObject {
    Q_OBJECT
public:
    // path: the file that signals mount changes (empty: nothing is watched).
    explicit CMountWatcher(const std::string& path, QObject* parent = nullptr);
    ~CMountWatcher() override;

    // Whether the file could be opened and is being watched.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void mountsChanged();

private:
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace sonnelo
