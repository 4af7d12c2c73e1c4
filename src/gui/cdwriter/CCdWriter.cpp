#include "gui/cdwriter/CCdWriter.h"

#include "gui/shell/Settings.h"

#include "cd/CdBurnPlan.h"
#include "cd/CdImageName.h"
#include "cd/CdMessages.h"
#include "cd/CdSourceListing.h"
#include "cd/CdTrackMeasure.h"
#include "cd/CdTrackPlan.h"
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/cdwriter/CCdWriterWaveFileList.h"
#include "gui/cdwriter/CDiscProgressDialog.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CPopupComboBox.h"
#include "gui/widgets/TableColumns.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"
#include "recorder/RecorderSong.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace sonnelo {

namespace {

constexpr const char* kSelectFilesText = "Please select wave files first.";
constexpr const char* kCannotMoveUpText = "Cannot move the track up further.";
constexpr const char* kCannotMoveDownText = "Cannot move the track down further.";

QTableView* makeTable(QAbstractItemModel* model, const char* name)
{
    auto* table = new QTableView;
    table->setObjectName(QString::fromLatin1(name));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

// The pre-gap cell edits as a spin box of whole seconds, 0 to 99.
class PreGapDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QSpinBox(parent);
        box->setObjectName(QStringLiteral("preGapEditor"));
        box->setRange(0, CCdWriterTrackList::kMaxPreGapEdit);
        box->setFrame(false);
        return box;
    }
};

}  // namespace

CCdWriter::CCdWriter(FileSystem& fs, Alerts& alerts, DiscRecording& disc, QWidget* parent)
    : CRecorderPanel(fs, parent)
    , m_alerts(alerts)
    , m_disc(disc)
{
    buildControls();
    buildTables();
    layOutPage();
    m_dlgDiscProgress = new CDiscProgressDialog(m_disc, this);
    wireSignals();
    awakeFromNib();
}

void CCdWriter::buildControls()
{
    m_buttonLocatePC = new QRadioButton(tr("Computer folder"));
    m_buttonLocatePC->setObjectName(QStringLiteral("locatePC"));
    m_buttonLocateVEK = new QRadioButton(tr("Recorder song (2mix folder)"));
    m_buttonLocateVEK->setObjectName(QStringLiteral("locateVEK"));
    auto* locateGroup = new QButtonGroup(this);
    locateGroup->addButton(m_buttonLocatePC, 0);
    locateGroup->addButton(m_buttonLocateVEK, 1);
    m_buttonLocatePC->setChecked(true);

    m_textVekDrive = new QLabel(tr("Recorder:"));
    m_textSongName = new QLabel(tr("Song:"));
    m_textSourceFolder = new QLabel;
    m_textSourceFolder->setTextFormat(Qt::PlainText);
    m_textSourceFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textSourceFolder->setWordWrap(true);

    m_buttonTrackAdd = new QPushButton(tr("Add"));
    m_buttonTrackAdd->setObjectName(QStringLiteral("trackAdd"));
    m_buttonTrackRemove = new QPushButton(tr("Remove"));
    m_buttonTrackRemove->setObjectName(QStringLiteral("trackRemove"));
    m_buttonTrackUp = new QPushButton(tr("Move Up"));
    m_buttonTrackUp->setObjectName(QStringLiteral("trackUp"));
    m_buttonTrackDown = new QPushButton(tr("Move Down"));
    m_buttonTrackDown->setObjectName(QStringLiteral("trackDown"));
    m_buttonBurn = new QPushButton(tr("Burn"));
    m_buttonBurn->setObjectName(QStringLiteral("burn"));

    m_textPreGap = new QLineEdit;
    m_textPreGap->setObjectName(QStringLiteral("preGap"));
    m_textPreGap->setMaximumWidth(80);
    m_textDiscTitle = new QLineEdit;
    m_textDiscTitle->setObjectName(QStringLiteral("discTitle"));
    m_textDiscPerformer = new QLineEdit;
    m_textDiscPerformer->setObjectName(QStringLiteral("discPerformer"));
    m_checkSimulate = new QCheckBox(tr("Simulate"));
    m_checkSimulate->setObjectName(QStringLiteral("simulate"));
    m_comboCdDrive = new CPopupComboBox;
    m_comboCdDrive->setObjectName(QStringLiteral("cdDrive"));
    m_comboCdDrive->setMinimumContentsLength(24);
    m_textDriveProblem = new QLabel;
    m_textDriveProblem->setTextFormat(Qt::PlainText);
    m_textDriveProblem->setWordWrap(true);
    m_textDriveProblem->setVisible(false);
}

