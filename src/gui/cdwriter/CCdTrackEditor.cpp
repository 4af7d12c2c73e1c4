#include "gui/cdwriter/CCdTrackEditor.h"

#include "cd/CdBurnPlan.h"
#include "cd/CdTrackMeasure.h"
#include "cd/CdTrackPlan.h"
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/cdwriter/CdTableView.h"
#include "gui/widgets/TableColumns.h"
#include "platform/Alerts.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace sonnelo {

namespace {

constexpr const char* kCannotMoveUpText = "Cannot move the track up further.";
constexpr const char* kCannotMoveDownText = "Cannot move the track down further.";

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

CCdTrackEditor::CCdTrackEditor(Alerts& alerts, DiscRecording& disc, QObject* parent)
    : QObject(parent)
    , m_alerts(alerts)
    , m_disc(disc)
{
    m_buttonTrackAdd = new QPushButton(tr("Add"));
    m_buttonTrackAdd->setObjectName(QStringLiteral("trackAdd"));
    m_buttonTrackRemove = new QPushButton(tr("Remove"));
    m_buttonTrackRemove->setObjectName(QStringLiteral("trackRemove"));
    m_buttonTrackUp = new QPushButton(tr("Move Up"));
    m_buttonTrackUp->setObjectName(QStringLiteral("trackUp"));
    m_buttonTrackDown = new QPushButton(tr("Move Down"));
    m_buttonTrackDown->setObjectName(QStringLiteral("trackDown"));
    m_textPreGap = new QLineEdit;
    m_textPreGap->setObjectName(QStringLiteral("preGap"));
    m_textPreGap->setMaximumWidth(80);
    m_barCapacity = new QProgressBar;
    m_barCapacity->setObjectName(QStringLiteral("capacity"));
    m_barCapacity->setRange(0, 1000);
    m_barCapacity->setTextVisible(true);
    m_barCapacity->setAlignment(Qt::AlignCenter);
    buildTable();
    wireSignals();

    for (QPushButton* button : {m_buttonTrackAdd, m_buttonTrackRemove, m_buttonTrackUp, m_buttonTrackDown})
        button->setEnabled(false);
    updateCapacity();
}

void CCdTrackEditor::buildTable()
{
    m_listAudioTrack = new CCdWriterTrackList(this);
    m_tableAudioTrack = makeCdTable(m_listAudioTrack, "audioTracks");
    using Track = CCdWriterTrackList::Column;
    // The file name shows in full first; the path (elided in the middle, and the name's
    // tool tip) gives way first, then the title.
    fitColumnsToWidth(*m_tableAudioTrack, {static_cast<int>(Track::FileName)},
                      {static_cast<int>(Track::FilePath)});
    // The title, last in the model, is shown after the track number and edited in place.
    m_tableAudioTrack->horizontalHeader()->moveSection(static_cast<int>(Track::Title), 1);
    m_tableAudioTrack->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tableAudioTrack->setItemDelegateForColumn(static_cast<int>(Track::PreGap),
                                                new PreGapDelegate(m_tableAudioTrack));

    // The list takes source rows and files from a file manager, and reorders its own
    // rows. Every drag copies (see the model).
    m_tableAudioTrack->setDragEnabled(true);
    m_tableAudioTrack->setAcceptDrops(true);
    m_tableAudioTrack->setDropIndicatorShown(true);
    m_tableAudioTrack->setDragDropOverwriteMode(false);
    m_tableAudioTrack->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableAudioTrack->setDefaultDropAction(Qt::CopyAction);
    m_tableAudioTrack->installEventFilter(this);
}

void CCdTrackEditor::wireSignals()
{
    connect(m_buttonTrackRemove, &QPushButton::clicked, this, &CCdTrackEditor::removeSelected);
    connect(m_buttonTrackUp, &QPushButton::clicked, this, &CCdTrackEditor::moveUp);
    connect(m_buttonTrackDown, &QPushButton::clicked, this, &CCdTrackEditor::moveDown);
    // Only the user's typing: the program's own setText must not spread one pre-gap
    // over every selected track.
    connect(m_textPreGap, &QLineEdit::textEdited, this, &CCdTrackEditor::preGapEdited);
    connect(m_tableAudioTrack->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedPreGap(); });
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
            showSelectedPreGap();
    });
}

