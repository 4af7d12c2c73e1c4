/*
 * Keeps a volume box and a song box in step with the recorder folder on disk. A volume change
 * comes either from the user, through the box's signal, or from vekDriveComboSetCurSel; both go
 * through the subclass's selChangeVekDrive. A third route is the folder watcher, which rebuilds
 * the song list around the song already chosen. The boxes are refilled with their signals blocked,
 * so a change made by code runs its follow-up only where it is called explicitly.
 */
#include "gui/shell/CRecorderPanel.h"

#include "gui/widgets/CPopupComboBox.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"

#include <QFileSystemWatcher>
#include <QSignalBlocker>

namespace sonnelo {

CRecorderPanel::CRecorderPanel(FileSystem& fs, QWidget* parent)
    : QWidget(parent)
    , m_fs(fs)
{
    m_comboVekDrive = new CPopupComboBox(this);
    m_comboVekDrive->setObjectName(QStringLiteral("vekDrive"));
    m_comboSongName = new CPopupComboBox(this);
    m_comboSongName->setObjectName(QStringLiteral("songName"));
    connect(m_comboVekDrive, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { volumeSelectionChanged(); });
    m_watcherSongs = new QFileSystemWatcher(this);
    connect(m_watcherSongs, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString&) { volumeFolderChanged(); });
}

void CRecorderPanel::volumeSelectionChanged()
{
    if (!selChangeVekDrive())
        return;
    // Blocked, so a listener on the song box does not run on top of the call below. With no songs
    // the index stays -1 and that call still runs, which lets the subclass react to an empty
    // volume.
    if (m_comboSongName->count() > 0) {
        const QSignalBlocker block(m_comboSongName);
        m_comboSongName->setCurrentIndex(0);
    }
    if (!m_isInit)
        selChangeSongName();
}

bool CRecorderPanel::listSongsOfSelectedVolume()
{
    const QSignalBlocker block(m_comboSongName);
    m_comboSongName->clear();
    const int selected = m_comboVekDrive->currentIndex();
    // Written before the check below, so that -1 also reaches the shared selection when no volume
    // is selected.
    if (m_pVekDriveIdx)
        *m_pVekDriveIdx = selected;
    if (selected < 0) {
        watchVolumeFolder(std::string());
        return false;
    }
    const std::string folder = volumeFolder();
    if (!folder.empty()) {
        for (const std::string& song : layout::listSongs(m_fs, folder))
            m_comboSongName->addItem(QString::fromStdString(song));
    }
    // Qt selects the first item added to an empty box; this takes that choice back, leaving it to
    // the caller.
    m_comboSongName->setCurrentIndex(-1);
    watchVolumeFolder(folder);
    return true;
}

void CRecorderPanel::watchVolumeFolder(const std::string& folder)
{
    const QString wanted = QString::fromStdString(folder);
    const QStringList watched = m_watcherSongs->directories();
    // Volume changes that end on the same folder leave its watch in place.
    if (watched.size() == 1 && watched.front() == wanted)
        return;
    if (!watched.isEmpty())
        m_watcherSongs->removePaths(watched);
    if (!folder.empty())
        m_watcherSongs->addPath(wanted);
}

