/*
 * Keeps the loudness figures of a track list and the label that sums them up in step with the
 * list. A change in the rows makes listChanged hand the files still unmeasured to a background
 * analyzer. Each result comes back through a callback, is stored in the list, and the label is
 * then rebuilt from the list, so the list is the one place where the figures live.
 */
#include "gui/cdwriter/CCdTrackLevels.h"

#include "analysis/LevelText.h"
#include "gui/cdwriter/CCdWriterTrackList.h"
#include "gui/widgets/CLevelAnalyzer.h"

#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace sonnelo {

CCdTrackLevels::CCdTrackLevels(FileSystem& fs, CCdWriterTrackList& list, QObject* parent)
    : QObject(parent)
    , m_list(list)
{
    m_analyzer = new CLevelAnalyzer(fs, LevelScope::Loudness, LevelStream::CdAudio, this);
    // The list takes the figures first, because updateSummary reads them back from there.
    m_analyzer->setOnMeasured([this](const FileLevels& levels) {
        m_list.setTrackLevels(levels);
        updateSummary();
    });
    m_labelSummary = new QLabel;
    m_labelSummary->setObjectName(QStringLiteral("discLoudness"));
    m_labelSummary->setTextFormat(Qt::PlainText);
    m_labelSummary->setWordWrap(true);  // its text never widens the list

    // These two signals share one signature, so a loop can hold both; modelReset takes other
    // arguments and is connected apart.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_list, signal, this, [this] { listChanged(); });
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] { listChanged(); });
    updateSummary();
}

std::string CCdTrackLevels::clippingNote(int tracks)
{
    return tracks == 1 ? "1 track clips on the CD" : std::to_string(tracks) + " tracks clip on the CD";
}

void CCdTrackLevels::listChanged()
{
    // The files still to measure; a run that measures other ones (a removed track's) is
    // replaced, one that measures these goes on.
    const std::vector<std::string> wanted = m_list.unmeasuredPaths();
    if (wanted != m_analyzer->pending())
        m_analyzer->start(wanted);
    // Needed even when no run starts: a removed track can narrow the range or lower the clipping
    // count.
    updateSummary();
}

void CCdTrackLevels::updateSummary()
{
    // The first measured track replaces both infinities. With none measured they stay infinite,
    // which is why the text below waits for a measured track.
    double quietest = INFINITY;
    double loudest = -INFINITY;
    int measured = 0;
    int clipping = 0;
    std::string clipTips;
    for (int i = 0; i < m_list.getItemCount(); ++i) {
        const FileLevels* levels = m_list.trackLevels(i);
        if (!levels || !levels->measured)
            continue;
        ++measured;
        quietest = std::min(quietest, levels->figures.integratedLufs);
        loudest = std::max(loudest, levels->figures.integratedLufs);
        if (levels->figures.clips) {
            ++clipping;
            clipTips += (clipTips.empty() ? "" : "\n") + std::string("Track ") + std::to_string(i + 1) +
                        ", " + m_list.getItemText(i, CCdWriterTrackList::Column::FileName) + ": " +
                        leveltext::clipTip(*levels, LevelStream::CdAudio);
        }
    }
    std::string text;
    if (measured > 0)
        text = leveltext::acrossTracks(quietest, loudest);
    // Clipping tracks are counted among the measured ones, so the range text already stands before
    // the semicolon.
    if (clipping > 0)
        text += "; " + clippingNote(clipping);
    if (m_analyzer->isRunning())
        text += std::string(text.empty() ? "" : " ") + "(measuring the tracks' loudness…)";
    m_labelSummary->setText(QString::fromStdString(text));
    m_labelSummary->setToolTip(QString::fromStdString(clipTips));
    QPalette palette;
    if (clipping > 0)
        palette.setColor(QPalette::WindowText, QColor(CCdWriterTrackList::kClipColor));
    m_labelSummary->setPalette(palette);
    m_labelSummary->setProperty("clippingTracks", clipping);
}

}  // namespace sonnelo
