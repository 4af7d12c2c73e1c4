/*
 * Ejects a volume by fetching the disk service's whole object tree in one call and picking the
 * object whose file system is mounted on the volume's folder. That object is unmounted and then,
 * where its drive allows it, the drive is powered off. The drive is looked up in the same
 * snapshot, so no second query is needed. The calls block the calling thread, the last two for up
 * to two minutes each. A failure up to and including the unmount comes back as text ending in a
 * command the user can type.
 */
#include "gui/shell/UDisksEjector.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

namespace {

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

// Used both as keys into the listed objects and as the interface a call goes to.
constexpr const char* kBlock = "org.freedesktop.UDisks2.Block";
constexpr const char* kFilesystem = "org.freedesktop.UDisks2.Filesystem";
constexpr const char* kDrive = "org.freedesktop.UDisks2.Drive";
// Unmounting flushes the disk's caches, which may take a while on a slow stick.
constexpr int kUnmountTimeoutMs = 120000;

void registerTypes()
{
    // A local static is initialised once per process, so building further ejectors, even from
    // several threads, does not register again.
    static const bool registered = [] {
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        qDBusRegisterMetaType<QByteArrayList>();
        return true;
    }();
    (void)registered;
}

// UDisks2 gives paths as byte arrays that end in NUL.
std::string pathFromBytes(QByteArray bytes)
{
    // "/media/usb" arrives as 11 bytes, the last one NUL; std::string would compare that byte too
    // and the match with the volume's folder would fail.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes.toStdString();
}

template <typename T> T propertyValue(const QVariant& value)
{
    // Values that Qt has not unpacked itself are still a QDBusArgument and need the cast. A
    // missing property is an invalid variant, which falls through to an empty T.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

std::string byHand(const std::string& device, const std::string& folder)
{
    // The folder is quoted because its name may hold spaces. The callers add the closing full
    // stop.
    return device.empty() ? "Unmount it in a terminal with: umount \"" + folder + "\""
                          : "Unmount it in a terminal with: udisksctl unmount -b " + device;
}

}  // namespace

namespace sonnelo {

UDisksEjector::UDisksEjector(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    registerTypes();
}

Result UDisksEjector::eject(const Volume& volume)
{
    const QString service = QString::fromLatin1(kService);
    QDBusMessage list = QDBusMessage::createMethodCall(service, QString::fromLatin1(kManagerPath),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    const QDBusMessage listed = m_bus.call(list);
    // The check for empty arguments guards the front() call below.
    if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
        return Result::failure("The disk service UDisks2 is not available (" +
                               listed.errorMessage().toStdString() + "). " + byHand("", volume.folder) + ".");
    const ManagedObjects objects =
        qdbus_cast<ManagedObjects>(listed.arguments().front().value<QDBusArgument>());

    QString fsObject;
    QString driveObject;
    std::string device;
    // Objects without a file system, such as drives, are passed over.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto fsIt = it.value().constFind(QString::fromLatin1(kFilesystem));
        if (fsIt == it.value().cend())
            continue;
        const auto mountPoints = propertyValue<QByteArrayList>(fsIt->value(QStringLiteral("MountPoints")));
        bool here = false;
        // A file system can be mounted in several places; one exact match is enough.
        for (const QByteArray& point : mountPoints)
            here = here || pathFromBytes(point) == volume.folder;
        if (!here)
            continue;
        fsObject = it.key().path();
        const QVariantMap block = it.value().value(QString::fromLatin1(kBlock));
        device = pathFromBytes(propertyValue<QByteArray>(block.value(QStringLiteral("PreferredDevice"))));
        // The device name serves only the command in the error text, so an empty one is no
        // failure.
        if (device.empty())
            device = pathFromBytes(propertyValue<QByteArray>(block.value(QStringLiteral("Device"))));
        driveObject = propertyValue<QDBusObjectPath>(block.value(QStringLiteral("Drive"))).path();
        break;
    }
    if (fsObject.isEmpty())
        return Result::failure("UDisks2 knows no disk mounted on " + volume.folder + ". " +
                               byHand("", volume.folder) + ".");

    QDBusMessage unmount = QDBusMessage::createMethodCall(service, fsObject, QString::fromLatin1(kFilesystem),
                                                          QStringLiteral("Unmount"));
    unmount << QVariantMap();
    const QDBusMessage unmounted = m_bus.call(unmount, QDBus::Block, kUnmountTimeoutMs);
    if (unmounted.type() != QDBusMessage::ReplyMessage)
        return Result::failure(unmounted.errorMessage().toStdString() + ". " + byHand(device, volume.folder) +
                               ".");

    // Unmounted is safe to unplug; powering off only spins the disk down, so a drive
    // that refuses it changes nothing for the user.
    const auto driveIt = objects.constFind(QDBusObjectPath(driveObject));
    // The path "/" stands for no drive, and a missing CanPowerOff reads as false; either way the
    // power-off is skipped and the eject still succeeds.
    if (!driveObject.isEmpty() && driveObject != QLatin1String("/") && driveIt != objects.cend() &&
        driveIt.value().value(QString::fromLatin1(kDrive)).value(QStringLiteral("CanPowerOff")).toBool()) {
        QDBusMessage powerOff = QDBusMessage::createMethodCall(
            service, driveObject, QString::fromLatin1(kDrive), QStringLiteral("PowerOff"));
        powerOff << QVariantMap();
        m_bus.call(powerOff, QDBus::Block, kUnmountTimeoutMs);
    }
    return Result::success();
}

}  // namespace sonnelo
