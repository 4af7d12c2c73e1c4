/*
 * Ejects a volume through UDisks2 on D-Bus, as a chain of asynchronous calls: list all objects,
 * find the filesystem mounted on the volume's folder, unmount it, then power off its drive if it
 * can be. Each step passes the volume, the target and the callback on as copies held by the next
 * reply's handler, so one eject does not disturb another. Every path that runs to its end calls
 * done once, and a failure text adds a command for unmounting by hand. The watchers are children
 * of the ejector, so if it is destroyed midway, done is not called.
 */
#include "gui/shell/UDisksEjector.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QMap>
#include <QVariantMap>

#include <optional>

namespace {

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

// These names serve as keys into the listing as well as interfaces to call.
constexpr const char* kBlock = "org.freedesktop.UDisks2.Block";
constexpr const char* kFilesystem = "org.freedesktop.UDisks2.Filesystem";
constexpr const char* kDrive = "org.freedesktop.UDisks2.Drive";
// Unmounting flushes the disk's caches, which may take a while on a slow stick.
constexpr int kUnmountTimeoutMs = 120000;
// The listing answers from UDisks2's memory: the bus's own timeout.
constexpr int kListTimeoutMs = -1;

void registerTypes()
{
    // The static initialiser registers the types once, however many ejectors are created.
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
    // Without this, a mount point would never equal the volume's folder, as std::string counts a
    // trailing NUL as a character.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return bytes.toStdString();
}

// A compound value may arrive still packed as a QDBusArgument, a simple one already unpacked; both
// are handled. A property that is absent gives an empty value of T, which the callers test for.
template <typename T> T propertyValue(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

// The text has no full stop; the callers add it.
std::string byHand(const std::string& device, const std::string& folder)
{
    return device.empty() ? "Unmount it in a terminal with: umount \"" + folder + "\""
                          : "Unmount it in a terminal with: udisksctl unmount -b " + device;
}

QDBusMessage methodCall(const QString& path, const char* interface, const QString& method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(sonnelo::UDisksEjector::kService), path,
                                          QString::fromLatin1(interface), method);
}

}  // namespace

namespace sonnelo {

UDisksEjector::UDisksEjector(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    registerTypes();
}

void UDisksEjector::callThen(const QDBusMessage& message, int timeoutMs, Reply then)
{
    // A call that has already failed (no bus) still reports through the watcher, from
    // the event loop: the caller never hears of the outcome inside its own call.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, then = std::move(then)] {
        // Deleted later, not at once, because the watcher is the sender of the signal being
        // handled.
        watcher->deleteLater();
        then(watcher->reply());
    });
}

// Returns before the disk service has answered, so the volume and the callback are copied into the
// handler.
void UDisksEjector::eject(const Volume& volume, Done done)
{
    callThen(methodCall(QString::fromLatin1(kManagerPath), "org.freedesktop.DBus.ObjectManager",
                        QStringLiteral("GetManagedObjects")),
             kListTimeoutMs, [this, volume, done = std::move(done)](const QDBusMessage& reply) {
                 listed(volume, reply, done);
             });
}

void UDisksEjector::listed(const Volume& volume, const QDBusMessage& reply, const Done& done)
{
    // An error, a timeout and a reply without arguments all end here; the code below takes the
    // first argument without checking.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        done(Result::failure("The disk service UDisks2 is not available (" +
                             reply.errorMessage().toStdString() + "). " + byHand("", volume.folder) + "."));
        return;
    }
    const ManagedObjects objects =
        qdbus_cast<ManagedObjects>(reply.arguments().front().value<QDBusArgument>());

    std::optional<Target> target;
    // The search stops at the first filesystem that matches.
    for (auto it = objects.cbegin(); it != objects.cend() && !target; ++it) {
        // The listing also holds objects that are not filesystems, such as drives; they lack this
        // interface and are passed over.
        const auto fsIt = it.value().constFind(QString::fromLatin1(kFilesystem));
        if (fsIt == it.value().cend())
            continue;
        // A filesystem can be mounted in several places, so one match among its mount points is
        // enough.
        const auto mountPoints = propertyValue<QByteArrayList>(fsIt->value(QStringLiteral("MountPoints")));
        bool here = false;
        for (const QByteArray& point : mountPoints)
            here = here || pathFromBytes(point) == volume.folder;
        if (!here)
            continue;
        // Only the object's path is known yet. The device serves just for the failure text, and
        // the drive stays empty unless it can be powered off.
        target = Target{it.key().path(), QString(), std::string()};
        const QVariantMap block = it.value().value(QString::fromLatin1(kBlock));
        target->device =
            pathFromBytes(propertyValue<QByteArray>(block.value(QStringLiteral("PreferredDevice"))));
        if (target->device.empty())
            target->device = pathFromBytes(propertyValue<QByteArray>(block.value(QStringLiteral("Device"))));
        const QString drive = propertyValue<QDBusObjectPath>(block.value(QStringLiteral("Drive"))).path();
        const auto driveIt = objects.constFind(QDBusObjectPath(drive));
        // D-Bus has no empty object path, so "/" stands for no drive. The drive must also be in
        // the same listing and report CanPowerOff; otherwise the eject ends with the unmounting.
        if (!drive.isEmpty() && drive != QLatin1String("/") && driveIt != objects.cend() &&
            driveIt.value().value(QString::fromLatin1(kDrive)).value(QStringLiteral("CanPowerOff")).toBool())
            target->driveObject = drive;
    }
    if (!target) {
        done(Result::failure("UDisks2 knows no disk mounted on " + volume.folder + ". " +
                             byHand("", volume.folder) + "."));
        return;
    }

    QDBusMessage unmount = methodCall(target->fsObject, kFilesystem, QStringLiteral("Unmount"));
    // The method expects a map of options; an empty one asks for the defaults.
    unmount << QVariantMap();
    // The target is copied out of the local optional, which is gone by the time the answer comes.
    callThen(unmount, kUnmountTimeoutMs, [this, volume, target = *target, done](const QDBusMessage& answer) {
        unmounted(volume, target, answer, done);
    });
}

void UDisksEjector::unmounted(const Volume& volume, const Target& target, const QDBusMessage& reply,
                              const Done& done)
{
    // A refused unmount, for instance of a busy disk, stops the chain here, so a disk still
    // mounted is not powered off.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        done(Result::failure(reply.errorMessage().toStdString() + ". " +
                             byHand(target.device, volume.folder) + "."));
        return;
    }
    if (target.driveObject.isEmpty()) {
        done(Result::success());
        return;
    }
    // Unmounted is safe to unplug; powering off only spins the disk down, so a drive
    // that refuses it changes nothing for the user.
    QDBusMessage powerOff = methodCall(target.driveObject, kDrive, QStringLiteral("PowerOff"));
    powerOff << QVariantMap();
    // The answer's content is ignored but still waited for: success is reported once the power-off
    // has answered, failed or run into the limit of 120000 ms, two minutes.
    callThen(powerOff, kUnmountTimeoutMs, [done](const QDBusMessage&) { done(Result::success()); });
}

}  // namespace sonnelo
