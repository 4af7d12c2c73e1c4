#include "gui/import/CVekToPc.h"

#include "analysis/LaneLayout.h"
#include "analysis/PeakCache.h"
#include "gui/audition/CImportAuditionControls.h"
#include "gui/import/CSongScanner.h"
#include "gui/import/CSongView.h"
#include "gui/shell/CProgressWindow.h"
#include "gui/shell/HeldAlerts.h"
#include "gui/widgets/CChooseFolderButton.h"
#include "gui/widgets/CPopupComboBox.h"
#include "gui/widgets/CTrackCheckBox.h"
#include "import/SongInfo.h"
#include "import/SongTimeline.h"
#include "recorder/RecorderLayout.h"
#include "recorder/SampleRate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include <optional>

namespace sonnelo {

namespace {

// A wrapped label that asks for the height its text takes at its width, not for the
// height of the narrow column Qt guesses; else the edit list's lines would push the
// song's lanes off a small screen.
class CWrappedLabel : public QLabel {
public:
    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        return width() > 0 ? QSize(hint.width(), heightForWidth(width())) : hint;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        if (heightForWidth(width()) != height())
            updateGeometry();
    }
};

}  // namespace

CVekToPc::CVekToPc(FileSystem& fs, const Workspace& workspace, Alerts& alerts, QWidget* parent)
    : CRecorderPanel(fs, parent)
    , m_alerts(alerts)
    , m_jobImport(engineJob<ImportJob, ImportRequest>(fs, workspace))
{
    // The song's format is read, not typed: plain text to read and copy, out of the
    // Tab order.
    m_textFs = new QLabel;
    m_textFs->setObjectName(QStringLiteral("fs"));
    m_textBit = new QLabel;
    m_textBit->setObjectName(QStringLiteral("bit"));
    for (QLabel* text : {m_textFs, m_textBit}) {
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_labelDirectory = new QLabel;
    m_labelDirectory->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labelDirectory->setWordWrap(true);

    m_matrixImportMode = new QButtonGroup(this);
    auto* whole = new QRadioButton(tr("Whole song"));
    auto* locate = new QRadioButton(tr("Locate A to B"));
    m_matrixImportMode->addButton(whole, 0);
    m_matrixImportMode->addButton(locate, 1);
    whole->setChecked(true);
    auto* modeRow = new QHBoxLayout;
    m_textLocate = new QLabel;
    m_textLocate->setObjectName(QStringLiteral("locatePoints"));
    m_textLocate->setTextFormat(Qt::PlainText);
    modeRow->addWidget(whole);
    modeRow->addWidget(locate);
    modeRow->addSpacing(12);
    modeRow->addWidget(m_textLocate);
    modeRow->addStretch();

    m_matrixTrack = new QButtonGroup(this);
    QHBoxLayout* trackRow = makeTrackMatrix(*m_matrixTrack, layout::kTrackCount);

    m_buttonImport = new QPushButton(tr("Import"));
    m_buttonImport->setObjectName(QStringLiteral("import"));
    m_comboFormat = new QComboBox;
    m_comboFormat->setObjectName(QStringLiteral("outputFormat"));
    m_comboFormat->addItem(tr("WAV 16-bit"));
    m_comboFormat->addItem(tr("FLAC"));

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(m_textFs);
    formatRow->addWidget(new QLabel(tr("Hz")));
    formatRow->addSpacing(16);
    formatRow->addWidget(m_textBit);
    formatRow->addWidget(new QLabel(tr("bit")));
    formatRow->addStretch();

    // Under the song, in plain sight: what its edit list holds that the import cannot play.
    m_textEditList = new CWrappedLabel;
    m_textEditList->setObjectName(QStringLiteral("editListProblems"));
    m_textEditList->setTextFormat(Qt::PlainText);
    m_textEditList->setWordWrap(true);
    m_textEditList->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    m_form = form;
    form->addRow(tr("Recorder:"), m_comboVekDrive);
    form->addRow(tr("Song:"), m_comboSongName);
    form->addRow(QString(), m_textEditList);
    form->addRow(tr("Format:"), formatRow);
    form->addRow(tr("Range:"), modeRow);
    form->addRow(tr("Tracks:"), trackRow);
    form->addRow(tr("Into folder:"), CChooseFolderButton::rowWith(m_labelDirectory));

    m_controlsAudition = new CImportAuditionControls(m_fs, [this] { return currentRequest(); });
    m_controlsAudition->listenToKeys(this, {});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_controlsAudition, 1);
    buttons->addStretch();
    // The files' format, apart from the song's format above.
    m_labelOutputFormat = new QLabel(tr("Output format"));
    m_labelOutputFormat->setBuddy(m_comboFormat);
    buttons->addWidget(m_labelOutputFormat);
    buttons->addWidget(m_comboFormat);
    buttons->addWidget(m_buttonImport);

    m_songView = new CSongView;
    m_scanner = new CSongScanner(m_fs, defaultPeakCacheFolder(), this);

    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addWidget(m_songView, 1);
    page->addLayout(buttons);

    // Tab goes down the page as it reads: volume, song, range, tracks 1 to 16, the song's
    // lanes, the folder chooser, the format, Import.
    QWidget* chain[] = {m_comboVekDrive, m_comboSongName, whole, locate};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    QWidget* previous = locate;
    for (QAbstractButton* cell : m_matrixTrack->buttons()) {
        setTabOrder(previous, cell);
        previous = cell;
    }
    setTabOrder(previous, m_songView);
    previous = m_songView;
    if (auto* chooser = findChild<CChooseFolderButton*>()) {
        setTabOrder(previous, chooser);
        previous = chooser;
    }
    setTabOrder(previous, m_comboFormat);
    setTabOrder(m_comboFormat, m_buttonImport);

    connect(m_comboSongName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { songSelectionChanged(); });
    connect(m_comboVekDrive, &CPopupComboBox::willDismiss, this, [this] { volumeDismissed(); });
    connect(m_buttonImport, &QPushButton::clicked, this, &CVekToPc::OnButtonImport);
    connect(m_matrixTrack, &QButtonGroup::idToggled, this, [this](int tag, bool) { trackBoxChanged(tag); });
    connect(m_matrixImportMode, &QButtonGroup::idToggled, this,
            [this](int, bool) { m_songView->setRangeShaded(m_matrixImportMode->checkedId() == 1); });
    connect(m_songView, &CSongView::trackToggleRequested, this, &CVekToPc::laneToggleRequested);
    // The lane chosen in the view is the one Play plays, from a picked position; the
    // playhead is drawn on its lane.
    connect(m_songView, &CSongView::selectedTrackChanged, m_controlsAudition,
            &CImportAuditionControls::setTrack);
    connect(m_songView, &CSongView::positionPicked, m_controlsAudition,
            [this](int track, std::uint32_t songPos) {
                m_controlsAudition->setTrack(track);
                m_controlsAudition->setStartPosition(songPos);
            });
    connect(m_controlsAudition, &CImportAuditionControls::playheadMoved, m_songView, &CSongView::setPlayhead);
    connect(m_scanner, &CSongScanner::sourceScanned, this,
            [this](const QString& name, std::shared_ptr<const Peaks> peaks, const QString& problem) {
                if (!problem.isEmpty())
                    m_songView->setSourceProblem(name.toStdString(), problem);
                m_songView->setPeaks(name.toStdString(), std::move(peaks));
            });

    m_textFs->setText(QString());
    m_textBit->setText(QString());
    clearTracks();
    showEditListProblems(nullptr);
}

