/*
 * Builds the disc-writing panel out of its parts and carries the user's choices from the widgets
 * to the drive. The source chooser, track editor, level display and drive chooser hold their own
 * state; the panel lays them out, joins their signals and passes data between them. The button, a
 * double click and both kinds of drop meet in addTrackFiles, which reads the medium before the
 * editor takes the files. A burn reads the medium again, plans the disc from the list as it
 * stands, settles open questions with the user and then runs the job in the progress dialog.
 * Changes of recorder volume or song end in setSongFolder, so the source list follows the combos.
 */
#include "gui/cdwriter/CCdWriter.h"

#include "audition/CdTrackStream.h"
#include "cd/CCdWriterTrackItem.h"
#include "cd/CdBurnPlan.h"
#include "cd/CdImageName.h"
#include "cd/CdMessages.h"
#include "cd/DiscJobs.h"
#include "gui/audition/CAuditionControls.h"
#include "gui/cdwriter/CCdDriveChooser.h"
#include "gui/cdwriter/CCdSourceChooser.h"
#include "gui/cdwriter/CCdTrackEditor.h"
#include "gui/cdwriter/CCdTrackLevels.h"
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/cdwriter/CCdWriterWaveFileList.h"
#include "gui/cdwriter/CDiscProgressDialog.h"
#include "gui/widgets/CPopupComboBox.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderSong.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace sonnelo {