void CCdWriter::buildTables()
{
    m_listWaveFile = new CCdWriterWaveFileList(this);
    m_tableWaveFile = makeTable(m_listWaveFile, "waveFiles");
    fitColumnsToWidth(*m_tableWaveFile, {static_cast<int>(CCdWriterWaveFileList::Column::FileName)});

    m_listAudioTrack = new CCdWriterTrackList(this);
    m_tableAudioTrack = makeTable(m_listAudioTrack, "audioTracks");
    using Track = CCdWriterTrackList::Column;
    fitColumnsToWidth(*m_tableAudioTrack,
                      {static_cast<int>(Track::FileName), static_cast<int>(Track::FilePath),
                       static_cast<int>(Track::Title)});
    // The title, last in the model, is shown after the track number and edited in place.
    m_tableAudioTrack->horizontalHeader()->moveSection(static_cast<int>(Track::Title), 1);
    m_tableAudioTrack->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tableAudioTrack->setItemDelegateForColumn(static_cast<int>(Track::PreGap),
                                                new PreGapDelegate(m_tableAudioTrack));

    // Source rows drag onto the track list, which takes files from a file manager too and
    // reorders its own rows. Every drag copies (see the model).
    m_tableWaveFile->setDragEnabled(true);
    m_tableWaveFile->setDragDropMode(QAbstractItemView::DragOnly);
    m_tableWaveFile->setDefaultDropAction(Qt::CopyAction);
    m_tableAudioTrack->setDragEnabled(true);
    m_tableAudioTrack->setAcceptDrops(true);
    m_tableAudioTrack->setDropIndicatorShown(true);
    m_tableAudioTrack->setDragDropOverwriteMode(false);
    m_tableAudioTrack->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableAudioTrack->setDefaultDropAction(Qt::CopyAction);
    m_tableAudioTrack->installEventFilter(this);

    m_barCapacity = new QProgressBar;
    m_barCapacity->setObjectName(QStringLiteral("capacity"));
    m_barCapacity->setRange(0, 1000);
    m_barCapacity->setTextVisible(true);
    m_barCapacity->setAlignment(Qt::AlignCenter);
}

void CCdWriter::layOutPage()
{
    auto* locateRow = new QHBoxLayout;
    locateRow->addWidget(m_buttonLocatePC);
    locateRow->addWidget(m_buttonLocateVEK);
    locateRow->addStretch();
    auto* recorderRow = new QHBoxLayout;
    recorderRow->addWidget(m_textVekDrive);
    recorderRow->addWidget(m_comboVekDrive, 1);
    recorderRow->addSpacing(12);
    recorderRow->addWidget(m_textSongName);
    recorderRow->addWidget(m_comboSongName, 1);
    auto* form = new QFormLayout;
    form->addRow(tr("Source:"), locateRow);
    form->addRow(QString(), recorderRow);
    form->addRow(tr("Folder:"), CChooseFolderButton::rowWith(m_textSourceFolder));

    auto* trackButtons = new QVBoxLayout;
    trackButtons->addStretch();
    trackButtons->addWidget(m_buttonTrackAdd);
    trackButtons->addWidget(m_buttonTrackRemove);
    trackButtons->addSpacing(12);
    trackButtons->addWidget(m_buttonTrackUp);
    trackButtons->addWidget(m_buttonTrackDown);
    trackButtons->addStretch();

    auto* waveColumn = new QVBoxLayout;
    waveColumn->addWidget(new QLabel(tr("Audio files (converted to 16-bit stereo 44.1 kHz as needed):")));
    waveColumn->addWidget(m_tableWaveFile);
    auto* trackColumn = new QVBoxLayout;
    trackColumn->addWidget(new QLabel(tr("Tracks of the disc:")));
    trackColumn->addWidget(m_tableAudioTrack);
    trackColumn->addWidget(m_barCapacity);
    auto* lists = new QHBoxLayout;
    lists->addLayout(waveColumn, 2);
    lists->addLayout(trackButtons);
    lists->addLayout(trackColumn, 3);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(tr("Album title:")));
    textRow->addWidget(m_textDiscTitle, 1);
    textRow->addSpacing(12);
    textRow->addWidget(new QLabel(tr("Performer:")));
    textRow->addWidget(m_textDiscPerformer, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Pre-gap:")));
    bottom->addWidget(m_textPreGap);
    bottom->addWidget(new QLabel(tr("seconds")));
    bottom->addSpacing(24);
    bottom->addWidget(new QLabel(tr("CD drive:")));
    bottom->addWidget(m_comboCdDrive, 1);
    bottom->addSpacing(12);
    bottom->addWidget(m_checkSimulate);
    bottom->addWidget(m_buttonBurn);

    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addLayout(lists, 1);
    page->addLayout(textRow);
    page->addLayout(bottom);
    page->addWidget(m_textDriveProblem);
}