// Selects a song from code and loads it. A negative index is refused with -1; one past the end
// changes nothing. Otherwise the result is the index the box really has, so with 3 songs and song
// 1 chosen, asking for 7 returns 1.
int CVekToPc::songNameComboSetCurSel(int index)
{
    if (index < 0)
        return -1;
    if (m_comboSongName->count() > 0 && index < m_comboSongName->count()) {
        {
            // The signal is held back and the load called directly, so the song is loaded exactly
            // once, even when the index was already current and Qt would have sent no signal.
            const QSignalBlocker block(m_comboSongName);
            m_comboSongName->setCurrentIndex(index);
        }
        selChangeSongName();
    }
    return m_comboSongName->currentIndex();
}

void CVekToPc::setAudition(CAudition* audition)
{
    m_controlsAudition->setAudition(audition);
}

void CVekToPc::setSelectedDirectory(const std::string& path)
{
    m_strDirectoryPath = path;
    m_labelDirectory->setText(QString::fromStdString(path));
}

// Handles index changes signalled by the box. Those made while m_isInit is set, and the -1 of an
// emptied box, load nothing.
void CVekToPc::songSelectionChanged()
{
    if (m_isInit || m_comboSongName->currentIndex() < 0)
        return;
    selChangeSongName();
}

// When the volume popup closes without a choice, the box goes back to the index held in
// m_pVekDriveIdx.
void CVekToPc::volumeDismissed()
{
    if (m_comboVekDrive->currentIndex() < 0 && m_pVekDriveIdx)
        m_comboVekDrive->setCurrentIndex(*m_pVekDriveIdx);
}

