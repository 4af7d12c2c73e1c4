/*
 * Runs UDisksEjector, and the menu command built on it, against a private D-Bus daemon on which
 * FakeUDisks plays the disk service. PrivateBus starts the daemon and learns its address; the
 * fixture then opens one connection for the ejector and, when a test calls offerService, a second
 * one for the fake. The fake answers on its own thread and logs the path and member of each call,
 * which the tests compare to see what was asked and in which order. Its public settings have no
 * lock, so tests change them only while no eject is running. Outcomes arrive through the event
 * loop, so each test has to pump events until they come.
 */
#include "gui/shell/UDisksEjector.h"
#include "gui/shell/CEjectCommand.h"
#include "gui/shell/MainWindow.h"
#include "support/FakeWorkspace.h"
#include "support/QtTestWait.h"
#include "support/RecordingAlerts.h"
#include "support/RecordingPanel.h"
#include "support/TempDir.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace sonnelo;

namespace {

using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;

const QString kBlockPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");
const QString kDrivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/Stick");

// A message bus of the test's own, started from a temporary configuration.
class PrivateBus {
public:
    // Leaves the address empty when the daemon is not found, does not start or prints nothing;
    // SetUp takes an empty address as the sign to skip the test.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        const std::string config = (m_dir.path() / "bus.conf").string();
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the daemon reads it. The daemon picks a socket name inside the
        // temporary directory, which is why its address has to be read back. The policy lets any
        // client own any name, as the fake must take the name of UDisks2.
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << m_dir.path().string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        // The address goes to standard output, descriptor 1, where QProcess can read it. With
        // --nofork the daemon stays this process's direct child, so the destructor can stop it.
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + QString::fromStdString(config),
                                QStringLiteral("--print-address=1"), QStringLiteral("--nofork"),
                                QStringLiteral("--nopidfile")});
        if (!m_daemon.waitForStarted(10000))
            return;
        // Waits up to ten seconds for each piece of output and gives up when the daemon falls
        // silent or exits. Trimming removes the line end, which is not part of the address.
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Asks the daemon to end and kills it only if it is still there after ten seconds. The
        // last wait collects a killed process and returns at once if it has already finished.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(10000))
                m_daemon.kill();
            m_daemon.waitForFinished(10000);
        }
    }
    const QString& address() const { return m_address; }

private:
    // Declared before the process, so the directory with the configuration and the socket is
    // removed after the daemon is gone.
    test::TempDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// The part of UDisks2 the ejector uses: one stick with one mounted partition. Runs on a
// thread of its own, so it answers while the ejector waits for its reply.
class FakeUDisks : public QDBusVirtualObject {
public:
    QString mountPoint = QStringLiteral("/media/studio/REC");
    bool canPowerOff = true;
    QString unmountError;      // empty: the unmount succeeds
    bool holdUnmount = false;  // the unmount's answer waits for releaseUnmount

    QString introspect(const QString&) const override { return QString(); }