namespace {

// The two lists' parts of the width between them, source and tracks.
constexpr int kSourceShare = 1;
// Just the ratio to kSourceShare counts: 1 to 2 gives the same widths as 10 to 20.
constexpr int kTrackShare = 2;

// Gives the splitter's widgets their shares of its width at every resize, until the
// user moves a handle: from then on the sizes are the user's (the splitter's own
// resizing keeps them).
class SplitterShares : public QObject {
public:
    // The splitter is the parent and so deletes this object; the reference to it cannot outlive
    // it.
    SplitterShares(QSplitter& splitter, QList<int> shares)
        : QObject(&splitter)
        , m_splitter(splitter)
        , m_shares(std::move(shares))
    {
        splitter.installEventFilter(this);
        // Qt emits splitterMoved when a handle is moved, not for setSizes, so the sizes that
        // share() sets do not count as the user's.
        connect(&splitter, &QSplitter::splitterMoved, this, [this] { m_userMovedFlg = true; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget already has its new width when the resize event arrives, so share() can read
        // it. The event is then passed on, since the splitter still has to lay itself out.
        if (watched == &m_splitter && event->type() == QEvent::Resize && !m_userMovedFlg)
            share();
        return QObject::eventFilter(watched, event);
    }

private:
    // Splits what the handles leave over in proportion to the shares. With a width of 905, one
    // handle of 5 and shares 1 and 2, the room is 900 and the sizes become 300 and 600.
    void share()
    {
        int total = 0;
        for (int part : m_shares)
            total += part;
        int room = m_splitter.width();
        // There is one handle fewer than there are widgets, hence the start at 1.
        for (int i = 1; i < m_splitter.count(); ++i)
            room -= m_splitter.handleWidth();
        QList<int> sizes;
        // Multiplied before dividing, as 1 / 3 in whole numbers would be 0. The two max calls keep
        // a splitter narrower than its handles from giving negative sizes and an empty or all-zero
        // share list from dividing by zero.
        for (int part : m_shares)
            sizes.append(std::max(0, room) * part / std::max(1, total));
        m_splitter.setSizes(sizes);
    }

    QSplitter& m_splitter;
    // One share for each widget, in the order in which the widgets were added to the splitter.
    QList<int> m_shares;
    // Set at the first move of a handle and not cleared again, so the fixed shares do not come
    // back while the panel lives.
    bool m_userMovedFlg = false;
};

}  // namespace

CCdWriter::CCdWriter(FileSystem& fs, Alerts& alerts, DiscRecording& disc, QWidget* parent)
    : CRecorderPanel(fs, parent)
    , m_alerts(alerts)
    , m_disc(disc)
{
    // The order matters: the layout and the connections use the parts made here, and awakeFromNib
    // starts the drive scan last, when mediumChanged already has its receiver.
    buildControls();
    layOutPage();
    m_dlgDiscProgress = new CDiscProgressDialog(m_disc, this);
    wireSignals();
    awakeFromNib();
}

CCdWriter::~CCdWriter() = default;

void CCdWriter::buildControls()
{
    m_sources = new CCdSourceChooser(m_fs, this);
    m_tracks = new CCdTrackEditor(m_alerts, m_disc, this);
    // Made after the track editor, since it listens to the editor's list.
    m_levels = new CCdTrackLevels(m_fs, *m_tracks->trackList(), this);
    m_drives = new CCdDriveChooser(m_disc, this);
    // A shortcut to the editor's list, which the editor creates and owns.
    m_listAudioTrack = m_tracks->trackList();

    m_buttonBurn = new QPushButton(tr("Burn"));
    m_buttonBurn->setObjectName(QStringLiteral("burn"));
    m_textDiscTitle = new QLineEdit;
    m_textDiscTitle->setObjectName(QStringLiteral("discTitle"));
    m_textDiscPerformer = new QLineEdit;
    m_textDiscPerformer->setObjectName(QStringLiteral("discPerformer"));
    m_checkSimulate = new QCheckBox(tr("Simulate"));
    m_checkSimulate->setObjectName(QStringLiteral("simulate"));

    m_controlsAudition = new CAuditionControls;
    m_controlsAudition->listenToKeys(this, {m_tracks->trackTable()});
    // Asked for a stream when playback is to start. Of several selected tracks the first one
    // plays; with none selected, the reason goes into why and the empty maker says there is
    // nothing to play.
    m_controlsAudition->setSource([this](QString& why) -> CAuditionFeed::StreamMaker {
        const std::vector<int> rows = m_listAudioTrack->selectedRows(*trackTable()->selectionModel());
        const CCdWriterTrackItem* item = rows.empty() ? nullptr : m_listAudioTrack->itemAtIndex(rows.front());
        if (!item) {
            why = tr("Select a track to play.");
            return {};
        }
        // The path is copied into the maker, so the maker stays usable when the track is removed
        // or moved before it is called.
        return [path = item->getFilePath()](std::string& failure) -> std::unique_ptr<PcmStream> {
            std::unique_ptr<CdTrackStream> stream = CdTrackStream::forFile(path, failure);
            // A stream that was made but does not open hands its reason over before it is
            // destroyed on return. If none could be made, the null pointer is returned as it is,
            // and forFile had failure to write its reason to.
            if (stream && !stream->open()) {
                failure = stream->failure();
                return nullptr;
            }
            return stream;
        };
    });
}

void CCdWriter::setAudition(CAudition* audition)
{
    m_controlsAudition->setAudition(audition);
}

void CCdWriter::layOutPage()
{
    auto* locateRow = new QHBoxLayout;
    locateRow->addWidget(m_sources->locatePcButton());
    locateRow->addWidget(m_sources->locateVekButton());
    locateRow->addStretch();
    auto* recorderRow = new QHBoxLayout;
    recorderRow->addWidget(m_sources->vekDriveCaption());
    recorderRow->addWidget(m_comboVekDrive, 1);
    recorderRow->addSpacing(12);
    recorderRow->addWidget(m_sources->songNameCaption());
    recorderRow->addWidget(m_comboSongName, 1);
    auto* form = new QFormLayout;
    form->addRow(tr("Source:"), locateRow);
    form->addRow(QString(), recorderRow);
    form->addRow(tr("Folder:"), m_sources->makeFolderRow());

    // Under the track list, so that the two lists share the whole width.
    auto* trackButtons = new QHBoxLayout;
    trackButtons->addWidget(m_tracks->addButton());
    trackButtons->addWidget(m_tracks->removeButton());
    trackButtons->addSpacing(12);
    trackButtons->addWidget(m_tracks->upButton());
    trackButtons->addWidget(m_tracks->downButton());
    trackButtons->addStretch();

    auto* waveColumn = new QWidget;
    auto* waveLayout = new QVBoxLayout(waveColumn);
    waveLayout->setContentsMargins(0, 0, 0, 0);
    // Wrapped: a caption as wide as its text would take the track list's room.
    auto* waveCaption = new QLabel(tr("Audio files (converted to 16-bit stereo 44.1 kHz as needed):"));
    waveCaption->setWordWrap(true);
    waveLayout->addWidget(waveCaption);
    waveLayout->addWidget(m_sources->waveFileTable());
    auto* trackColumn = new QWidget;
    auto* trackLayout = new QVBoxLayout(trackColumn);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    trackLayout->addWidget(new QLabel(tr("Tracks of the disc:")));
    trackLayout->addWidget(m_tracks->trackTable());
    trackLayout->addLayout(trackButtons);
    trackLayout->addWidget(m_tracks->capacityBar());
    trackLayout->addWidget(m_levels->summaryLabel());
    // The source list needs a name and a format; the track list eight columns, so it
    // gets twice the width, and the user moves the handle between them at will.
    auto* lists = new QSplitter(Qt::Horizontal);
    lists->setObjectName(QStringLiteral("cdLists"));
    // Dragging the handle can then narrow a list to its minimum width but not make it vanish.
    lists->setChildrenCollapsible(false);
    lists->addWidget(waveColumn);
    lists->addWidget(trackColumn);
    // The order of the shares must match the two addWidget calls above. No pointer is kept,
    // because the splitter owns the object.
    new SplitterShares(*lists, {kSourceShare, kTrackShare});

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(tr("Album title:")));
    textRow->addWidget(m_textDiscTitle, 1);
    textRow->addSpacing(12);
    textRow->addWidget(new QLabel(tr("Performer:")));
    textRow->addWidget(m_textDiscPerformer, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Pre-gap:")));
    bottom->addWidget(m_tracks->preGapField());
    bottom->addWidget(new QLabel(tr("seconds")));
    bottom->addSpacing(24);
    bottom->addWidget(new QLabel(tr("CD drive:")));
    bottom->addWidget(m_drives->driveCombo(), 1);
    bottom->addSpacing(12);
    bottom->addWidget(m_checkSimulate);
    bottom->addWidget(m_buttonBurn);

    auto* listen = new QHBoxLayout;
    listen->addWidget(m_controlsAudition, 1);

    // Giving the layout the panel as parent installs it, and the widgets created without a parent
    // become the panel's children as they are laid out.
    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    // The stretch of 1 gives spare height to the two lists; the rows around them have none.
    page->addWidget(lists, 1);
    page->addLayout(listen);
    page->addLayout(textRow);
    page->addLayout(bottom);
    page->addWidget(m_drives->problemLabel());

    // Tab goes from the sources to the buttons that take them, and then to the tracks,
    // though the buttons sit under the track list.
    QWidget* const order[] = {m_sources->waveFileTable(), m_tracks->addButton(),  m_tracks->removeButton(),
                              m_tracks->upButton(),       m_tracks->downButton(), m_tracks->trackTable()};
    // Qt chains two widgets at a time, so the pairs go from left to right. It comes after the
    // layouts because both widgets of a pair must be in the same window.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Remove, Move Up and Move Down are missing here on purpose: the track editor connects its own
// buttons, and a second connection would remove or move twice for one click.
void CCdWriter::wireSignals()
{
    connect(locatePcButton(), &QRadioButton::clicked, this, &CCdWriter::OnRadioDrivePC);
    connect(locateVekButton(), &QRadioButton::clicked, this, &CCdWriter::OnRadioDriveVEK);
    connect(addButton(), &QPushButton::clicked, this, &CCdWriter::OnButtonTrackAdd);
    connect(m_buttonBurn, &QPushButton::clicked, this, &CCdWriter::OnButtonBurn);
    // This signal also comes when the program changes the index, which is why code that sets or
    // clears the combo blocks it first.
    connect(m_comboSongName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { songSelectionChanged(); });
    connect(m_comboVekDrive, &CPopupComboBox::willDismiss, this, [this] { volumeDismissed(); });
    connect(m_sources, &CCdSourceChooser::listed, this,
            [this](int count) { addButton()->setEnabled(count > 0); });
    connect(waveFileTable()->selectionModel(), &QItemSelectionModel::selectionChanged, m_tracks,
            [this] { m_tracks->showSelectedPreGap(); });
    connect(waveFileTable(), &QTableView::doubleClicked, this, &CCdWriter::sourceDoubleClicked);
    // The count is sent after adding and removing. Moving tracks leaves it unchanged and sends
    // nothing.
    connect(m_tracks, &CCdTrackEditor::countChanged, this,
            [this](int count) { m_buttonBurn->setEnabled(count > 0); });
    connect(m_drives, &CCdDriveChooser::mediumChanged, this,
            [this] { m_tracks->setMedium(m_drives->medium()); });
    // Queued: adding reads the medium and may alert, which must not run inside the
    // drag-and-drop of the window system.
    connect(m_listAudioTrack, &CCdWriterTrackList::sourcesDropped, this, &CCdWriter::sourcesDropped,
            Qt::QueuedConnection);
    connect(m_listAudioTrack, &CCdWriterTrackList::filesDropped, this, &CCdWriter::filesDropped,
            Qt::QueuedConnection);
}

void CCdWriter::awakeFromNib()
{
    // Both start disabled and are switched on by signals: Add once the source chooser lists a
    // file, Burn once the disc has a track.
    addButton()->setEnabled(false);
    m_buttonBurn->setEnabled(false);
    m_sources->setRecorderWidgets({m_comboVekDrive, m_comboSongName});
    m_drives->startScan();
}

void CCdWriter::setCuePathChooser(CuePathChooser chooser)
{
    // An empty chooser is allowed: chooseImagePath then falls back to the file dialog.
    m_chooseCuePath = std::move(chooser);
}

// ---- the parts, as the rest of the program and the tests reach them -------------------

const CdCurrentDrive& CCdWriter::currentDrive() const
{
    return m_drives->currentDrive();
}
bool CCdWriter::drivesListed() const
{
    return m_drives->drivesListed();
}
int CCdWriter::driveIdx() const
{
    return m_drives->driveIdx();
}
int CCdWriter::driveLocate() const
{
    return m_sources->driveLocate();
}
const std::string& CCdWriter::pcDirectoryPath() const
{
    return m_sources->pcDirectoryPath();
}
const std::string& CCdWriter::vekDirectoryPath() const
{
    return m_sources->vekDirectoryPath();
}
QRadioButton* CCdWriter::locatePcButton() const
{
    return m_sources->locatePcButton();
}
QRadioButton* CCdWriter::locateVekButton() const
{
    return m_sources->locateVekButton();
}
QLabel* CCdWriter::vekDriveCaption() const
{
    return m_sources->vekDriveCaption();
}
QLabel* CCdWriter::songNameCaption() const
{
    return m_sources->songNameCaption();
}
QLabel* CCdWriter::driveProblemLabel() const
{
    return m_drives->problemLabel();
}
CPopupComboBox* CCdWriter::cdDriveCombo() const
{
    return m_drives->driveCombo();
}
CCdWriterWaveFileList* CCdWriter::waveFileList() const
{
    return m_sources->waveFileList();
}
QTableView* CCdWriter::waveFileTable() const
{
    return m_sources->waveFileTable();
}
QTableView* CCdWriter::trackTable() const
{
    return m_tracks->trackTable();
}
QPushButton* CCdWriter::addButton() const
{
    return m_tracks->addButton();
}
QPushButton* CCdWriter::removeButton() const
{
    return m_tracks->removeButton();
}
QPushButton* CCdWriter::upButton() const
{
    return m_tracks->upButton();
}
QPushButton* CCdWriter::downButton() const
{
    return m_tracks->downButton();
}
QLineEdit* CCdWriter::preGapField() const
{
    return m_tracks->preGapField();
}
QProgressBar* CCdWriter::capacityBar() const
{
    return m_tracks->capacityBar();
}

// ---- panel contract ------------------------------------------------------------------

int CCdWriter::songNameComboSetCurSel(int index)
{
    // Accepts -1 for no song up to the last entry and ignores the rest: with three songs, -1 to 2
    // are taken and 3 changes nothing. The return value is the index that really stands
    // afterwards, which can be -1 even for a valid request when no volume is chosen, as
    // selChangeSongName then clears the combo.
    const int count = m_comboSongName->count();
    if (count > 0 && index >= -1 && index < count) {
        {
            // Without the blocker the index change would reach songSelectionChanged, and the song
            // would be handled twice. The extra braces end the blocking before the one call below.
            const QSignalBlocker block(m_comboSongName);
            m_comboSongName->setCurrentIndex(index);
        }
        if (index >= 0)
            selChangeSongName();
        else
            followRecorderSelection();  // no song: nothing of the last one stays listed
    }
    return m_comboSongName->currentIndex();
}

void CCdWriter::waveListEnumItem(const std::string& path)
{
    m_sources->showFolders(path, selectedSongFolder());
}

// ---- recorder volume and song ----------------------------------------------------------

void CCdWriter::songSelectionChanged()
{
    // Clearing the combo reports index -1, which is no choice of a song; changes made while
    // m_isInit is set are passed over as well.
    if (m_isInit || m_comboSongName->currentIndex() < 0)
        return;
    selChangeSongName();
}

void CCdWriter::volumeDismissed()
{
    // The popup closed with nothing selected, so the remembered volume is put back, provided the
    // list still reaches that far. With index 2 remembered and two entries left, the combo stays
    // empty. The signal is not blocked here, so the restored volume is reported like any other
    // change.
    if (m_comboVekDrive->currentIndex() < 0 && m_pVekDriveIdx && *m_pVekDriveIdx >= 0 &&
        *m_pVekDriveIdx < m_comboVekDrive->count())
        m_comboVekDrive->setCurrentIndex(*m_pVekDriveIdx);
}

std::string CCdWriter::selectedSongFolder() const
{
    // Nothing chosen: no recorder path, so nothing of "/2mix" is ever listed.
    const std::string volume = volumeFolder();
    // Both choices are needed to build a path; callers take the empty string as no song folder.
    if (volume.empty() || m_comboSongName->currentIndex() < 0)
        return {};
    return RecorderSong(volume, m_comboSongName->currentText().toStdString()).folder();
}

bool CCdWriter::selChangeVekDrive()
{
    // Playback stops before the lists change.
    m_controlsAudition->stop();
    // The songs are listed first, because followRecorderSelection works out the folder from what
    // the song combo then shows.
    const bool selected = listSongsOfSelectedVolume();
    // Another volume, none, or a rescan: no song is chosen now, so the songs of the
    // volume before are neither listed nor added any more.
    followRecorderSelection();
    return selected;
}

void CCdWriter::selChangeSongName()
{
    m_controlsAudition->stop();
    // Without a volume the song names lead nowhere, so they are cleared and the source chooser is
    // given an empty song folder.
    if (m_comboVekDrive->currentIndex() < 0) {
        {
            // The clearing would otherwise report a changed index in the middle of this method.
            const QSignalBlocker block(m_comboSongName);
            m_comboSongName->clear();
        }
        followRecorderSelection();
        return;
    }
    // The chosen index is written through the pointer, when one is set, so that its owner sees it
    // too.
    if (m_pSongNameIdx)
        *m_pSongNameIdx = m_comboSongName->currentIndex();
    m_sources->setSongFolder(selectedSongFolder(), true);
}

void CCdWriter::followRecorderSelection()
{
    // Passes false where a real choice of a song in selChangeSongName passes true; the folder may
    // be empty here.
    m_sources->setSongFolder(selectedSongFolder(), false);
}

// ---- source ---------------------------------------------------------------------------

void CCdWriter::OnRadioDriveVEK()
{
    m_sources->locate(CCdSourceChooser::kLocateRecorder);
}

void CCdWriter::OnRadioDrivePC()
{
    m_sources->locate(CCdSourceChooser::kLocateComputer);
}

// ---- tracks ---------------------------------------------------------------------------

ResultOf<MediaInfo> CCdWriter::askMedium(int drive)
{
    // Reads the medium in the given drive behind a progress dialog. The dialog returns an empty
    // optional when it could not run, and value_or turns that into the busy failure, so callers
    // have just one kind of failure to handle.
    const QString name = QString::fromStdString(m_drives->driveName(drive));
    // While another call is under way the dialog runs nothing and the busy failure stands.
    const ResultOf<MediaInfo> info =
        m_dlgDiscProgress
            ->run(tr("Reading the disc in %1…").arg(name), CDiscProgressDialog::Kind::Query,
                  discMediumJob(m_disc), DiscDriveRequest{drive}, m_alerts)
            .value_or(ResultOf<MediaInfo>::failure(cdtext::driveBusyText()));
    // Only a successful reading is passed to the drive chooser; after a failure the caller reports
    // the reason.
    if (info)
        m_drives->mediumRead(drive, info.value());
    return info;
}

// The present count as row means at the end. It is taken before the medium is read, and addFiles
// holds it within the list in case that has become shorter meanwhile.
void CCdWriter::OnButtonTrackAdd()
{
    // The files are read once: alerts below run event loops that may change the table.
    addTrackFiles(m_sources->selectedFiles(), m_listAudioTrack->getItemCount());
}

void CCdWriter::sourceDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The row may no longer name a file, hence the optional. The selection plays no part: just the
    // clicked file is added.
    if (const std::optional<CdTrackFile> file = m_sources->fileAt(index.row()))
        addTrackFiles({*file}, m_listAudioTrack->getItemCount());
}

void CCdWriter::sourcesDropped(const QStringList& names, int row)
{
    // The names mean something only together with the source folder. As the drop is handled later
    // from the queue, the folder is looked at now and not at the moment of the drop.
    if (m_sources->sourceFolder().empty())
        return;
    std::vector<std::string> list;
    for (const QString& name : names)
        list.push_back(name.toStdString());
    addTrackFiles(m_sources->filesNamed(list), row);
}

void CCdWriter::filesDropped(const QStringList& paths, int row)
{
    std::vector<CdTrackFile> files;
    for (const QString& path : paths) {
        // Files from outside bring whole paths, so the source folder does not matter.
        // "/music/a.wav" gets the name "a.wav" and keeps its full path; a path without a slash
        // serves as its own name.
        const std::string p = path.toStdString();
        const auto slash = p.rfind('/');
        files.push_back({slash == std::string::npos ? p : p.substr(slash + 1), p});
    }
    addTrackFiles(files, row);
}

void CCdWriter::addTrackFiles(const std::vector<CdTrackFile>& files, int at)
{
    // Checked before the medium is read, so an empty request does not make the user wait for the
    // drive.
    if (m_drives->driveIdx() < 0 || files.empty()) {
        m_alerts.inform(CCdTrackEditor::kSelectFilesText);
        return;
    }
    // Read anew at every addition, since the disc may have been changed; the free blocks just read
    // set the limit for this addition.
    const ResultOf<MediaInfo> asked = askMedium(m_drives->driveIdx());
    if (!asked) {
        m_alerts.inform(asked.reason());
        return;
    }
    m_tracks->addFiles(files, at, asked.value().freeBlocks);
}

// This and the two methods below do the same as the editor's buttons, for callers that go through
// the panel.
void CCdWriter::OnButtonTrackRemove()
{
    m_tracks->removeSelected();
}

void CCdWriter::OnButtonTrackMoveUp()
{
    m_tracks->moveUp();
}

void CCdWriter::OnButtonTrackMoveDown()
{
    m_tracks->moveDown();
}

// ---- burn -----------------------------------------------------------------------------

std::string CCdWriter::defaultCuePath(const std::string& suggested)
{
    // Cancelling the dialog gives an empty path, which chooseImagePath takes as giving up.
    const QString path =
        QFileDialog::getSaveFileName(window(), tr("Save the Disc Image"), QString::fromStdString(suggested),
                                     tr("CUE sheets (*.cue)"), nullptr,
                                     QFileDialog::DontConfirmOverwrite);  // both files are asked about below
    return path.toStdString();
}

std::string CCdWriter::chooseImagePath()
{
    // Until a computer folder is known, the suggestion is disc.cue in the home folder.
    const std::string folder = pcDirectoryPath().empty() ? QDir::homePath().toStdString() : pcDirectoryPath();
    const std::string suggested = folder + "/disc.cue";
    std::string cue = m_chooseCuePath ? m_chooseCuePath(suggested) : defaultCuePath(suggested);
    if (cue.empty())
        return {};
    // The command line's rule: a name ending in ".cue" in any case is kept as it is.
    cue = cdimage::withCueExtension(cue);
    // An image is two files, the sheet and its data, and either may be there already. Each
    // existing one is asked about, and a single refusal gives an empty path, which ends the burn
    // before anything is written.
    for (const std::string& path : {cue, cdimage::binPathFor(cue)}) {
        if (m_fs.exists(path) &&
            !m_alerts.confirm("The disc image file " + path + " already exists.", "Replace it?"))
            return {};
    }
    return cue;
}

void CCdWriter::OnButtonBurn()
{
    if (m_listAudioTrack->getItemCount() == 0 || !currentDrive().isSet())
        return;
    // Index and drive are copied before the first dialog, so the burn stays with the drive chosen
    // at the click even if the selection changes while a dialog is open.
    const int drive = currentDrive().index();
    const DiscDrive device = *currentDrive().drive();

    const ResultOf<MediaInfo> asked = askMedium(drive);
    if (!asked) {
        m_alerts.inform(asked.reason());
        return;
    }
    // Refers into asked, which has to live as long as the plans below use it.
    const MediaInfo& media = asked.value();
    // Measured again with the pre-gaps as they now are: the field may have raised them
    // past what Add counted.
    std::vector<CdTrackEntry> list;
    // The length is given as 0, because CdBurnPlan::make measures the files itself through m_disc;
    // path, pre-gap and title are what the list contributes.
    for (int i = 0; i < m_listAudioTrack->getItemCount(); ++i)
        list.push_back(CdTrackEntry{m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::FilePath), 0,
                                    m_listAudioTrack->getPreGapValue(i),
                                    m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::Title)});
    CdBurnPlan plan = CdBurnPlan::make(m_disc, list, media.freeBlocks);
    if (plan.outcome() == CdBurnPlan::Outcome::Empty)
        return;
    // Tracks below the minimum length are a question and not a refusal: the user may have them
    // padded.
    if (plan.outcome() == CdBurnPlan::Outcome::ShortTrack) {
        // Measured just now: the list shows which tracks are short as the question names them.
        for (int i = 0; i < m_listAudioTrack->getItemCount(); ++i)
            m_listAudioTrack->setShortTrack(false, i);
        // The flags were all cleared first, so a track that is no longer short loses its mark.
        // Numbers start at 1 and rows at 0: track 3 is row 2.
        for (const CdBurnPlan::Short& s : plan.shortTracks())
            m_listAudioTrack->setShortTrack(true, static_cast<int>(s.number) - 1);
        const AlertSpec question = cdtext::shortTrackQuestion(plan.message(), plan.shortTracks().size());
        // An answer other than 1 ends the burn without a further message.
        if (m_alerts.show(question) != 1)
            return;
        // The whole plan is made again with padding allowed, from the same list and free blocks.
        // The check below therefore covers the padded plan as well as one that needed no question.
        plan = CdBurnPlan::make(m_disc, list, media.freeBlocks, CdBurnPlan::ShortTracks::Pad);
    }
    if (!plan.ready()) {
        m_alerts.inform(plan.message(), plan.detail());
        return;
    }

