#pragma once

#include "platform/VolumeEjector.h"

#include <QDBusConnection>
#include <QString>

namespace sonnelo {

// VolumeEjector through UDisks2 on D-Bus: finds the block device whose file system is
// mounted on the volume's folder (ObjectManager.GetManagedObjects), unmounts it
// (Filesystem.Unmount) and powers off its drive when the drive can (Drive.PowerOff).
class UDisksEjector : public VolumeEjector {
public:
    // The bus UDisks2 is on: the system bus, or a test's private bus.
    explicit UDisksEjector(QDBusConnection bus = QDBusConnection::systemBus());

    Result eject(const Volume& volume) override;

    static constexpr const char* kService = "org.freedesktop.UDisks2";
    static constexpr const char* kManagerPath = "/org/freedesktop/UDisks2";

private:
    QDBusConnection m_bus;
};

}  // namespace sonnelo