    // Chooses the answer by member name alone and does not check the path. Anything other than the
    // two members named here, PowerOff for one, gets an empty reply that means success. Returning
    // true tells Qt the message was handled, so it sends no error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        {
            // The lock has its own block because the held answer below takes the same mutex again,
            // and a QMutex locked twice by one thread deadlocks.
            QMutexLocker lock(&m_mutex);
            m_calls << message.path() + QLatin1Char(' ') + message.member();
        }
        QDBusMessage reply;
        if (message.member() == QLatin1String("GetManagedObjects"))
            reply = message.createReply(QVariant::fromValue(objects()));
        else if (message.member() == QLatin1String("Unmount") && !unmountError.isEmpty())
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                             unmountError);
        else
            reply = message.createReply();
        if (holdUnmount && message.member() == QLatin1String("Unmount")) {
            // As a slow stick flushing its caches: the answer comes when the test says.
            QMutexLocker lock(&m_mutex);
            // Nothing is sent here, so the caller goes on waiting. The reply is kept together with
            // its connection, because releaseUnmount needs both and runs on the test's thread.
            m_heldReply = reply;
            m_heldConnection = connection;
            return true;
        }
        connection.send(reply);
        return true;
    }

    // Sends the unmount's answer held back; false when no unmount has arrived yet.
    bool releaseUnmount()
    {
        QMutexLocker lock(&m_mutex);
        if (!m_heldReply)
            return false;
        m_heldConnection->send(*m_heldReply);
        // Cleared after sending, so a second release returns false and the next unmount can be
        // held in turn.
        m_heldReply.reset();
        m_heldConnection.reset();
        return true;
    }

    QStringList calls() const
    {
        // Returns a copy made under the lock, as the fake's thread may append at any time.
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    // Builds the answer to GetManagedObjects: object path, then interface name, then property
    // name, then value.
    ManagedObjects objects() const
    {
        QVariantMap block;
        // UDisks2 sends paths as byte arrays that end in a zero byte. The text has 9 characters,
        // so a length of 10 takes in the terminator of the literal.
        block[QStringLiteral("Device")] = QByteArray("/dev/sdb1", 10);
        block[QStringLiteral("PreferredDevice")] = QByteArray("/dev/sdb1", 10);
        // Wrapped so that it travels as a D-Bus object path and not as a string.
        block[QStringLiteral("Drive")] = QVariant::fromValue(QDBusObjectPath(kDrivePath));
        QVariantMap filesystem;
        // A list, since a file system can be mounted in several places. toUtf8 does not count a
        // terminator, so the zero byte is added: "/media/studio/REC" becomes 18 bytes.
        filesystem[QStringLiteral("MountPoints")] =
            QVariant::fromValue(QByteArrayList{mountPoint.toUtf8() + QByteArray(1, '\0')});
        QVariantMap drive;
        drive[QStringLiteral("CanPowerOff")] = canPowerOff;
        // Its object path sorts ahead of kBlockPath, so an ejector that took the first block
        // device instead of comparing mount points would pick the wrong disk.
        QVariantMap otherBlock;  // a system disk without a file system mounted there
        otherBlock[QStringLiteral("Device")] = QByteArray("/dev/sda", 9);
        QVariantMap otherFilesystem;
        otherFilesystem[QStringLiteral("MountPoints")] =
            QVariant::fromValue(QByteArrayList{QByteArray("/", 2)});

        ManagedObjects objects;
        objects[QDBusObjectPath(kBlockPath)] = {
            {QStringLiteral("org.freedesktop.UDisks2.Block"), block},
            {QStringLiteral("org.freedesktop.UDisks2.Filesystem"), filesystem}};
        objects[QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1"))] = {
            {QStringLiteral("org.freedesktop.UDisks2.Block"), otherBlock},
            {QStringLiteral("org.freedesktop.UDisks2.Filesystem"), otherFilesystem}};
        objects[QDBusObjectPath(kDrivePath)] = {{QStringLiteral("org.freedesktop.UDisks2.Drive"), drive}};
        return objects;
    }

    // Guards the log and the held reply, which both the fake's thread and the test's thread use.
    mutable QMutex m_mutex;
    QStringList m_calls;
    std::optional<QDBusMessage> m_heldReply;
    // Optional because a QDBusConnection cannot be made empty.
    std::optional<QDBusConnection> m_heldConnection;
};

class UDisksEjectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp and the test body does not run, but TearDown still does. That is
        // why it checks both connections for null; quitting a thread that never started does
        // nothing.
        if (m_bus.address().isEmpty())
            GTEST_SKIP()
                << "dbus-daemon is not installed or did not start; install the Debian package dbus-daemon";
        // Qt can carry these nested types over the bus only once they are registered, so this
        // comes before the first call.
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ManagedObjects>();
        qDBusRegisterMetaType<QByteArrayList>();
        m_thread.start();
        // Has to be done from the thread that owns the object, here the one that created it.
        m_fake.moveToThread(&m_thread);
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("ejectorClient")));
        ASSERT_TRUE(m_client->isConnected()) << m_client->lastError().message().toStdString();
    }
    // Puts the fake service on the bus (a test of a bus without UDisks2 leaves it off).
    void offerService()
    {
        // A connection apart from the client's, so that the ejector's calls really pass through
        // the daemon.
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("fakeUDisks")));
        ASSERT_TRUE(m_service->isConnected());
        // Registered from the fake's own thread, where the connection makes it a helper child.
        bool registered = false;
        // Blocks until the lambda has run, so the reference to the local flag stays valid and its
        // value is ready for the check below.
        QMetaObject::invokeMethod(
            &m_fake,
            [this, &registered] {
                // SubPath sends calls for everything below the manager's path to the same object,
                // and that includes the block device and the drive.
                registered = m_service->registerVirtualObject(
                    QString::fromLatin1(UDisksEjector::kManagerPath), &m_fake, QDBusConnection::SubPath);
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
        // The name is claimed last: whoever finds the service on the bus finds its object in
        // place.
        ASSERT_TRUE(m_service->registerService(QString::fromLatin1(UDisksEjector::kService)));
    }
    void TearDown() override
    {
        if (m_service) {
            m_service->unregisterObject(QString::fromLatin1(UDisksEjector::kManagerPath),
                                        QDBusConnection::UnregisterTree);
            // The handle is dropped before disconnecting, as Qt keeps a connection open while a
            // copy of it exists. The name has to be free again, or the next test's connectToBus
            // would return this old connection instead of one to its new bus.
            m_service.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("fakeUDisks"));
        }
        if (m_client) {
            m_client.reset();
            QDBusConnection::disconnectFromBus(QStringLiteral("ejectorClient"));
        }
        m_thread.quit();
        // The thread has ended before the members are destroyed, so the fake is not deleted while
        // it may still be handling a message.
        m_thread.wait();
    }
    // Ejects the volume mounted on the folder and waits for the outcome. The ejector is local, so
    // it has to stay here until the callback has come; with no answer in time the result is a
    // failure that says so.
    Result eject(const std::string& folder)
    {
        UDisksEjector ejector(*m_client);
        std::optional<Result> outcome;
        ejector.eject(Volume{"REC", folder}, [&outcome](const Result& ejected) { outcome = ejected; });
        EXPECT_FALSE(outcome) << "the outcome comes from the event loop, never inside the call";
        EXPECT_TRUE(test::processUntil([&outcome] { return outcome.has_value(); }));
        return outcome.value_or(Result::failure("no answer"));
    }

    PrivateBus m_bus;
    QThread m_thread;
    FakeUDisks m_fake;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<QDBusConnection> m_service;
};

}  // namespace

