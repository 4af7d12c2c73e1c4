/*
 * Checks the mount watcher against a mount table that changes and an ordinary file that does not.
 * The changing table belongs to a shell in a private mount namespace, read through /proc by its
 * process id, so the machine's own mounts stay untouched. The order matters: the shell must be
 * ready, then the watcher and the signal spy stand, and only then is the shell told to mount.
 */
#include "gui/shell/CMountWatcher.h"
#include "support/QtTestWait.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

using sonnelo::CMountWatcher;

namespace {

// A shell in a mount namespace of its own, which mounts a tmpfs when told to; its
// mount table changes while the test's own stays as it is.
class NamespaceShell {
public:
    explicit NamespaceShell(const std::string& mountFolder)
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        // Without unshare(1) or root no shell starts, m_ready stays false and the test skips
        // itself.
        if (unshare.isEmpty() || ::geteuid() != 0)
            return;
        // The first read holds the mount back until mountNow(), the second keeps the shell and its
        // /proc entry alive until the destructor.
        const QString script =
            QStringLiteral("echo ready; read go; mount -t tmpfs sonnelo-test '%1' && echo mounted; "
                           "read done")
                .arg(QString::fromStdString(mountFolder));
        m_shell.start(unshare,
                      {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                       QStringLiteral("sh"), QStringLiteral("-c"), script});
        if (!m_shell.waitForStarted(10000) || !m_shell.waitForReadyRead(10000))
            return;
        m_ready = m_shell.readLine().trimmed() == "ready";
    }
    ~NamespaceShell()
    {
        if (m_shell.state() == QProcess::NotRunning)
            return;
        // Releases the read the shell stands at; the closed channel then ends a read that follows,
        // so the shell also finishes if mountNow() was never called.
        m_shell.write("done\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(10000))
            m_shell.kill();
        m_shell.waitForFinished(10000);
    }
    bool ready() const { return m_ready; }
    std::string mountTable() const { return "/proc/" + std::to_string(m_shell.processId()) + "/mountinfo"; }
    // True once the tmpfs is mounted.
    bool mountNow()
    {
        m_shell.write("go\n");
        m_shell.waitForBytesWritten(10000);
        return m_shell.waitForReadyRead(10000) && m_shell.readLine().trimmed() == "mounted";
    }

private:
    QProcess m_shell;
    bool m_ready = false;
};

}  // namespace

TEST(CMountWatcher, AMountInTheWatchedTableIsReported)
{
    sonnelo::test::TempDir dir;
    NamespaceShell shell(dir.path().string());
    if (!shell.ready())
        GTEST_SKIP() << "needs root and unshare(1) to mount in a namespace of its own";
    CMountWatcher watcher(shell.mountTable());
    ASSERT_TRUE(watcher.isWatching());
    QSignalSpy changed(&watcher, &CMountWatcher::mountsChanged);
    // Lets a report that is already pending arrive, or the zero below would prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);  // nothing has changed yet
    if (!shell.mountNow())
        GTEST_SKIP() << "this machine does not allow a tmpfs mount in a namespace";
    EXPECT_TRUE(sonnelo::test::processUntil([&] { return changed.count() > 0; }));
}

TEST(CMountWatcher, AnOrdinaryFileNeverReportsAChange)
{
    sonnelo::test::TempDir dir;
    const std::string file = (dir.path() / "mountinfo").string();
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("36 35 98:0 /mnt1 /mnt2 rw - ext3 /dev/root rw\n", f);
    std::fclose(f);
    CMountWatcher watcher(file);
    EXPECT_TRUE(watcher.isWatching());
    QSignalSpy changed(&watcher, &CMountWatcher::mountsChanged);
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
}