    // A simulated image is a dry run that writes no file: nowhere to choose.
    const bool simulate = m_checkSimulate->isChecked();
    // Stays empty for a real drive and for a simulated image; the plan's request is given it
    // either way.
    std::string cue;
    // The name is asked for after the plan has passed, so nobody chooses a file for a disc that
    // cannot be written.
    if (device.isImage && !simulate) {
        cue = chooseImagePath();
        if (cue.empty())
            return;
    }
    // Everything the burn needs, read from the widgets before it starts.
    DiscBurnRequest request{drive, plan.request(cue)};
    // The request holds its own copies of the texts, so later typing in the fields does not reach
    // the running job.
    request.burn.title = m_textDiscTitle->text().toStdString();
    request.burn.performer = m_textDiscPerformer->text().toStdString();
    request.burn.simulate = simulate;
    const QString name = QString::fromStdString(device.name());
    // Four texts, from image or real drive and from simulated or not. The one for a written image
    // names the file, those for a real drive name the drive.
    const QString text = device.isImage
                             ? (simulate ? tr("Checking the disc image (nothing is written)")
                                         : tr("Writing the disc image %1").arg(QString::fromStdString(cue)))
                             : (simulate ? tr("Simulating a burn in %1 (the laser stays off)").arg(name)
                                         : tr("Burning the disc in %1").arg(name));
    // As in askMedium, an empty optional means that the dialog ran nothing, and it becomes a busy
    // failure.
    const Result result =
        m_dlgDiscProgress
            ->run(text, CDiscProgressDialog::Kind::Operation, discBurnJob(m_disc), request, m_alerts)
            .value_or(Result::failure(cdtext::driveBusyText()));
    // Success and failure are both reported here, so each burn that got this far ends with one
    // message.
    m_alerts.show(cdtext::burnResult(result, plan.job(device.isImage, simulate)));
}

}  // namespace sonnelo
