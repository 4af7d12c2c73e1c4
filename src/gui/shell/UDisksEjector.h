#pragma once

#include "platform/VolumeEjector.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QDBusMessage;

namespace sonnelo {

// VolumeEjector through UDisks2 on D-Bus: finds the block device whose file system is
// mounted on the volume's folder (ObjectManager.GetManagedObjects), unmounts it
// (Filesystem.Unmount) and powers off its drive when the drive can (Drive.PowerOff).
// Every call is asynchronous: the replies come back through the event loop of the
// thread this object lives on, where the outcome is handed over.
class UDisksEjector : public QObject, public VolumeEjector {
    Q_OBJECT
public:
    // The bus UDisks2 is on: the system bus, or a test's private bus.
    explicit UDisksEjector(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    void eject(const Volume& volume, Done done) override;

    static constexpr const char* kService = "org.freedesktop.UDisks2";
    static constexpr const char* kManagerPath = "/org/freedesktop/UDisks2";

private:
    // Where the unmount goes, as UDisks2 lists it.
    struct Target {
        QString fsObject;
        QString driveObject;  // empty: no drive that can power off
        std::string device;
    };
    using Reply = std::function<void(const QDBusMessage& reply)>;

    void listed(const Volume& volume, const QDBusMessage& reply, const Done& done);
    void unmounted(const Volume& volume, const Target& target, const QDBusMessage& reply, const Done& done);
    // Sends message; then runs on this object's thread with the reply or the error.
    void callThen(const QDBusMessage& message, int timeoutMs, Reply then);

    QDBusConnection m_bus;
};

}  // namespace sonnelo
