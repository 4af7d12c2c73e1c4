#include "gui/export/CPcToVek.h"

#include "audition/ExportFileStream.h"
#include "export/SongName.h"
#include "folders/CWaveFileItem.h"
#include "gui/audition/CAuditionControls.h"
#include "gui/export/CSongNameValidator.h"
#include "gui/shell/CProgressWindow.h"
#include "gui/shell/HeldAlerts.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CLevelAnalyzer.h"
#include "gui/widgets/CPopupComboBox.h"
#include "gui/widgets/CTrackCheckBox.h"
#include "gui/widgets/CWaveFileList.h"
#include "gui/widgets/TableColumns.h"
#include "platform/Alerts.h"
#include "platform/FileSystem.h"
#include "recorder/RecorderLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace sonnelo {

namespace {

const QString kNewSongEntry = QString::fromLatin1(songname::kNewSongEntry);

}  // namespace

CPcToVek::CPcToVek(FileSystem& fs, const Workspace& workspace, Alerts& alerts, QWidget* parent)
    : CRecorderPanel(fs, parent)
    , m_alerts(alerts)
    , m_jobExport(engineJob<ExportJob, ExportRequest>(fs, workspace))
{
    m_comboSongName->setEditable(true);
    // The box's text is the destination: nothing typed goes into the list, and no
    // completion turns a typed name into a listed one.
    m_comboSongName->setInsertPolicy(QComboBox::NoInsert);
    m_comboSongName->setCompleter(nullptr);
    m_comboSongName->setMinimumContentsLength(16);
    // A refused key is said under the box and typing goes on; the hint stays until
    // the text next changes (a program's text that breaks the rules is never refused).
    m_labelSongNameHint = new QLabel;
    m_labelSongNameHint->setObjectName(QStringLiteral("songNameHint"));
    m_labelSongNameHint->setTextFormat(Qt::PlainText);
    auto* validator = new CSongNameValidator(this);
    validator->setOnRefused([this](const QString& hint) { m_labelSongNameHint->setText(hint); });
    m_comboSongName->setValidator(validator);
    connect(m_comboSongName->lineEdit(), &QLineEdit::textChanged, this,
            [this] { m_labelSongNameHint->clear(); });
    // Only the user's keys: the program's texts go through setEditText.
    connect(m_comboSongName->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_strTypedSongName = text; });
    connect(m_comboSongName, &QComboBox::activated, this, [this] { m_strTypedSongName.clear(); });

    m_listWaveFile = new CWaveFileList(this);
    m_tableWaveFile = new QTableView;
    m_tableWaveFile->setObjectName(QStringLiteral("waveFiles"));
    m_tableWaveFile->setModel(m_listWaveFile);
    // A row is picked to be heard; clicked, not on the Tab way down the page.
    m_tableWaveFile->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableWaveFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableWaveFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWaveFile->setFocusPolicy(Qt::ClickFocus);
    m_tableWaveFile->verticalHeader()->hide();
    fitColumnsToWidth(*m_tableWaveFile, {static_cast<int>(CWaveFileList::Column::FileName)});
    m_levels = new CLevelAnalyzer(fs, LevelScope::Peak, LevelStream::File, this);
    m_levels->setOnMeasured([this](const FileLevels& levels) { m_listWaveFile->setLevels(levels); });

    m_matrixTrack = new QButtonGroup(this);
    QHBoxLayout* trackRow = makeTrackMatrix(*m_matrixTrack, layout::kTrackCount);

    m_buttonExport = new QPushButton(tr("Export"));
    m_buttonExport->setObjectName(QStringLiteral("export"));
    m_labelDirectory = new QLabel;
    m_labelDirectory->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labelDirectory->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("From folder:"), CChooseFolderButton::rowWith(m_labelDirectory));
    form->addRow(tr("Tracks:"), trackRow);
    form->addRow(tr("Recorder:"), m_comboVekDrive);
    form->addRow(tr("Song:"), m_comboSongName);
    form->addRow(QString(), m_labelSongNameHint);

    m_controlsAudition = new CAuditionControls;
    m_controlsAudition->setSource([this](QString& why) { return auditionSource(why); });
    m_controlsAudition->listenToKeys(this, {m_tableWaveFile});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_controlsAudition, 1);
    buttons->addStretch();
    buttons->addWidget(m_buttonExport);

    auto* page = new QVBoxLayout(this);
    page->addWidget(m_tableWaveFile, 1);
    page->addLayout(form);
    page->addLayout(buttons);

    // Tab goes down the page as it reads: tracks 1 to 16, volume, song, Export.
    QWidget* previous = nullptr;
    for (QAbstractButton* cell : m_matrixTrack->buttons()) {
        if (previous)
            setTabOrder(previous, cell);
        previous = cell;
    }
    setTabOrder(previous, m_comboVekDrive);
    setTabOrder(m_comboVekDrive, m_comboSongName);
    setTabOrder(m_comboSongName, m_buttonExport);

    connect(m_comboSongName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { songSelectionChanged(); });
    connect(m_comboSongName, &CPopupComboBox::willPopUp, this, [this] { songWillPopUp(); });
    connect(m_comboVekDrive, &CPopupComboBox::willDismiss, this, [this] { volumeDismissed(); });
    // The list closes before the pick is applied: look at the selection once it is.
    connect(m_comboSongName, &CPopupComboBox::willDismiss, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { songDismissed(); }, Qt::QueuedConnection);
    });
    connect(m_buttonExport, &QPushButton::clicked, this, &CPcToVek::OnButtonExport);

    // Nothing to export until a folder with track files has been listed.
    m_buttonExport->setEnabled(false);
    for (QAbstractButton* cell : m_matrixTrack->buttons()) {
        cell->setChecked(false);
        cell->setEnabled(false);
    }
}