void CCdWriter::wireSignals()
{
    connect(m_buttonLocatePC, &QRadioButton::clicked, this, &CCdWriter::OnRadioDrivePC);
    connect(m_buttonLocateVEK, &QRadioButton::clicked, this, &CCdWriter::OnRadioDriveVEK);
    connect(m_buttonTrackAdd, &QPushButton::clicked, this, &CCdWriter::OnButtonTrackAdd);
    connect(m_buttonTrackRemove, &QPushButton::clicked, this, &CCdWriter::OnButtonTrackRemove);
    connect(m_buttonTrackUp, &QPushButton::clicked, this, &CCdWriter::OnButtonTrackMoveUp);
    connect(m_buttonTrackDown, &QPushButton::clicked, this, &CCdWriter::OnButtonTrackMoveDown);
    connect(m_buttonBurn, &QPushButton::clicked, this, &CCdWriter::OnButtonBurn);
    connect(m_comboSongName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { songSelectionChanged(); });
    connect(m_comboCdDrive, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CCdWriter::cdDriveSelectionChanged);
    connect(m_comboVekDrive, &CPopupComboBox::willDismiss, this, [this] { volumeDismissed(); });
    // Only the user's typing: the program's own setText must not spread one pre-gap
    // over every selected track.
    connect(m_textPreGap, &QLineEdit::textEdited, this, &CCdWriter::preGapEdited);
    connect(m_tableAudioTrack->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(m_tableWaveFile->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(m_tableWaveFile, &QTableView::doubleClicked, this, &CCdWriter::sourceDoubleClicked);
    // Queued: adding reads the medium and may alert, which must not run inside the
    // drag-and-drop of the window system.
    connect(m_listAudioTrack, &CCdWriterTrackList::sourcesDropped, this, &CCdWriter::sourcesDropped,
            Qt::QueuedConnection);
    connect(m_listAudioTrack, &CCdWriterTrackList::filesDropped, this, &CCdWriter::filesDropped,
            Qt::QueuedConnection);
    // Every change of the list, whichever way it came, and an in-place pre-gap edit too.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_listAudioTrack, signal, this, [this] { updateCapacity(); });
    connect(m_listAudioTrack, &QAbstractItemModel::rowsMoved, this, [this] { updateCapacity(); });
    connect(m_listAudioTrack, &QAbstractItemModel::modelReset, this, [this] { updateCapacity(); });
    connect(m_listAudioTrack, &QAbstractItemModel::dataChanged, this, [this] {
        updateCapacity();
        // The field shows a pre-gap edited in its cell, but never rewrites what is being
        // typed into it ("" stays empty, "007" stays).
        if (!m_preGapFieldTypingFlg)
            tableViewSelectionDidChange();
    });
}

CCdWriter::~CCdWriter()
{
    // The scan may still be asking the system; its answer is dropped with this object.
    m_threadScan.join();
}

void CCdWriter::awakeFromNib()
{
    m_buttonTrackAdd->setEnabled(false);
    m_buttonBurn->setEnabled(false);
    m_buttonTrackRemove->setEnabled(false);
    m_buttonTrackUp->setEnabled(false);
    m_buttonTrackDown->setEnabled(false);
    setSourceControls();
    updateCapacity();

    startDriveScan();
}

void CCdWriter::startDriveScan()
{
    // The drive scan takes seconds with a real drive: off the UI thread, the list is
    // filled when it ends.
    m_comboCdDrive->setEnabled(false);
    m_comboCdDrive->setPlaceholderText(tr("Looking for CD drives…"));
    m_threadScan.start(
        [this] {
            m_arrayScannedDrive = m_disc.drives();
            m_strScanProblem = m_disc.drivesProblem();
        },
        [this] { listDrives(); });
}

void CCdWriter::listDrives()
{
    m_arrayDrive = m_arrayScannedDrive;
    const std::string problem = m_strScanProblem;
    {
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
        for (std::size_t i = 0; i < m_arrayDrive.size(); ++i) {
            if (!remembered.empty() && m_arrayDrive[i].name() == remembered) {
                chosen = static_cast<int>(i);
                break;
            }
        }
        const QSignalBlocker block(m_comboCdDrive);
        m_comboCdDrive->setCurrentIndex(chosen);
        m_driveIdx = chosen;
        g_devDrive.set(chosen, m_arrayDrive[static_cast<std::size_t>(chosen)]);
    } else {
        m_driveIdx = -1;
        g_devDrive.clear();
    }
    m_textDriveProblem->setText(QString::fromStdString(problem));
    m_textDriveProblem->setVisible(!problem.empty());
    m_drivesListedFlg = true;
}

void CCdWriter::cdDriveSelectionChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(m_arrayDrive.size()))
        return;
    m_driveIdx = index;
    g_devDrive.set(index, m_arrayDrive[static_cast<std::size_t>(index)]);
    m_mediaInfo.reset();  // another drive: its medium is not known yet
    updateCapacity();
    // Only the user's choice is remembered, never the first drive taken by default.
    QSettings store(QString::fromLatin1(settings::kOrganisation),
                    QString::fromLatin1(settings::kApplication));
    store.setValue(QString::fromLatin1(settings::kLastCdDrive),
                   QString::fromStdString(g_devDrive.drive()->name()));
}