void CVekToPc::clearTracks()
{
    m_buttonImport->setEnabled(false);
    for (QAbstractButton* cell : m_matrixTrack->buttons()) {
        cell->setChecked(false);
        cell->setEnabled(false);
    }
    // The old song's waveforms stop coming before its lanes go.
    m_scanner->cancel();
    m_songView->clearSong();
    for (int tag = 0; tag < layout::kTrackCount; ++tag)
        trackBoxChanged(tag);
}

void CVekToPc::trackBoxChanged(int tag)
{
    const QAbstractButton* cell = m_matrixTrack->button(tag);
    if (cell)
        m_songView->setTrackState(tag + 1, cell->isEnabled(), cell->isChecked());
}

void CVekToPc::laneToggleRequested(int track)
{
    QAbstractButton* cell = m_matrixTrack->button(track - 1);
    if (cell && cell->isEnabled())
        cell->toggle();
}

void CVekToPc::songGoes()
{
    // What plays belongs to the song chosen: another choice stops it.
    m_controlsAudition->stop();
    m_controlsAudition->forgetPicks();
}

bool CVekToPc::selChangeVekDrive()
{
    songGoes();
    m_textFs->setText(QString());
    m_textBit->setText(QString());
    clearTracks();
    showLocatePoints(nullptr);
    showEditListProblems(nullptr);
    return listSongsOfSelectedVolume();
}

void CVekToPc::showLocatePoints(const SongInfo* info)
{
    // Locate A to B is offered only for a song whose A lies before its B; the user sees
    // the points rather than meeting the refusal after pressing Import.
    const bool usable = info && info->locateRangeUsable();
    // With no song the button is only disabled and keeps its check. A song change passes through
    // that state first, so Locate A to B survives from one song with usable points to the next;
    // only a song without them moves the choice to the whole song.
    QAbstractButton* locate = m_matrixImportMode->button(1);
    // Without a song the choice waits; a song without a usable range takes it whole.
    if (info && !usable && locate->isChecked())
        m_matrixImportMode->button(0)->setChecked(true);
    locate->setEnabled(usable);
    m_textLocate->setText(info ? QString::fromStdString(sonnelo::locatePointsText(*info)) : QString());
    locate->setToolTip(info && !usable ? tr("Locate point A is not before B in this song.") : QString());
}

void CVekToPc::showEditListProblems(const SongInfo* info)
{
    // The first few lines in the panel, every one in the tooltip.
    constexpr int kShown = 5;
    QStringList shown;
    QStringList all;
    if (info && info->unreadLines > 0)
        shown << (info->unreadLines == 1
                      ? tr("1 line of the edit list could not be read:")
                      : tr("%1 lines of the edit list could not be read:").arg(info->unreadLines));
    const int count = info ? static_cast<int>(info->editListProblems.size()) : 0;
    for (int i = 0; i < count; ++i) {
        QString text = QString::fromStdString(info->editListProblems[static_cast<std::size_t>(i)]);
        if (i >= info->unreadLines)
            text[0] = text[0].toUpper();  // the entries left out, a sentence of its own
        all << text;
        if (i < kShown || i >= info->unreadLines)
            shown << text;
        else if (i == kShown)
            shown << tr("\u2026 and %1 more").arg(info->unreadLines - kShown);
    }
    m_textEditList->setText(shown.join(QLatin1Char('\n')));
    m_textEditList->setToolTip(all.size() > kShown ? all.join(QLatin1Char('\n')) : QString());
    m_form->setRowVisible(m_textEditList, !all.isEmpty());
}