int CCdTrackEditor::count() const
{
    return m_listAudioTrack->getItemCount();
}

QItemSelectionModel& CCdTrackEditor::selection() const
{
    return *m_tableAudioTrack->selectionModel();
}

void CCdTrackEditor::updateButtons()
{
    const int tracks = count();
    m_buttonTrackRemove->setEnabled(tracks > 0);
    // One track has nowhere to move.
    m_buttonTrackUp->setEnabled(tracks > 1);
    m_buttonTrackDown->setEnabled(tracks > 1);
    emit countChanged(tracks);
}

void CCdTrackEditor::setMedium(const std::optional<MediaInfo>& medium)
{
    m_mediaInfo = medium;
    updateCapacity();
}

void CCdTrackEditor::addFiles(const std::vector<CdTrackFile>& files, int at, std::uint32_t freeBlocks)
{
    // The list as it stands, measured again; a file that cannot be used counts 0.
    std::vector<CdTrackEntry> list;
    for (int i = 0; i < count(); ++i) {
        const std::string path = m_listAudioTrack->getItemText(i, CCdWriterTrackList::Column::FilePath);
        const std::optional<AudioTrack> audio = m_disc.audioTrackForFile(path);
        const std::uint64_t blocks = audio ? audio->lengthBlocks() : 0;
        m_mapLengthBlocks[path] = blocks;
        m_listAudioTrack->setShortTrack(audio && cdplan::isShortTrack(audio->dataBytes), i);
        list.push_back(CdTrackEntry{path, blocks, m_listAudioTrack->getPreGapValue(i)});
    }
    CdTrackAdder adder(freeBlocks, list);

    // The alerts below run event loops: the row is held within the list as it is then.
    int row = std::clamp(at, 0, count());
    for (const CdTrackFile& file : files) {
        row = std::clamp(row, 0, count());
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
    updateButtons();
}

void CCdTrackEditor::updateCapacity()
{
    std::vector<CdTrackEntry> list;
    for (int i = 0; i < count(); ++i) {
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

bool CCdTrackEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tableAudioTrack && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // A cell being edited has the key first and keeps it.
        removeSelected();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CCdTrackEditor::removeSelected()
{
    m_listAudioTrack->deleteSelectedItems(selection());
    m_listAudioTrack->reloadData();
    updateButtons();
    showSelectedPreGap();
}

void CCdTrackEditor::moveUp()
{
    const std::vector<int> rows = m_listAudioTrack->selectedRows(selection());
    if (rows.empty())
        return;
    if (rows.front() == 0) {
        m_alerts.inform(kCannotMoveUpText);
        return;
    }
    // Lowest first: each track takes the place of the unselected one above it.
    for (int i : rows) {
        m_listAudioTrack->moveItemPosition(i, i - 1);
        m_listAudioTrack->deselectItem(selection(), i);
        m_listAudioTrack->selectItem(selection(), i - 1, true);
    }
    m_listAudioTrack->reloadData();
    showSelectedPreGap();
}

void CCdTrackEditor::moveDown()
{
    const std::vector<int> rows = m_listAudioTrack->selectedRows(selection());
    const int last = rows.empty() ? -1 : rows.back();
    // An empty list meets this too (-1 both).
    if (last == count() - 1) {
        m_alerts.inform(kCannotMoveDownText);
        return;
    }
    if (rows.empty())
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        m_listAudioTrack->moveItemPosition(*it, *it + 1);
        m_listAudioTrack->deselectItem(selection(), *it);
        m_listAudioTrack->selectItem(selection(), *it + 1, true);
    }
    m_listAudioTrack->reloadData();
    showSelectedPreGap();
}

void CCdTrackEditor::preGapEdited(const QString& text)
{
    const std::vector<int> rows = m_listAudioTrack->selectedRows(selection());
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

void CCdTrackEditor::showSelectedPreGap()
{
    const int first = m_listAudioTrack->getFirstSelectedItemPosition(selection());
    const QString text =
        first >= 0 ? QString::fromStdString(m_listAudioTrack->getPreGapString(first)) : QString();
    if (m_textPreGap->text() != text)
        m_textPreGap->setText(text);
}

}  // namespace sonnelo