int CPcToVek::songNameComboSetCurSel(int index)
{
    const int count = m_comboSongName->count();
    if (count > 0 && index >= -1 && index < count) {
        // A typed name stays, and the box says nothing of the song's name going past.
        const QSignalBlocker quiet(m_strTypedSongName.isEmpty() ? nullptr : m_comboSongName->lineEdit());
        m_comboSongName->setCurrentIndex(index);  // its selection event follows
        fillSongText(m_comboSongName->currentText().toStdString());
    }
    return m_comboSongName->currentIndex();
}

std::vector<std::string> CPcToVek::songItems() const
{
    std::vector<std::string> items;
    for (int i = 0; i < m_comboSongName->count(); ++i)
        items.push_back(m_comboSongName->itemText(i).toStdString());
    return items;
}

std::string CPcToVek::songText() const
{
    return m_comboSongName->currentText().toStdString();
}

void CPcToVek::setSongText(const std::string& text)
{
    m_comboSongName->setEditText(QString::fromStdString(text));
}

void CPcToVek::fillSongText(const std::string& text)
{
    setSongText(m_strTypedSongName.isEmpty() ? text : m_strTypedSongName.toStdString());
}

void CPcToVek::songSelectionChanged()
{
    // The song sets the rate the sound is heard at.
    m_controlsAudition->stop();
    if (m_isInit)
        return;
    const int index = m_comboSongName->currentIndex();
    // The new-song entry is no song: choosing it leaves the shared index alone.
    if (index != -1 && m_comboSongName->itemText(index) != kNewSongEntry && m_pSongNameIdx)
        *m_pSongNameIdx = index;
}

void CPcToVek::removeNewSongEntries()
{
    const QSignalBlocker block(m_comboSongName);
    const QString text = m_comboSongName->currentText();
    bool removedCurrent = false;
    for (int i = m_comboSongName->count() - 1; i >= 0; --i) {
        if (m_comboSongName->itemText(i) == kNewSongEntry) {
            removedCurrent = removedCurrent || i == m_comboSongName->currentIndex();
            m_comboSongName->removeItem(i);
        }
    }
    if (removedCurrent)
        m_comboSongName->setCurrentIndex(-1);
    m_comboSongName->setEditText(text);
}

void CPcToVek::songWillPopUp()
{
    removeNewSongEntries();
    m_songIdxAtPopUp = m_comboSongName->currentIndex();
    if (!m_pVekDriveIdx || *m_pVekDriveIdx == -1)
        return;
    const int n = m_comboSongName->count();
    if (!songname::offersNewSongEntry(n))
        return;
    // Adding to an empty list would select the entry and show it as the box's text.
    const QSignalBlocker block(m_comboSongName);
    const int selected = m_comboSongName->currentIndex();
    const QString text = m_comboSongName->currentText();
    m_comboSongName->insertItem(n, kNewSongEntry);
    m_comboSongName->setCurrentIndex(selected);
    m_comboSongName->setEditText(text);
    m_makeSongIdx = n;
    m_songIdxAtPopUp = selected;
}

