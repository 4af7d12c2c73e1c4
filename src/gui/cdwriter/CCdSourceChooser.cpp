/*
 * Keeps two folders, one on the computer and one of a recorder song, and lists the audio files of
 * whichever is the current source. locate, showFolders and setSongFolder change that state and end
 * in list(), which refills the table, updates the caption and emits listed. The file getters build
 * paths from sourceFolder() at the time of the call, so they go with the rows shown as long as
 * each change of folder or source is followed by list().
 */
#include "gui/cdwriter/CCdSourceChooser.h"

#include "cd/CdSourceListing.h"
#include "gui/cdwriter/CCdWriterWaveFileList.h"
#include "gui/cdwriter/CdTableView.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/TableColumns.h"
#include "recorder/RecorderLayout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

namespace sonnelo {

CCdSourceChooser::CCdSourceChooser(FileSystem& fs, QObject* parent)
    : QObject(parent)
    , m_fs(fs)
{
    m_buttonLocatePC = new QRadioButton(tr("Computer folder"));
    m_buttonLocatePC->setObjectName(QStringLiteral("locatePC"));
    m_buttonLocateVEK = new QRadioButton(tr("Recorder song (2mix folder)"));
    m_buttonLocateVEK->setObjectName(QStringLiteral("locateVEK"));
    auto* locateGroup = new QButtonGroup(this);
    // The group's ids are the kLocate values, so an id from the group can be given to locate() as
    // it is.
    locateGroup->addButton(m_buttonLocatePC, kLocateComputer);
    locateGroup->addButton(m_buttonLocateVEK, kLocateRecorder);
    m_buttonLocatePC->setChecked(true);

    m_textVekDrive = new QLabel(tr("Recorder:"));
    m_textSongName = new QLabel(tr("Song:"));
    m_textSourceFolder = new QLabel;
    m_textSourceFolder->setTextFormat(Qt::PlainText);
    m_textSourceFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textSourceFolder->setWordWrap(true);

    m_listWaveFile = new CCdWriterWaveFileList(this);
    m_tableWaveFile = makeCdTable(m_listWaveFile, "waveFiles");
    fitColumnsToWidth(*m_tableWaveFile, {static_cast<int>(CCdWriterWaveFileList::Column::FileName)});
    // A cut format still says its rate and depth.
    elideColumnAtTheRight(*m_tableWaveFile, static_cast<int>(CCdWriterWaveFileList::Column::Format));
    // Rows drag onto the track list; every drag copies (see the track list's model).
    m_tableWaveFile->setDragEnabled(true);
    m_tableWaveFile->setDragDropMode(QAbstractItemView::DragOnly);
    m_tableWaveFile->setDefaultDropAction(Qt::CopyAction);
}

void CCdSourceChooser::setRecorderWidgets(std::vector<QWidget*> widgets)
{
    // The new widgets take on the state of the current source at once, not at the next locate().
    m_recorderWidgets = std::move(widgets);
    setControls();
}

QHBoxLayout* CCdSourceChooser::makeFolderRow()
{
    QHBoxLayout* row = CChooseFolderButton::rowWith(m_textSourceFolder);
    // The row is built elsewhere, so the button is looked up among its items; the loop ends at the
    // first one found.
    for (int i = 0; i < row->count() && !m_buttonChooseFolder; ++i)
        m_buttonChooseFolder = qobject_cast<CChooseFolderButton*>(row->itemAt(i)->widget());
    // Until now the button was null and setControls passed it over, so its state is set here.
    setControls();
    return row;
}

void CCdSourceChooser::setControls()
{
    const bool recorder = m_driveLocate == kLocateRecorder;
    // A disabled caption is drawn gray, an enabled one in the text colour.
    m_textVekDrive->setEnabled(recorder);
    m_textSongName->setEnabled(recorder);
    for (QWidget* widget : m_recorderWidgets)
        widget->setEnabled(recorder);
    // The recorder source is the song's 2mix folder: no computer folder to choose.
    if (m_buttonChooseFolder)
        m_buttonChooseFolder->setEnabled(!recorder);
}

void CCdSourceChooser::locate(int which)
{
    // Any value other than kLocateRecorder counts as the computer folder, so m_driveLocate only
    // ever holds one of the two.
    m_driveLocate = which == kLocateRecorder ? kLocateRecorder : kLocateComputer;
    (m_driveLocate == kLocateRecorder ? m_buttonLocateVEK : m_buttonLocatePC)->setChecked(true);
    setControls();
    list();
}

void CCdSourceChooser::showFolders(const std::string& pcFolder, const std::string& songFolder)
{
    // Both paths are set before the one list(), so listed is emitted once and the source shown
    // does not change.
    m_strPcDirectoryPath = pcFolder;
    m_strVekDirectoryPath = songFolder;
    list();
}

void CCdSourceChooser::setSongFolder(const std::string& songFolder, bool always)
{
    // An unchanged song is not listed again, as that would rebuild the rows under the user's
    // selection.
    if (!always && songFolder == m_strVekDirectoryPath)
        return;
    // Kept even while the computer folder is shown, so a later locate(kLocateRecorder) lists the
    // current song. With always, the source shown is listed again, whichever it is.
    m_strVekDirectoryPath = songFolder;
    // The computer folder's listing and its selection stay while it is the one shown.
    if (always || m_driveLocate == kLocateRecorder)
        list();
}

std::string CCdSourceChooser::sourceFolder() const
{
    // No song gives an empty folder, not a mix folder path made from nothing; the file getters
    // take empty as "no source".
    if (m_driveLocate == kLocateRecorder)
        return m_strVekDirectoryPath.empty() ? std::string() : layout::mixFolder(m_strVekDirectoryPath);
    return m_strPcDirectoryPath;
}

void CCdSourceChooser::list()
{
    // Emptied first, so the new listing replaces the old rows. listed goes out even when no file
    // is found, with a count of 0.
    m_listWaveFile->deleteAllItems();
    const std::string folder = sourceFolder();
    for (const cdsource::CdSourceFile& file : cdsource::listCdSources(m_fs, folder))
        m_listWaveFile->addItem(file.name, file.format);
    m_listWaveFile->reloadData();
    m_textSourceFolder->setText(QString::fromStdString(folder));
    emit listed(m_listWaveFile->getItemCount());
}

CdTrackFile CCdSourceChooser::fileNamed(const std::string& folder, const std::string& name) const
{
    // Folder "/music" and name "a.wav" give "/music/a.wav".
    return CdTrackFile{name, folder + "/" + name};
}

std::vector<CdTrackFile> CCdSourceChooser::selectedFiles() const
{
    const std::string folder = sourceFolder();
    std::vector<CdTrackFile> files;
    // Without this test an empty folder would turn "a.wav" into "/a.wav", a file at the root.
    if (folder.empty())
        return files;
    for (int row : m_listWaveFile->selectedRows(*m_tableWaveFile->selectionModel()))
        files.push_back(
            fileNamed(folder, m_listWaveFile->getItemText(row, CCdWriterWaveFileList::Column::FileName)));
    return files;
}

std::optional<CdTrackFile> CCdSourceChooser::fileAt(int row) const
{
    const std::string folder = sourceFolder();
    // A row outside the list, such as the -1 of an invalid model index, gives no file.
    if (folder.empty() || row < 0 || row >= m_listWaveFile->getItemCount())
        return std::nullopt;
    return fileNamed(folder, m_listWaveFile->getItemText(row, CCdWriterWaveFileList::Column::FileName));
}

std::vector<CdTrackFile> CCdSourceChooser::filesNamed(const std::vector<std::string>& names) const
{
    const std::string folder = sourceFolder();
    std::vector<CdTrackFile> files;
    if (folder.empty())
        return files;
    // Names are not checked against the list: order and duplicates stay, so b, a, b gives three
    // files.
    for (const std::string& name : names)
        files.push_back(fileNamed(folder, name));
    return files;
}

}  // namespace sonnelo