void CCdWriter::setCuePathChooser(CuePathChooser chooser)
{
    m_chooseCuePath = std::move(chooser);
}

// ---- panel contract ------------------------------------------------------------------

int CCdWriter::songNameComboSetCurSel(int index)
{
    const int count = m_comboSongName->count();
    if (count > 0 && index >= -1 && index < count) {
        {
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
    m_strPcDirectoryPath = path;
    m_strVekDirectoryPath = selectedSongFolder();
    cwWaveListEnumItem();
}

// ---- recorder volume and song ----------------------------------------------------------

void CCdWriter::songSelectionChanged()
{
    if (m_isInit || m_comboSongName->currentIndex() < 0)
        return;
    selChangeSongName();
}

void CCdWriter::volumeDismissed()
{
    if (m_comboVekDrive->currentIndex() < 0 && m_pVekDriveIdx && *m_pVekDriveIdx >= 0 &&
        *m_pVekDriveIdx < m_comboVekDrive->count())
        m_comboVekDrive->setCurrentIndex(*m_pVekDriveIdx);
}

std::string CCdWriter::selectedSongFolder() const
{
    // Nothing chosen: no recorder path, so nothing of "/2mix" is ever listed.
    const std::string volume = volumeFolder();
    if (volume.empty() || m_comboSongName->currentIndex() < 0)
        return {};
    return RecorderSong(volume, m_comboSongName->currentText().toStdString()).folder();
}

bool CCdWriter::selChangeVekDrive()
{
    const bool selected = listSongsOfSelectedVolume();
    // Another volume, none, or a rescan: no song is chosen now, so the songs of the
    // volume before are neither listed nor added any more.
    followRecorderSelection();
    return selected;
}

void CCdWriter::selChangeSongName()
{
    if (m_comboVekDrive->currentIndex() < 0) {
        {
            const QSignalBlocker block(m_comboSongName);
            m_comboSongName->clear();
        }
        followRecorderSelection();
        return;
    }
    if (m_pSongNameIdx)
        *m_pSongNameIdx = m_comboSongName->currentIndex();
    m_strVekDirectoryPath = selectedSongFolder();
    cwWaveListEnumItem();
}

void CCdWriter::followRecorderSelection()
{
    const std::string folder = selectedSongFolder();
    if (folder == m_strVekDirectoryPath)
        return;
    m_strVekDirectoryPath = folder;
    // The computer folder's listing and its selection stay while it is the one shown.
    if (m_driveLocate == 1)
        cwWaveListEnumItem();
}

// ---- source ---------------------------------------------------------------------------

std::string CCdWriter::sourceFolder() const
{
    if (m_driveLocate == 1)
        return m_strVekDirectoryPath.empty() ? std::string() : layout::mixFolder(m_strVekDirectoryPath);
    return m_strPcDirectoryPath;
}

void CCdWriter::cwWaveListEnumItem()
{
    m_listWaveFile->deleteAllItems();
    const std::string folder = sourceFolder();
    for (const cdsource::CdSourceFile& file : cdsource::listCdSources(m_fs, folder))
        m_listWaveFile->addItem(file.name, file.format);
    m_listWaveFile->reloadData();
    m_textSourceFolder->setText(QString::fromStdString(folder));
    m_buttonTrackAdd->setEnabled(m_listWaveFile->getItemCount() > 0);
}

void CCdWriter::setSourceControls()
{
    const bool recorder = m_driveLocate == 1;
    // A disabled caption is drawn gray, an enabled one in the text colour.
    m_textVekDrive->setEnabled(recorder);
    m_textSongName->setEnabled(recorder);
    m_comboVekDrive->setEnabled(recorder);
    m_comboSongName->setEnabled(recorder);
    // The recorder source is the song's 2mix folder: no computer folder to choose.
    if (auto* chooser = findChild<CChooseFolderButton*>())
        chooser->setEnabled(!recorder);
}

void CCdWriter::OnRadioDriveVEK()
{
    m_driveLocate = 1;
    m_buttonLocateVEK->setChecked(true);
    setSourceControls();
    cwWaveListEnumItem();
}

void CCdWriter::OnRadioDrivePC()
{
    m_driveLocate = 0;
    m_buttonLocatePC->setChecked(true);
    setSourceControls();
    cwWaveListEnumItem();
}

// ---- tracks ---------------------------------------------------------------------------

ResultOf<MediaInfo> CCdWriter::askMedium(int drive)
{
    ResultOf<MediaInfo> info = ResultOf<MediaInfo>::failure(cdtext::driveBusyText());
    const QString name = drive >= 0 && drive < static_cast<int>(m_arrayDrive.size())
                             ? QString::fromStdString(m_arrayDrive[static_cast<std::size_t>(drive)].name())
                             : QString();
    // While another call is under way the dialog runs nothing and the busy failure stands.
    m_dlgDiscProgress->run(tr("Reading the disc in %1…").arg(name), CDiscProgressDialog::Kind::Query,
                           [&](const std::atomic<bool>&) { info = m_disc.mediaInfo(drive); });
    if (info && drive == m_driveIdx) {
        m_mediaInfo = info.value();
        updateCapacity();
    }
    return info;
}

QItemSelectionModel& CCdWriter::trackSelection() const
{
    return *m_tableAudioTrack->selectionModel();
}

QItemSelectionModel& CCdWriter::waveSelection() const
{
    return *m_tableWaveFile->selectionModel();
}

void CCdWriter::updateTrackButtons()
{
    const int count = m_listAudioTrack->getItemCount();
    m_buttonTrackRemove->setEnabled(count > 0);
    m_buttonBurn->setEnabled(count > 0);
    // One track has nowhere to move.
    m_buttonTrackUp->setEnabled(count > 1);
    m_buttonTrackDown->setEnabled(count > 1);
}

void CCdWriter::OnButtonTrackAdd()
{
    // The rows are read once: alerts below run event loops that may change the table.
    const std::vector<int> sources = m_listWaveFile->selectedRows(waveSelection());
    const std::string folder = sourceFolder();
    if (sources.empty() || folder.empty()) {
        m_alerts.inform(kSelectFilesText);
        return;
    }
    std::vector<TrackFile> files;
    for (int row : sources) {
        const std::string name = m_listWaveFile->getItemText(row, CCdWriterWaveFileList::Column::FileName);
        files.push_back({name, folder + "/" + name});
    }
    addTrackFiles(files, m_listAudioTrack->getItemCount());
}

void CCdWriter::sourceDoubleClicked(const QModelIndex& index)
{
    const std::string folder = sourceFolder();
    if (!index.isValid() || folder.empty() || index.row() >= m_listWaveFile->getItemCount())
        return;
    const std::string name =
        m_listWaveFile->getItemText(index.row(), CCdWriterWaveFileList::Column::FileName);
    addTrackFiles({{name, folder + "/" + name}}, m_listAudioTrack->getItemCount());
}

void CCdWriter::sourcesDropped(const QStringList& names, int row)
{
    const std::string folder = sourceFolder();
    if (folder.empty())
        return;
    std::vector<TrackFile> files;
    for (const QString& name : names)
        files.push_back({name.toStdString(), folder + "/" + name.toStdString()});
    addTrackFiles(files, row);
}

void CCdWriter::filesDropped(const QStringList& paths, int row)
{
    std::vector<TrackFile> files;
    for (const QString& path : paths) {
        const std::string p = path.toStdString();
        const auto slash = p.rfind('/');
        files.push_back({slash == std::string::npos ? p : p.substr(slash + 1), p});
    }
    addTrackFiles(files, row);
}

void CCdWriter::addTrackFiles(const std::vector<TrackFile>& files, int at)
{
    if (m_driveIdx < 0 || files.empty()) {
        m_alerts.inform(kSelectFilesText);
        return;
    }
    const ResultOf<MediaInfo> asked = askMedium(m_driveIdx);
    if (!asked) {
        m_alerts.inform(asked.reason());
        return;
    }
    const MediaInfo& media = asked.value();

    // The list as it stands, measured again; a file that cannot be used counts 0.
    std::vector<CdTrackEntry> list;
    for (int i = 0; i < m_listAudioTrack->getItemCount(); ++i) {
        const std::string path = m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::FilePath);
        const std::optional<AudioTrack> audio = m_disc.audioTrackForFile(path);
        const std::uint64_t blocks = audio ? audio->lengthBlocks() : 0;
        m_mapLengthBlocks[path] = blocks;
        m_listAudioTrack->setShortTrack(audio && cdplan::isShortTrack(audio->dataBytes), i);
        list.push_back(CdTrackEntry{path, blocks, m_listAudioTrack->getPreGapValue(i)});
    }
    CdTrackAdder adder(media.freeBlocks, list);

    // The alerts below run event loops: the row is held within the list as it is then.
    int row = std::clamp(at, 0, m_listAudioTrack->getItemCount());
    for (const TrackFile& file : files) {
        row = std::clamp(row, 0, m_listAudioTrack->getItemCount());
        const std::optional<AudioTrack> audio = m_disc.audioTrackForFile(file.path);
        if (!audio) {
            // Gone, changed or not audio: say which, and go on with the others.
            m_alerts.inform(CdBurnPlan::missingFileText(static_cast<std::size_t>(row) + 1, file.path,
                                                        checkAudioTrack(file.path).reason));
            continue;
        }
        const CdTrackAdder::Verdict verdict = adder.offer(audio->lengthBlocks());
        if (verdict == CdTrackAdder::Verdict::TooLarge) {
            m_alerts.inform(CdTrackAdder::verdictText(verdict),
                            cdplan::tooLargeDetail(adder.offeredBlocks(), adder.freeBlocks()));
            break;
        }
        if (verdict != CdTrackAdder::Verdict::Accept) {
            m_alerts.inform(CdTrackAdder::verdictText(verdict));
            break;
        }
        m_mapLengthBlocks[file.path] = audio->lengthBlocks();
        m_listAudioTrack->insertItem(std::to_string(row + 1), file.name, file.path,
                                     cdplan::timeText(audio->dataBytes), row);
        m_listAudioTrack->setShortTrack(cdplan::isShortTrack(audio->dataBytes), row);
        ++row;
    }
    m_listAudioTrack->renumber();  // the tracks after an insertion move down
    updateTrackButtons();
}

void CCdWriter::updateCapacity()
{
    std::vector<CdTrackEntry> list;
    for (int i = 0; i < m_listAudioTrack->getItemCount(); ++i) {
        const auto found =
            m_mapLengthBlocks.find(m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::FilePath));
        list.push_back(CdTrackEntry{
            {}, found == m_mapLengthBlocks.end() ? 0 : found->second, m_listAudioTrack->getPreGapValue(i)});
    }
    const std::uint64_t total = cdplan::listBlocks(list);
    // "No medium": none read yet, or the drive said there is none.
    const bool medium = m_mediaInfo && (!m_mediaInfo->type.empty() || m_mediaInfo->freeBlocks > 0);
    const std::uint32_t free = medium ? m_mediaInfo->freeBlocks : 0;
    const double fraction = medium ? cdplan::capacityFraction(total, free) : 0.0;
    m_barCapacity->setValue(static_cast<int>(std::min(fraction, 1.0) * m_barCapacity->maximum()));
    const bool over = medium && cdplan::overCapacity(total, free);
    const int shortCount = m_listAudioTrack->shortTrackCount();
    const std::string shortNote = cdplan::shortTracksNote(static_cast<std::size_t>(shortCount));
    std::string text = cdplan::capacityText(total, medium, free);
    if (!shortNote.empty())
        text += ", " + shortNote;
    m_barCapacity->setFormat(QString::fromStdString(text));
    // Past the end the bar turns red: its chunk and its text; a short track turns its
    // text the track list's warning colour. A palette with no role set takes the
    // panel's again.
    QPalette palette;
    if (over) {
        palette.setColor(QPalette::Highlight, QColor(0xc0, 0x1c, 0x28));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        palette.setColor(QPalette::Text, QColor(0xc0, 0x1c, 0x28));
        palette.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    } else if (shortCount > 0) {
        palette.setColor(QPalette::Text, QColor(CCdWriterTrackList::kShortTrackColor));
        palette.setColor(QPalette::WindowText, QColor(CCdWriterTrackList::kShortTrackColor));
    }
    m_barCapacity->setPalette(palette);
    m_barCapacity->setProperty("overCapacity", over);
    m_barCapacity->setProperty("shortTracks", shortCount);
    std::string tip = over ? cdplan::tooLargeDetail(total, free) : std::string();
    if (!shortNote.empty())
        tip += (tip.empty() ? "" : "\n") + shortNote + ", the CD's minimum.";
    m_barCapacity->setToolTip(QString::fromStdString(tip));
}