void CPcToVek::volumeDismissed()
{
    if (m_comboVekDrive->currentIndex() < 0 && m_pVekDriveIdx)
        m_comboVekDrive->setCurrentIndex(*m_pVekDriveIdx);
}

void CPcToVek::songDismissed()
{
    const int selected = m_comboSongName->currentIndex();
    // Closed without a pick (a pick clears the typing): the typed name stays.
    if (!m_strTypedSongName.isEmpty() && selected == m_songIdxAtPopUp) {
        removeNewSongEntries();
        setSongText(m_strTypedSongName.toStdString());
        return;
    }
    m_strTypedSongName.clear();
    if (selected < 0) {
        setSongText("");
        removeNewSongEntries();
        return;
    }
    const QString item = m_comboSongName->itemText(selected);
    if (item == kNewSongEntry) {
        const std::string name = songname::proposeNewSongName(songItems());
        removeNewSongEntries();
        setSongText(name);
        m_newSongFlg = 1;
        return;
    }
    setSongText(item.toStdString());
    removeNewSongEntries();
}

bool CPcToVek::selChangeVekDrive()
{
    m_controlsAudition->stop();
    const bool selected = listSongsOfSelectedVolume();
    fillSongText("");
    updateExportButton();  // a rescan or another volume: the same rule as a folder pick
    return selected;
}

void CPcToVek::updateExportButton()
{
    // One rule after every change: a volume to export to and a track file to send. The
    // boxes the user turns off are the job's to check ("Select tracks.").
    bool anyTrack = false;
    for (QAbstractButton* cell : m_matrixTrack->buttons())
        anyTrack = anyTrack || cell->isEnabled();
    m_buttonExport->setEnabled(anyTrack && m_comboVekDrive->currentIndex() >= 0);
}

void CPcToVek::selChangeSong()
{
    m_controlsAudition->stop();
    if (m_comboVekDrive->currentIndex() < 0) {
        const QSignalBlocker block(m_comboSongName);
        m_comboSongName->clear();
        fillSongText("");
        updateExportButton();
        return;
    }
    const int selected = m_comboSongName->currentIndex();
    if (selected < 0) {
        updateExportButton();
        return;
    }
    if (m_comboSongName->itemText(selected) == kNewSongEntry) {
        setSongText(songname::proposeNewSongName(songItems()));
        m_newSongFlg = 1;
    } else {
        if (m_pSongNameIdx)
            *m_pSongNameIdx = selected;
        fillSongText(m_comboSongName->itemText(selected).toStdString());
    }
    updateExportButton();
}

void CPcToVek::waveListEnumItem(const std::string& path)
{
    m_controlsAudition->stop();
    m_strDirectoryPath = path;
    m_labelDirectory->setText(QString::fromStdString(path));
    m_levels->cancel();  // the last folder's files are of no interest now
    m_listWaveFile->deleteAllItems();
    m_trackFiles = TrackFileNames{};
    for (QAbstractButton* cell : m_matrixTrack->buttons()) {
        cell->setChecked(false);
        cell->setEnabled(false);
    }

    const ExportSourceList list = listExportSources(m_fs, path);
    int row = 0;
    for (const WaveFileInfo& file : list.files)
        m_listWaveFile->insertItem(file.name, file.rate, file.bits, file.channels, file.size, row++,
                                   formatText(file));
    for (int t = 1; t <= layout::kTrackCount; ++t) {
        if (!list.present(t))
            continue;
        QAbstractButton* cell = m_matrixTrack->button(t - 1);
        cell->setEnabled(true);
        cell->setChecked(true);
    }
    m_listWaveFile->reloadData();
    m_trackFiles = list.trackFiles;
    updateExportButton();

    std::vector<std::string> paths;
    for (const WaveFileInfo& file : list.files)
        paths.push_back(path + "/" + file.name);
    m_levels->start(paths);
}

void CPcToVek::setAudition(CAudition* audition)
{
    m_controlsAudition->setAudition(audition);
}

