/*
 * Fills a combo box with the drives the disc service reports and keeps the current drive, its
 * index and its medium in step with the selection. startScan queries the service on a worker
 * thread into members of their own; once that ends, listDrives takes the result over, picks an
 * entry and marks the list as filled. After that selectionChanged follows the user, and mediumRead
 * takes in a medium only for the current index.
 */
#include "gui/cdwriter/CCdDriveChooser.h"

#include "gui/shell/Settings.h"
#include "gui/widgets/CPopupComboBox.h"

#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>

namespace sonnelo {

CCdDriveChooser::CCdDriveChooser(DiscRecording& disc, QObject* parent)
    : QObject(parent)
    , m_disc(disc)
{
    m_comboCdDrive = new CPopupComboBox;
    m_comboCdDrive->setObjectName(QStringLiteral("cdDrive"));
    m_comboCdDrive->setMinimumContentsLength(24);
    m_textDriveProblem = new QLabel;
    m_textDriveProblem->setTextFormat(Qt::PlainText);
    m_textDriveProblem->setWordWrap(true);
    m_textDriveProblem->setVisible(false);
    connect(m_comboCdDrive, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CCdDriveChooser::selectionChanged);
}

CCdDriveChooser::~CCdDriveChooser()
{
    // The scan may still be asking the system; its answer is dropped with this object.
    m_threadScan.join();
    // A QPointer turns null when the page has already deleted its widget, and a widget with a
    // parent belongs to that parent, so neither is deleted twice.
    for (QWidget* widget : {static_cast<QWidget*>(m_comboCdDrive), static_cast<QWidget*>(m_textDriveProblem)})
        if (widget != nullptr && widget->parent() == nullptr)
            delete widget;
}

void CCdDriveChooser::startScan()
{
    // The drive scan takes seconds with a real drive: off the UI thread, the list is
    // filled when it ends.
    m_comboCdDrive->setEnabled(false);
    m_comboCdDrive->setPlaceholderText(tr("Looking for CD drives…"));
    m_threadScan.start(
        [this] {
            // The worker fills only these two members; the list that driveName and
            // selectionChanged index stays untouched until listDrives runs.
            m_arrayScannedDrive = m_disc.drives();
            m_strScanProblem = m_disc.drivesProblem();
        },
        [this] { listDrives(); });
}

void CCdDriveChooser::listDrives()
{
    m_arrayDrive = m_arrayScannedDrive;
    const std::string problem = m_strScanProblem;
    {
        // Filling a combo box can select an entry by itself; unblocked, that would reach
        // selectionChanged and be stored as the user's choice.
        const QSignalBlocker block(m_comboCdDrive);
        m_comboCdDrive->clear();
        for (const DiscDrive& drive : m_arrayDrive)
            m_comboCdDrive->addItem(QString::fromStdString(drive.name()));
        m_comboCdDrive->setCurrentIndex(-1);
    }
    m_comboCdDrive->setPlaceholderText(tr("No CD drive"));
    m_comboCdDrive->setEnabled(!m_arrayDrive.empty());
    if (!m_arrayDrive.empty()) {
        // The drive of the last run when it is still there, else the first.
        const QSettings store(QString::fromLatin1(settings::kOrganisation),
                              QString::fromLatin1(settings::kApplication));
        const std::string remembered =
            store.value(QString::fromLatin1(settings::kLastCdDrive)).toString().toStdString();
        int chosen = 0;
        // Matching goes by name, as an index can shift between runs. If the third of three drives
        // has the remembered name, chosen is 2; without a match it stays 0, and among equal names
        // the first wins.
        for (std::size_t i = 0; i < m_arrayDrive.size(); ++i) {
            if (!remembered.empty() && m_arrayDrive[i].name() == remembered) {
                chosen = static_cast<int>(i);
                break;
            }
        }
        // With the signal blocked selectionChanged doesn't run, so index and drive are set by hand
        // below.
        const QSignalBlocker block(m_comboCdDrive);
        m_comboCdDrive->setCurrentIndex(chosen);
        m_driveIdx = chosen;
        m_devDrive.set(chosen, m_arrayDrive[static_cast<std::size_t>(chosen)]);
    } else {
        m_driveIdx = -1;
        m_devDrive.clear();
    }
    m_textDriveProblem->setText(QString::fromStdString(problem));
    m_textDriveProblem->setVisible(!problem.empty());
    m_drivesListedFlg = true;
}

void CCdDriveChooser::selectionChanged(int index)
{
    // An index of -1 means no selection; the drive chosen before is then kept.
    if (index < 0 || index >= static_cast<int>(m_arrayDrive.size()))
        return;
    m_driveIdx = index;
    m_devDrive.set(index, m_arrayDrive[static_cast<std::size_t>(index)]);
    m_mediaInfo.reset();  // another drive: its medium is not known yet
    emit mediumChanged();
    // Only the user's choice is remembered, never the first drive taken by default.
    QSettings store(QString::fromLatin1(settings::kOrganisation),
                    QString::fromLatin1(settings::kApplication));
    store.setValue(QString::fromLatin1(settings::kLastCdDrive),
                   QString::fromStdString(m_devDrive.drive()->name()));
}

std::string CCdDriveChooser::driveName(int drive) const
{
    if (drive < 0 || drive >= static_cast<int>(m_arrayDrive.size()))
        return {};
    return m_arrayDrive[static_cast<std::size_t>(drive)].name();
}

void CCdDriveChooser::mediumRead(int drive, const MediaInfo& info)
{
    // A read can end after the user has moved on: a result for drive 0 is dropped when drive 1 is
    // current.
    if (drive != m_driveIdx)
        return;
    m_mediaInfo = info;
    emit mediumChanged();
}

}  // namespace sonnelo