bool CCdWriter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tableAudioTrack && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A cell being edited has the key first and keeps it.
        OnButtonTrackRemove();
        return true;
    }
    return CRecorderPanel::eventFilter(watched, event);
}

void CCdWriter::OnButtonTrackRemove()
{
    m_listAudioTrack->deleteSelectedItems(trackSelection());
    m_listAudioTrack->reloadData();
    updateTrackButtons();
    tableViewSelectionDidChange();
}

void CCdWriter::OnButtonTrackMoveUp()
{
    const std::vector<int> rows = m_listAudioTrack->selectedRows(trackSelection());
    if (rows.empty())
        return;
    if (rows.front() == 0) {
        m_alerts.inform(kCannotMoveUpText);
        return;
    }
    // Lowest first: each track takes the place of the unselected one above it.
    for (int i : rows) {
        m_listAudioTrack->moveItemPosition(i, i - 1);
        m_listAudioTrack->deselectItem(trackSelection(), i);
        m_listAudioTrack->selectItem(trackSelection(), i - 1, true);
    }
    m_listAudioTrack->reloadData();
    tableViewSelectionDidChange();
}

void CCdWriter::OnButtonTrackMoveDown()
{
    const std::vector<int> rows = m_listAudioTrack->selectedRows(trackSelection());
    const int last = rows.empty() ? -1 : rows.back();
    // An empty list meets this too (-1 both).
    if (last == m_listAudioTrack->getItemCount() - 1) {
        m_alerts.inform(kCannotMoveDownText);
        return;
    }
    if (rows.empty())
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_listAudioTrack->moveItemPosition(*it, *it + 1);
        m_listAudioTrack->deselectItem(trackSelection(), *it);
        m_listAudioTrack->selectItem(trackSelection(), *it + 1, true);
    }
    m_listAudioTrack->reloadData();
    tableViewSelectionDidChange();
}