void CRecorderPanel::volumeFolderChanged()
{
    const std::string folder = volumeFolder();
    if (folder.empty())
        return;
    QStringList songs;
    for (const std::string& song : layout::listSongs(m_fs, folder))
        songs << QString::fromStdString(song);
    QStringList listed;
    for (int i = 0; i < m_comboSongName->count(); ++i)
        listed << m_comboSongName->itemText(i);
    // The comparison includes the order. A folder change that leaves the songs as listed ends here
    // and does not disturb the boxes.
    if (songs == listed)
        return;

    const int before = m_comboSongName->currentIndex();
    // The listed song, not the box's text: a name typed over it is no song.
    const QString chosen = before >= 0 ? m_comboSongName->itemText(before) : QString();
    // A name the user is typing for a new song survives the new list.
    const QString typed = typedSongName();
    // With A, B, C listed and B chosen, losing A gives 0 and losing B gives -1.
    const int kept = chosen.isEmpty() ? -1 : static_cast<int>(songs.indexOf(chosen));
    {
        const QSignalBlocker block(m_comboSongName);
        m_comboSongName->clear();
        m_comboSongName->addItems(songs);
        m_comboSongName->setCurrentIndex(kept);
        // Comes last, because clearing the box and setting index -1 both empty the edit line.
        if (!typed.isEmpty())
            m_comboSongName->setEditText(typed);
    }
    // Only the panel on show speaks for the shared selection; the others are set
    // again when their tab is chosen.
    const bool onShow = isVisibleTo(window());
    // Nothing was chosen, or the chosen song is still listed: no message and no song change, only
    // the shared index may move.
    if (chosen.isEmpty() || kept >= 0) {
        if (onShow && m_pSongNameIdx)
            *m_pSongNameIdx = kept;  // the same song, perhaps at another place
        return;
    }
    if (!onShow)
        return;
    if (m_pSongAlerts)
        m_pSongAlerts->warn("The song " + chosen.toStdString() + " is no longer on the recorder disk.");
    // If the last song has gone the index stays -1, and the song change below still runs for it.
    if (!songs.isEmpty()) {
        const QSignalBlocker block(m_comboSongName);
        m_comboSongName->setCurrentIndex(0);
    }
    selChangeSongName();
}

void CRecorderPanel::setLinkValue(int* vekDriveIdx, int* songNameIdx)
{
    m_pVekDriveIdx = vekDriveIdx;
    m_pSongNameIdx = songNameIdx;
}

void CRecorderPanel::setLinkVolumes(const std::vector<Volume>* volumes)
{
    // Only the pointer is kept. volumeFolder reads the list at each call, so its order must match
    // the entries of the volume box.
    m_pVolumes = volumes;
}

void CRecorderPanel::vekDriveComboResetContent()
{
    {
        const QSignalBlocker block(m_comboVekDrive);
        m_comboVekDrive->clear();
    }
    // The box is now at index -1, so this one explicit call runs the change for no volume.
    selChangeVekDrive();
}

int CRecorderPanel::vekDriveComboAddString(const std::string& name)
{
    const QString text = QString::fromStdString(name);
    {
        // Qt selects the first item added to an empty list; that is no choice yet.
        const QSignalBlocker block(m_comboVekDrive);
        const int selected = m_comboVekDrive->currentIndex();
        m_comboVekDrive->addItem(text);
        m_comboVekDrive->setCurrentIndex(selected);
    }
    return m_comboVekDrive->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int CRecorderPanel::vekDriveComboSetCurSel(int index)
{
    const int count = m_comboVekDrive->count();
    // An index out of range, or any index on an empty box, changes nothing; the caller gets the
    // current index back.
    if (count > 0 && index >= -1 && index < count) {
        m_isInit = true;
        {
            // The selection event would run the volume change a second time.
            const QSignalBlocker block(m_comboVekDrive);
            m_comboVekDrive->setCurrentIndex(index);
        }
        selChangeVekDrive();
        m_isInit = false;
    }
    return m_comboVekDrive->currentIndex();
}

QString CRecorderPanel::typedSongName() const
{
    // Text typed over a song that is still selected, say at index 2, does not count here: the
    // index must be -1.
    return m_comboSongName->isEditable() && m_comboSongName->currentIndex() < 0
               ? m_comboSongName->currentText()
               : QString();
}

std::string CRecorderPanel::volumeFolder() const
{
    const Volume* volume = m_pVolumes ? volumeAt(*m_pVolumes, m_comboVekDrive->currentIndex()) : nullptr;
    return volume ? volume->folder : std::string();
}

}  // namespace sonnelo