std::string CPcToVek::fileToPlay() const
{
    if (m_strDirectoryPath.empty())
        return std::string();
    const QModelIndexList rows = m_tableWaveFile->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        if (const CWaveFileItem* item = m_listWaveFile->itemAtIndex(rows.first().row()))
            return m_strDirectoryPath + "/" + item->getFileName();
    }
    for (int tag = 0; tag < layout::kTrackCount; ++tag)
        if (m_matrixTrack->button(tag)->isChecked() && !m_trackFiles[static_cast<std::size_t>(tag)].empty())
            return m_strDirectoryPath + "/" + m_trackFiles[static_cast<std::size_t>(tag)];
    return std::string();
}

CAuditionFeed::StreamMaker CPcToVek::auditionSource(QString& why) const
{
    const std::string path = fileToPlay();
    if (path.empty()) {
        why = tr("Select a file to play.");
        return {};
    }
    // A new song takes the rate of the folder's first track file, as the export does.
    std::string first = path;
    for (const std::string& name : m_trackFiles) {
        if (!name.empty()) {
            first = m_strDirectoryPath + "/" + name;
            break;
        }
    }
    const RecorderSong song(volumeFolder(), songText());
    const std::string adl = song.empty() ? std::string() : song.adlPath();
    FileSystem* fs = &m_fs;
    // Everything that touches the disk runs on the feeder.
    return [fs, path, adl, first](std::string& failure) -> std::unique_ptr<PcmStream> {
        const bool newSong = adl.empty() || !fs->exists(adl);
        const std::uint32_t rate = exportSongRate(*fs, adl, newSong, first);
        if (rate == 0) {
            failure = "The song's sample rate is not known.";
            return nullptr;
        }
        auto stream = std::make_unique<ExportFileStream>(*fs, path, rate);
        if (!stream->open()) {
            failure = stream->failure();
            return nullptr;
        }
        return stream;
    };
}

ExportRequest CPcToVek::currentRequest() const
{
    ExportRequest request;
    request.song = RecorderSong(volumeFolder(), songText());
    request.sourceFolder = m_strDirectoryPath;
    for (int tag = 0; tag < layout::kTrackCount; ++tag)
        request.tracks[static_cast<std::size_t>(tag)] = m_matrixTrack->button(tag)->isChecked();
    return request;
}

void CPcToVek::OnButtonExport()
{
    if (songText().empty()) {
        m_alerts.inform("Please select song first.");
        return;
    }
    if (!m_dlgProgress)
        return;
    // The job reads no widget: its request is copied from them here, before it starts.
    const ExportRequest request = currentRequest();
    const std::string volumeName = volumeCombo()->currentText().toStdString();
    // One box for the outcome: a failure said during the run goes into the summary.
    HeldAlerts alerts(m_alerts);
    std::optional<ExportReport> report =
        m_dlgProgress->run(m_jobExport, request, alerts, tr("Exporting to the recorder"));
    if (!report) {
        alerts.showHeld();
        return;
    }
    m_lastReport = std::move(*report);
    showExportedSong(request, m_lastReport);
    TransferSummary summary = exportSummary(request, m_lastReport, volumeName);
    alerts.deliver(summary);
    showSummary(summary);
}

void CPcToVek::showSummary(const TransferSummary& summary)
{
    // The box of an earlier run would only confuse: it gives way to this one.
    if (m_dlgSummary)
        m_dlgSummary->close();
    m_dlgSummary = CSummaryDialog::present(summary, m_folderOpener, m_alerts, this);
}

void CPcToVek::showExportedSong(const ExportRequest& request, const ExportReport& report)
{
    // Exported to: the name is the song's now, no longer typing to keep.
    if (report.checksPassed)
        m_strTypedSongName.clear();
    if (report.songCreated) {
        // Listed as the volume now is: a new song removed again for a failed track is gone.
        selChangeVekDrive();
        const int index = m_comboSongName->findText(QString::fromStdString(request.song.name()),
                                                    Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (m_pSongNameIdx)
            *m_pSongNameIdx = index;
    }
    // Listing emptied the box: the song the checks passed for is its text again.
    if (report.checksPassed)
        setSongText(request.song.name());
}

}  // namespace sonnelo