void CCdWriter::preGapEdited(const QString& text)
{
    const std::vector<int> rows = m_listAudioTrack->selectedRows(trackSelection());
    if (rows.empty()) {
        m_textPreGap->clear();
        return;
    }
    const std::string digits = cdplan::preGapDigits(text.toStdString());
    if (digits != text.toStdString())
        m_textPreGap->setText(QString::fromStdString(digits));
    const QScopedValueRollback<bool> typing(m_preGapFieldTypingFlg, true);
    for (int i : rows) {
        m_listAudioTrack->setPreGapString(digits, i);
        m_listAudioTrack->reloadData();
    }
}

void CCdWriter::tableViewSelectionDidChange()
{
    const int first = m_listAudioTrack->getFirstSelectedItemPosition(trackSelection());
    const QString text =
        first >= 0 ? QString::fromStdString(m_listAudioTrack->getPreGapString(first)) : QString();
    if (m_textPreGap->text() != text)
        m_textPreGap->setText(text);
}

// ---- burn -----------------------------------------------------------------------------

std::string CCdWriter::defaultCuePath(const std::string& suggested)
{
    const QString path =
        QFileDialog::getSaveFileName(window(), tr("Save the Disc Image"), QString::fromStdString(suggested),
                                     tr("CUE sheets (*.cue)"), nullptr,
                                     QFileDialog::DontConfirmOverwrite);  // both files are asked about below
    return path.toStdString();
}