TEST_F(UDisksEjectorTest, UnmountsTheFileSystemOnTheFolderThenPowersTheDriveOff)
{
    offerService();
    const Result result = eject("/media/studio/REC");
    EXPECT_TRUE(result) << result.reason();
    EXPECT_EQ(m_fake.calls(), (QStringList{QStringLiteral("/org/freedesktop/UDisks2 GetManagedObjects"),
                                           kBlockPath + QStringLiteral(" Unmount"),
                                           kDrivePath + QStringLiteral(" PowerOff")}));
}

TEST_F(UDisksEjectorTest, ADriveThatCannotPowerOffIsOnlyUnmounted)
{
    // Set before the service is offered, so no call can read it at the same time.
    m_fake.canPowerOff = false;
    offerService();
    EXPECT_TRUE(eject("/media/studio/REC"));
    // Two calls, the lookup and the unmount; the last one being Unmount shows that no PowerOff
    // followed.
    EXPECT_EQ(m_fake.calls().size(), 2);
    EXPECT_EQ(m_fake.calls().back(), kBlockPath + QStringLiteral(" Unmount"));
}

TEST_F(UDisksEjectorTest, RefusedUnmountSaysWhyAndHowToDoItByHand)
{
    m_fake.unmountError = QStringLiteral("Error unmounting /dev/sdb1: target is busy");
    offerService();
    const Result result = eject("/media/studio/REC");
    EXPECT_FALSE(result);
    // The service's own words come first, then a command for the device. An exact comparison also
    // proves that the zero byte ending the device path has been removed.
    EXPECT_EQ(result.reason(), "Error unmounting /dev/sdb1: target is busy. Unmount it in a terminal with: "
                               "udisksctl unmount -b /dev/sdb1.");
    EXPECT_FALSE(m_fake.calls().contains(kDrivePath + QStringLiteral(" PowerOff")));
}

TEST_F(UDisksEjectorTest, AFolderUDisksDoesNotKnowIsNotTouched)
{
    offerService();
    const Result result = eject("/media/studio/OTHER");
    EXPECT_FALSE(result);
    // No device was found for this folder, so the advice names the folder and uses plain umount.
    EXPECT_EQ(result.reason(),
              "UDisks2 knows no disk mounted on /media/studio/OTHER. Unmount it in a terminal with: "
              "umount \"/media/studio/OTHER\".");
    // The one call is the lookup; no unmount was sent.
    EXPECT_EQ(m_fake.calls().size(), 1);
}

TEST_F(UDisksEjectorTest, WithoutUDisksItSaysHowToUnmount)
{
    // offerService was not called: the client is connected, but nobody owns the service's name.
    const Result result = eject("/media/studio/REC");
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason().find("The disk service UDisks2 is not available"), std::string::npos)
        << result.reason();
    EXPECT_NE(result.reason().find("umount \"/media/studio/REC\""), std::string::npos) << result.reason();
}