void CVekToPc::selChangeSongName()
{
    songGoes();
    m_textFs->setText(QString());
    m_textBit->setText(QString());
    m_comboSongName->setToolTip(QString());
    clearTracks();
    showLocatePoints(nullptr);
    showEditListProblems(nullptr);

    if (m_comboVekDrive->currentIndex() < 0) {
        const QSignalBlocker block(m_comboSongName);
        m_comboSongName->clear();
        return;
    }
    const int song = m_comboSongName->currentIndex();
    if (m_pSongNameIdx)
        *m_pSongNameIdx = song;
    if (song < 0)
        return;

    const RecorderSong chosen(volumeFolder(), m_comboSongName->currentText().toStdString());
    SongTimeline timeline;
    const SongInfo info = readSongInfo(m_fs, chosen, &timeline);
    if (!info.adlRead) {
        // No alert while browsing songs; the box tells why nothing is offered.
        m_comboSongName->setToolTip(QStringLiteral("Can't open adl file.\n") +
                                    QString::fromStdString(info.adlRefusal));
        return;
    }
    m_textFs->setText(QString::fromStdString(info.rateText));
    showLocatePoints(&info);
    showEditListProblems(&info);
    for (int tag = 0; tag < layout::kTrackCount; ++tag) {
        QAbstractButton* cell = m_matrixTrack->button(tag);
        const bool available = info.available[static_cast<std::size_t>(tag)];
        cell->setEnabled(available);
        cell->setChecked(available);
        trackBoxChanged(tag);
    }
    m_buttonImport->setEnabled(info.anyAvailable());
    m_textBit->setText(QString::fromStdString(info.bitText));

    // The lanes at once from the edit list; the waveforms as the scan brings them.
    const SongLayout lanes = layoutSong(timeline);
    m_songView->setSong(lanes, sampleRateHz(timeline.sampleRateCode));
    m_songView->setRangeShaded(m_matrixImportMode->checkedId() == 1);
    m_scanner->scan(chosen, lanes.sourceFiles());
}

ImportRequest CVekToPc::currentRequest() const
{
    ImportRequest request;
    request.song = RecorderSong(volumeFolder(), m_comboSongName->currentText().toStdString());
    for (int tag = 0; tag < layout::kTrackCount; ++tag) {
        QAbstractButton* cell = m_matrixTrack->button(tag);
        request.tracks[static_cast<std::size_t>(tag)] = cell->isChecked();
    }
    // The group is exclusive and starts with the whole song checked, so the id is 0 or 1 here.
    request.abMode = m_matrixImportMode->checkedId() != 0;
    request.destFolder = m_strDirectoryPath;
    request.format = m_comboFormat->currentIndex() == 1 ? ImportFormat::Flac : ImportFormat::Wav16;
    return request;
}

void CVekToPc::OnButtonImport()
{
    if (!m_dlgProgress)
        return;
    // The job reads no widget: its request is copied from them here, before it starts.
    const ImportRequest request = currentRequest();
    m_enaLocateFlg = request.abMode ? 1 : 0;
    // One box for the outcome: a failure said during the run goes into the summary.
    HeldAlerts alerts(m_alerts);
    std::optional<ImportReport> report =
        m_dlgProgress->run(m_jobImport, request, alerts, tr("Importing from the recorder"));
    if (!report) {
        alerts.showHeld();
        return;
    }
    m_lastReport = std::move(*report);
    TransferSummary summary = importSummary(m_lastReport);
    alerts.deliver(summary);
    showSummary(summary);
}

void CVekToPc::showSummary(const TransferSummary& summary)
{
    // The box of an earlier run would only confuse: it gives way to this one.
    if (m_dlgSummary)
        m_dlgSummary->close();
    m_dlgSummary = CSummaryDialog::present(summary, m_folderOpener, m_alerts, this);
}

}  // namespace sonnelo