std::string CCdWriter::chooseImagePath()
{
    const std::string folder =
        m_strPcDirectoryPath.empty() ? QDir::homePath().toStdString() : m_strPcDirectoryPath;
    const std::string suggested = folder + "/disc.cue";
    std::string cue = m_chooseCuePath ? m_chooseCuePath(suggested) : defaultCuePath(suggested);
    if (cue.empty())
        return {};
    // The command line's rule: a name ending in ".cue" in any case is kept as it is.
    cue = cdimage::withCueExtension(cue);
    for (const std::string& path : {cue, cdimage::binPathFor(cue)}) {
        if (m_fs.exists(path) &&
            !m_alerts.confirm("The disc image file " + path + " already exists.", "Replace it?"))
            return {};
    }
    return cue;
}

void CCdWriter::OnButtonBurn()
{
    if (m_listAudioTrack->getItemCount() == 0 || !g_devDrive.isSet())
        return;
    const int drive = g_devDrive.index();
    const DiscDrive device = *g_devDrive.drive();

    const ResultOf<MediaInfo> asked = askMedium(drive);
    if (!asked) {
        m_alerts.inform(asked.reason());
        return;
    }
    const MediaInfo& media = asked.value();
    // Measured again with the pre-gaps as they now are: the field may have raised them
    // past what Add counted.
    std::vector<CdTrackEntry> list;
    for (int i = 0; i < m_listAudioTrack->getItemCount(); ++i)
        list.push_back(CdTrackEntry{m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::FilePath), 0,
                                    m_listAudioTrack->getPreGapValue(i),
                                    m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::Title)});
    CdBurnPlan plan = CdBurnPlan::make(m_disc, list, media.freeBlocks);
    if (plan.outcome() == CdBurnPlan::Outcome::Empty)
        return;
    if (plan.outcome() == CdBurnPlan::Outcome::ShortTrack) {
        // Measured just now: the list shows which tracks are short as the question names them.
        for (int i = 0; i < m_listAudioTrack->getItemCount(); ++i)
            m_listAudioTrack->setShortTrack(false, i);
        for (const CdBurnPlan::Short& s : plan.shortTracks())
            m_listAudioTrack->setShortTrack(true, static_cast<int>(s.number) - 1);
        const AlertSpec question = cdtext::shortTrackQuestion(plan.message(), plan.shortTracks().size());
        if (m_alerts.show(question) != 1)
            return;
        plan = CdBurnPlan::make(m_disc, list, media.freeBlocks, CdBurnPlan::ShortTracks::Pad);
    }
    if (!plan.ready()) {
        m_alerts.inform(plan.message(), plan.detail());
        return;
    }

    // A simulated image is a dry run that writes no file: nowhere to choose.
    const bool simulate = m_checkSimulate->isChecked();
    std::string cue;
    if (device.isImage && !simulate) {
        cue = chooseImagePath();
        if (cue.empty())
            return;
    }
    BurnRequest request = plan.request(cue);
    request.title = m_textDiscTitle->text().toStdString();
    request.performer = m_textDiscPerformer->text().toStdString();
    request.simulate = simulate;
    const QString name = QString::fromStdString(device.name());
    const QString text = device.isImage
                             ? (simulate ? tr("Checking the disc image (nothing is written)")
                                         : tr("Writing the disc image %1").arg(QString::fromStdString(cue)))
                             : (simulate ? tr("Simulating a burn in %1 (the laser stays off)").arg(name)
                                         : tr("Burning the disc in %1").arg(name));
    Result result = Result::failure(cdtext::driveBusyText());
    m_dlgDiscProgress->run(text, CDiscProgressDialog::Kind::Operation, [&](const std::atomic<bool>& cancel) {
        result = m_disc.burn(drive, request, cancel);
    });
    m_alerts.show(cdtext::burnResult(result, plan.job(device.isImage, simulate)));
}

}  // namespace sonnelo