namespace {

class RecordingPage : public QWidget, public test::RecordingPanel {
public:
    RecordingPage(const std::string& name, std::vector<std::string>& log)
        : RecordingPanel(name, log)
    { }
};

// The window with the Recorder menu's eject on UDisks2, with the fake stick chosen.
struct EjectWindow {
    explicit EjectWindow(QDBusConnection bus)
        : ejector(std::move(bus))
    {
        // Set before the window is built; the test then expects this volume at index 0 as the
        // chosen one.
        workspace.setMedia({{"REC", "/media/studio/REC"}});
        auto* import = new RecordingPage("import", log);
        auto* exportPanel = new RecordingPage("export", log);
        auto* cd = new RecordingPage("cd", log);
        window = std::make_unique<MainWindow>(workspace,
                                              MainPanels{import, import, exportPanel, exportPanel, cd, cd});
        command = std::make_unique<CEjectCommand>(*window, ejector, alerts, [] { return false; });
        command->addMenuCommand(window->recorderMenu());
    }
    // The order matters for destruction: the command goes first, then the window, and only after
    // them the ejector, alerts, workspace and log they were given.
    std::vector<std::string> log;
    test::FakeWorkspace workspace;
    test::RecordingAlerts alerts;
    UDisksEjector ejector;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<CEjectCommand> command;
};

}  // namespace

TEST_F(UDisksEjectorTest, TheWindowGoesOnWhileTheUnmountTakesItsTimeThenTellsTheOutcome)
{
    // One accepted and one refused unmount. After the first the volume is gone from the window,
    // after the second it is still listed.
    const struct Case {
        QString unmountError;
        std::vector<std::string> titles;
        std::string message;
        std::size_t volumesAfter;
    } cases[] = {
        {QString(), {"It is now safe to unplug REC."}, "", 0},
        {QStringLiteral("Error unmounting /dev/sdb1: target is busy"),
         {"REC could not be ejected."},
         "Error unmounting /dev/sdb1: target is busy. Unmount it in a terminal with: udisksctl unmount -b "
         "/dev/sdb1.",
         1},
    };
    m_fake.holdUnmount = true;
    offerService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.front());
        m_fake.unmountError = c.unmountError;
        // The fake's log runs on across the cases, so counts are relative. The first case starts
        // at 0 and logs lookup, unmount and power-off; the second therefore starts at 3 and waits
        // for 5.
        const int callsBefore = static_cast<int>(m_fake.calls().size());
        EjectWindow w(*m_client);
        QAction* eject = w.command->action();
        ASSERT_EQ(w.window->main().vekDriveIdx(), 0);

        eject->trigger();
        // The menu command has returned with the unmount still unanswered.
        ASSERT_TRUE(test::processUntil([&] { return m_fake.calls().size() == callsBefore + 2; }));
        EXPECT_EQ(m_fake.calls().back(), kBlockPath + QStringLiteral(" Unmount"));
        // Five ticks of a 5 ms timer can only arrive if the UI thread is not blocked waiting for
        // the held reply.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(5);
        EXPECT_TRUE(test::processUntil([&ticks] { return ticks >= 5; })) << "the UI thread's timers fire";
        EXPECT_TRUE(w.command->isEjecting());
        EXPECT_FALSE(eject->isEnabled());
        EXPECT_EQ(eject->text(), QStringLiteral("Ejecting REC…"));
        // Asserted, as the next line reads the cursor's shape through this pointer.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        // A second eject does not start while the first one runs.
        eject->trigger();
        // Triggering a disabled action does nothing, so the handler is also called directly to
        // reach the command's own check.
        w.command->OnMenuEject();
        // Lets anything a second eject might have queued run before the calls are counted.
        QApplication::processEvents();
        EXPECT_EQ(m_fake.calls().size(), callsBefore + 2);
        EXPECT_TRUE(w.alerts.shown().empty());

        // The fake does not touch the workspace, so the test removes the volume itself, before the
        // answer is released and the window looks again.
        if (c.unmountError.isEmpty())
            w.workspace.setMedia({});  // what the unmount does to the mount table
        // From here the answer, and after a success the power-off, come in through the event loop
        // pumped below.
        ASSERT_TRUE(m_fake.releaseUnmount());
        ASSERT_TRUE(test::processUntil([&] { return !w.command->isEjecting(); }));
        EXPECT_EQ(w.alerts.titles(), c.titles);
        ASSERT_EQ(w.alerts.shown().size(), 1u);
        EXPECT_EQ(w.alerts.shown()[0].message, c.message);
        EXPECT_EQ(w.window->main().volumes().size(), c.volumesAfter);
        EXPECT_TRUE(eject->isEnabled());
        EXPECT_EQ(eject->text(), QStringLiteral("Eject Recorder Disk…"));
        // Null only when each override cursor that was set has been restored; one left over would
        // carry into the next case.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}
