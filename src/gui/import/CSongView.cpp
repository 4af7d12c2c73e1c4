/*
 * Draws a song's tracks as lanes along one time axis, under a ruler, with blocks, waveforms, A and
 * B markers and a playhead. Horizontal geometry rests on m_samplesPerPixel and the scroll bar's
 * value: xOfPosition turns a position into a column and positionAtX turns it back, for painting,
 * clicks and tool tips alike. Layout, peaks and source problems belong to one song and are cleared
 * by showLayout, so they have to be delivered after setSong. Clicks and keys do not change a
 * track's check mark: they emit a request, and setTrackState brings the outcome.
 */
#include "gui/import/CSongView.h"

#include "import/SongInfo.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sonnelo {

namespace {

QString entryText(std::uint16_t entryNo)
{
    // Pads to four digits without cutting longer numbers: 7 gives 0007, 12345 stays 12345.
    return QStringLiteral("%1").arg(entryNo, 4, 10, QLatin1Char('0'));
}

QString positionQText(std::uint32_t songPos, std::uint32_t rateHz)
{
    return QString::fromStdString(positionText(songPos, rateHz));
}

}  // namespace

CSongView::CSongView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("songView"));
    setFocusPolicy(Qt::StrongFocus);
    // A focus request on the viewport lands on the view itself, where keyPressEvent handles the
    // keys.
    viewport()->setFocusProxy(this);
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    clearSong();
}

QSize CSongView::minimumSizeHint() const
{
    return QSize(kGutter + 200, kRulerHeight + layout::kTrackCount * kMinLaneHeight + 2 * frameWidth());
}

QSize CSongView::sizeHint() const
{
    return QSize(kGutter + 600, kRulerHeight + layout::kTrackCount * 18 + 2 * frameWidth());
}

void CSongView::setSong(const SongLayout& layout, std::uint32_t rateHz)
{
    m_rateHz = rateHz;
    showLayout(layout, true);
}

void CSongView::clearSong()
{
    SongLayout empty;
    // Lanes carry track numbers from 1 while the array counts from 0; the empty layout keeps that
    // pairing, so its lanes are painted like those of a real song.
    for (int t = 1; t <= layout::kTrackCount; ++t)
        empty.lanes[static_cast<std::size_t>(t - 1)].track = t;
    showLayout(empty, false);
}

void CSongView::showLayout(const SongLayout& layout, bool hasSong)
{
    // A new song starts whole in view, without the old one's peaks or playhead.
    m_layout = layout;
    // The order matters from here: the fitted scale is worked out from the new layout's songEnd,
    // and the scroll range from that scale.
    m_hasSong = hasSong;
    m_peaks.clear();
    m_sourceProblems.clear();
    m_playheadTrack = 0;
    m_playheadPos.reset();
    m_fitFlg = true;
    m_samplesPerPixel = fitSamplesPerPixel();
    updateScrollBar();
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void CSongView::setPeaks(const std::string& fileName, std::shared_ptr<const Peaks> peaks)
{
    // Null peaks remove the entry, and the blocks of that source are then drawn as plain boxes.
    if (peaks)
        m_peaks[fileName] = std::move(peaks);
    else
        m_peaks.erase(fileName);
    viewport()->update();
}

void CSongView::setSourceProblem(const std::string& fileName, const QString& problem)
{
    // paintBlock looks here before it looks for peaks, so a source with a problem is hatched even
    // if peaks for it are held.
    m_sourceProblems[fileName] = problem;
    viewport()->update();
}

void CSongView::setTrackState(int track, bool enabled, bool checked)
{
    if (track < 1 || track > layout::kTrackCount)
        return;
    m_tracks[static_cast<std::size_t>(track - 1)] = TrackState{enabled, checked};
    viewport()->update(laneRect(track));
}

bool CSongView::trackChecked(int track) const
{
    return track >= 1 && track <= layout::kTrackCount &&
           m_tracks[static_cast<std::size_t>(track - 1)].checked;
}

void CSongView::setRangeShaded(bool shaded)
{
    if (m_rangeShadedFlg == shaded)
        return;
    // The shading also decides which lanes greyed() reports, so the whole viewport is repainted
    // and not just the range between A and B.
    m_rangeShadedFlg = shaded;
    viewport()->update();
}

void CSongView::setSelectedTrack(int track)
{
    // 0 stands for no selection, and numbers outside the range go to the nearest end. An unchanged
    // track returns before the signal, so a listener that sets the same track back does not start
    // a loop.
    track = std::clamp(track, 0, static_cast<int>(layout::kTrackCount));
    if (track == m_selectedTrack)
        return;
    m_selectedTrack = track;
    viewport()->update();
    emit selectedTrackChanged(track);
}

void CSongView::setPlayhead(int track, std::optional<std::uint32_t> songPos)
{
    // Only where the line was and where it goes: it moves many times a second while a
    // track plays, and a whole repaint works out every waveform again.
    viewport()->update(playheadRect());
    // Without a position the track is 0 as well, so the two fields agree on whether there is a
    // playhead.
    m_playheadTrack = songPos ? track : 0;
    m_playheadPos = songPos;
    viewport()->update(playheadRect());
}

QRect CSongView::playheadRect() const
{
    // An empty rectangle makes the update in setPlayhead do nothing, which covers a playhead that
    // was not shown before or is being taken away.
    if (!m_playheadPos)
        return QRect();
    const QRect lane = laneRect(m_playheadTrack);
    // Two columns either side of the line's x, enough for the two-pixel pen paintLane draws it
    // with.
    return QRect(xOfPosition(*m_playheadPos) - 2, lane.top(), 5, lane.height());
}

bool CSongView::greyed(int track) const
{
    // A lane that plays nothing at all is grey in any case; one that is silent just between A and
    // B turns grey while that range is shaded.
    const Lane& l = lane(track);
    return l.playsNothing || (m_rangeShadedFlg && l.playsNothingAB);
}

int CSongView::trackAreaWidth() const
{
    // At least 1, because fitSamplesPerPixel divides by it and the viewport can be narrower than
    // the gutter.
    return std::max(1, viewport()->width() - kGutter);
}

double CSongView::fitSamplesPerPixel() const
{
    // The coarsest scale the view allows. A songEnd of 480000 over 1000 pixels gives 480 samples
    // per pixel. The floor of 1 means a song of 500 samples takes up 500 of those pixels instead
    // of being stretched.
    return std::max(1.0, static_cast<double>(m_layout.songEnd) / trackAreaWidth());
}

int CSongView::laneTop(int track) const
{
    // The lanes share the height left by the ruler to the pixel, none below its minimum.
    const int lanes = std::max(layout::kTrackCount * kMinLaneHeight, viewport()->height() - kRulerHeight);
    // Multiplying before dividing spreads the remainder over the lanes: with 8 tracks and 100
    // pixels the tops lie 0, 12, 25, 37 and so on below the ruler. The track after the last one is
    // a valid argument and gives the bottom edge.
    return kRulerHeight + (track - 1) * lanes / layout::kTrackCount;
}

QRect CSongView::laneRect(int track) const
{
    if (track < 1 || track > layout::kTrackCount)
        return QRect();
    const int top = laneTop(track);
    // The height runs to the next lane's top, so rows of unequal height meet without a gap or an
    // overlap.
    return QRect(0, top, viewport()->width(), laneTop(track + 1) - top);
}

QRect CSongView::rulerRect() const
{
    return QRect(0, 0, viewport()->width(), kRulerHeight);
}

int CSongView::xOfPosition(std::uint32_t songPos) const
{
    // Position 48000 at 480 samples per pixel is column 100 of the song; scrolled by 30, it is
    // drawn 70 pixels right of the gutter.
    return kGutter + static_cast<int>(std::lround(songPos / m_samplesPerPixel)) -
           horizontalScrollBar()->value();
}

std::uint32_t CSongView::positionAtX(int x) const
{
    // The reverse of xOfPosition, exact to a pixel: 70 pixels right of the gutter with a scroll of
    // 30 is 100 * 480 = 48000. A point in the gutter of an unscrolled view gives 0, and one beyond
    // the song gives songEnd.
    const double pos = (x - kGutter + horizontalScrollBar()->value()) * m_samplesPerPixel;
    return static_cast<std::uint32_t>(std::clamp(pos, 0.0, static_cast<double>(m_layout.songEnd)));
}

int CSongView::trackAt(const QPoint& point) const
{
    if (point.y() < kRulerHeight)
        return 0;
    // Lane heights can differ by a pixel, so the point is compared with the real edges instead of
    // being divided by a height.
    for (int track = 1; track <= layout::kTrackCount; ++track)
        if (point.y() < laneTop(track + 1))
            return track;
    return 0;
}

const LaneBlock* CSongView::blockAt(int track, std::uint32_t songPos) const
{
    const auto& blocks = lane(track).blocks;
    // Needs blocks sorted by destIn and free of overlaps: the search finds the first block
    // starting after songPos, and the one before it is the sole candidate. With blocks 0 to 100
    // and 200 to 300, position 150 steps back to the first block and fails its destOut, giving
    // null; 200 finds the second. destOut itself lies outside the block.
    auto it = std::upper_bound(blocks.begin(), blocks.end(), songPos,
                               [](std::uint32_t pos, const LaneBlock& b) { return pos < b.destIn; });
    if (it == blocks.begin())
        return nullptr;
    --it;
    return songPos < it->destOut ? &*it : nullptr;
}

QString CSongView::toolTipAt(const QPoint& point) const
{
    if (!m_hasSong)
        return QString();
    const int track = trackAt(point);
    auto linesText = [](const std::vector<AdlLineProblem>& lines) {
        QStringList texts;
        for (const AdlLineProblem& line : lines)
            texts << QString::fromStdString(line.text());
        return texts.join(QLatin1Char('\n'));
    };
    // The gutter speaks for the track as a whole, and its corner beside the ruler for lines that
    // belong to no track. These are the places where painting puts the red marks.
    if (point.x() < kGutter) {
        if (track == 0)
            return m_layout.unplacedLines.empty()
                       ? QString()
                       : tr("Could not be read:") + QLatin1Char('\n') + linesText(m_layout.unplacedLines);
        const Lane& l = lane(track);
        QString text = tr("Track %1").arg(track);
        if (l.playsNothing)
            text += QLatin1Char('\n') + tr("Plays nothing.");
        if (!l.unreadLines.empty())
            text +=
                QLatin1Char('\n') + tr("Could not be read:") + QLatin1Char('\n') + linesText(l.unreadLines);
        return text;
    }
    if (track == 0)
        return QString();
    // A gap between blocks has no tip.
    const LaneBlock* block = blockAt(track, positionAtX(point.x()));
    if (!block)
        return QString();
    QString text = tr("Entry: %1\nSource file: %2\nSource in: %3\nDestination in: %4\nDestination out: %5")
                       .arg(entryText(block->entryNo), QString::fromStdString(block->sourceFile),
                            positionQText(block->sourceIn, m_rateHz), positionQText(block->destIn, m_rateHz),
                            positionQText(block->destOut, m_rateHz));
    // Explains the hatching paintBlock gives this block.
    if (const auto problem = m_sourceProblems.find(block->sourceFile); problem != m_sourceProblems.end())
        text += QLatin1Char('\n') + tr("No waveform: %1").arg(problem->second);
    return text;
}

QString CSongView::rulerText(std::uint32_t songPos, std::uint32_t rateHz)
{
    // Without a rate there are no seconds to show, and the division below would be by zero, so the
    // bare sample position is the label.
    if (rateHz == 0)
        return QString::number(songPos);
    // Fractions of a second are dropped. At 48000 Hz, position 4320000 is 90 seconds and reads
    // 1:30; 3661 seconds read 1:01:01.
    const std::uint32_t seconds = songPos / rateHz;
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void CSongView::zoomIn()
{
    // There is no pointer to zoom around here, so the middle of the visible stretch stays in
    // place.
    zoomBy(2.0, kGutter + trackAreaWidth() / 2);
}

void CSongView::zoomOut()
{
    zoomBy(0.5, kGutter + trackAreaWidth() / 2);
}

void CSongView::zoomBy(double factor, int anchorX)
{
    const double fit = fitSamplesPerPixel();
    // For a short song the fitted scale can be finer than kFinestSamplesPerPixel; taking the
    // smaller keeps the clamp's lower bound from passing its upper one, which std::clamp does not
    // allow.
    const double finest = std::min(kFinestSamplesPerPixel, fit);
    // Has to be read before the scale changes. With 480 samples per pixel, no scroll and an anchor
    // 500 pixels into the song area, this is 240000; zooming in by 2 gives 240 samples per pixel,
    // where that position is column 1000, so the new scroll value is 500.
    const double anchorPos = (anchorX - kGutter + horizontalScrollBar()->value()) * m_samplesPerPixel;
    const double spp = std::clamp(m_samplesPerPixel / factor, finest, fit);
    if (spp == m_samplesPerPixel)
        return;
    m_samplesPerPixel = spp;
    // Zooming out to the limit turns fitting on again, and later resizes then rescale the song.
    m_fitFlg = spp >= fit;
    // The new range must be in place before the value is set, because the bar would clamp the
    // value to the old one.
    updateScrollBar();
    // The position under the anchor stays under it.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(anchorPos / spp)) - (anchorX - kGutter));
    viewport()->update();
}

void CSongView::updateScrollBar()
{
    // A fitted song is exactly the width (ceil of the division's rounding error would
    // leave a one-pixel scroll).
    const double content = m_fitFlg ? 0.0 : std::ceil(m_layout.songEnd / m_samplesPerPixel - 1e-6);
    const int width = trackAreaWidth();
    QScrollBar* bar = horizontalScrollBar();
    // The maximum is what does not fit: 2400 pixels of song in a width of 1000 scroll up to 1400.
    // The cap at 2.0e9 keeps the conversion to int in range for a long song at a fine scale.
    bar->setRange(0, std::max(0, static_cast<int>(std::min(content, 2.0e9)) - width));
    bar->setPageStep(width);
    bar->setSingleStep(std::max(1, width / 20));
}

void CSongView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    refitToViewport();
}

void CSongView::refitToViewport()
{
    // A fitted song is rescaled with the width. A zoomed one keeps its scale unless that has
    // become coarser than the fit: if widening lowers the fit from 480 to 240, a scale of 300
    // becomes 240.
    if (m_fitFlg)
        m_samplesPerPixel = fitSamplesPerPixel();
    else
        m_samplesPerPixel = std::min(m_samplesPerPixel, fitSamplesPerPixel());
    updateScrollBar();
}

void CSongView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect exposed = event->rect();
    p.fillRect(exposed, palette().color(QPalette::Base));
    // Later steps paint over earlier ones: the lanes fill their own background, and the markers
    // and the shaded range must come after them to be seen.
    paintRuler(p, exposed);
    for (int track = 1; track <= layout::kTrackCount; ++track)
        if (laneRect(track).intersects(exposed))
            paintLane(p, track, exposed);
    if (m_hasSong)
        paintLocate(p);
    // The gutter's edge.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(kGutter - 1, 0, kGutter - 1, viewport()->height());
}

void CSongView::paintRuler(QPainter& p, const QRect& exposed) const
{
    const QRect ruler = rulerRect();
    if (!ruler.intersects(exposed))
        return;
    p.fillRect(ruler, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(ruler.bottomLeft(), ruler.bottomRight());
    if (!m_layout.unplacedLines.empty()) {
        p.setPen(QColor(200, 30, 30));
        p.drawText(QRect(0, 0, kGutter, kRulerHeight), Qt::AlignCenter, QStringLiteral("!"));
    }
    if (!m_hasSong || m_layout.songEnd == 0)
        return;
    // With no rate known, 48000 just spaces the ticks; rulerText still gets the real 0 and writes
    // sample positions.
    const double rate = m_rateHz ? m_rateHz : 48000.0;
    // The finest step of whole seconds whose labels do not crowd each other.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200, 1800, 3600};
    // Starts at the coarsest step, which stays when even that one gives less than 64 pixels
    // between ticks.
    int step = kSteps[std::size(kSteps) - 1];
    for (int s : kSteps) {
        // At 48000 Hz and 4800 samples per pixel a second is 10 pixels wide, so 1, 2 and 5 seconds
        // (10, 20 and 50 pixels) are too tight and 10 seconds, at 100 pixels, is taken.
        if (s * rate / m_samplesPerPixel >= 64) {
            step = s;
            break;
        }
    }
    const double stepSamples = step * rate;
    const std::uint32_t first = positionAtX(kGutter);
    const double last = std::min<double>(m_layout.songEnd, positionAtX(viewport()->width()));
    p.save();
    // Keeps a label that starts near the left edge from running into the gutter.
    p.setClipRect(QRect(kGutter, 0, viewport()->width() - kGutter, kRulerHeight));
    QFont small = font();
    // A font sized in pixels reports a point size of -1; the floor of 6 gives a usable size then
    // too.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(small);
    // Ticks sit on multiples of the step, not at the left edge: with a step of 48000 and the view
    // starting at 70000, the first one is at 96000.
    for (double at = std::ceil(first / stepSamples) * stepSamples; at <= last; at += stepSamples) {
        const int x = xOfPosition(static_cast<std::uint32_t>(at));
        p.drawLine(x, kRulerHeight - 6, x, kRulerHeight - 1);
        const QString text = rulerText(static_cast<std::uint32_t>(at), m_rateHz);
        // A label under the A or B flag would be unreadable: the flag says where it is.
        const QRect label(x + 3, 0, metrics.horizontalAdvance(text), kRulerHeight);
        if (!label.intersects(locateFlag(m_layout.locateA)) &&
            !label.intersects(locateFlag(m_layout.locateB)))
            p.drawText(QPoint(x + 3, kRulerHeight - 8), text);
    }
    p.restore();
}

void CSongView::paintLane(QPainter& p, int track, const QRect& exposed) const
{
    const QRect row = laneRect(track);
    const Lane& l = lane(track);
    const TrackState& state = m_tracks[static_cast<std::size_t>(track - 1)];
    // Grey wins over the check mark: a checked track that plays nothing gets neither the bold
    // number nor the strong block colours.
    const bool grey = !m_hasSong || greyed(track);
    const bool selected = track == m_selectedTrack;
    const QPalette& pal = palette();

    // The lane: grey when its track plays nothing; every other one a shade apart.
    QColor background = pal.color(QPalette::Base);
    if (grey)
        background = pal.color(QPalette::Disabled, QPalette::Window);
    else if (track % 2 == 0)
        background = pal.color(QPalette::AlternateBase);
    p.fillRect(row, background);

    // The gutter: the track's number, bold when chosen; the selection in its colours.
    const QRect gutter(0, row.top(), kGutter - 1, row.height());
    p.fillRect(gutter, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window));
    QFont number = font();
    number.setBold(state.checked && !grey);
    number.setPixelSize(std::clamp(row.height() - 4, 8, 12));
    p.setFont(number);
    p.setPen(selected ? pal.color(QPalette::HighlightedText)
             : grey   ? pal.color(QPalette::Disabled, QPalette::WindowText)
                      : pal.color(QPalette::WindowText));
    p.drawText(gutter.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(track));
    if (!l.unreadLines.empty()) {
        // A line of this track that could not be read: marked where the eye finds the track.
        const int d = std::min(row.height() - 4, 11);
        const QRect mark(kGutter - d - 3, row.top() + (row.height() - d) / 2, d, d);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(200, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(mark);
        p.setPen(Qt::white);
        QFont bang = number;
        bang.setBold(true);
        bang.setPixelSize(std::max(7, d - 2));
        p.setFont(bang);
        p.drawText(mark, Qt::AlignCenter, QStringLiteral("!"));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
    }

    const QRect area(kGutter, row.top() + 1, viewport()->width() - kGutter, row.height() - 2);
    p.save();
    p.setClipRect(area);
    const bool strong = state.checked && !grey;
    // Limits the work to what is being repainted; a playhead move exposes a few columns, so blocks
    // elsewhere in the lane are skipped.
    const QRect drawn = area & exposed;
    const std::uint32_t left = positionAtX(drawn.left());
    // One column past the last exposed one, so a block beginning inside that last column is still
    // drawn.
    const std::uint32_t right = positionAtX(drawn.right() + 1);
    for (const LaneBlock& block : l.blocks) {
        if (drawn.isEmpty() || block.destOut <= left || block.destIn > right)
            continue;
        const int x0 = xOfPosition(block.destIn);
        // A block shorter than a pixel at this scale still gets one column and does not vanish
        // when zoomed out.
        const int x1 = std::max(x0 + 1, xOfPosition(block.destOut));
        paintBlock(p, block, QRect(x0, area.top(), x1 - x0, area.height()), strong, exposed);
    }
    // Drawn after the blocks, so the line is not covered by them, and inside the same clip, so it
    // never enters the gutter.
    if (m_playheadPos && m_playheadTrack == track) {
        const int x = xOfPosition(*m_playheadPos);
        p.setPen(QPen(QColor(220, 40, 40), 2));
        p.drawLine(x, row.top(), x, row.bottom());
    }
    p.restore();

    p.setPen(pal.color(QPalette::Midlight));
    p.drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    if (selected && hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DashLine));
        p.drawRect(row.adjusted(0, 0, -1, -1));
    }
}

void CSongView::paintBlock(QPainter& p, const LaneBlock& block, const QRect& box, bool strong,
                           const QRect& exposed) const
{
    const QPalette& pal = palette();
    QColor fill = strong ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    fill.setAlpha(strong ? 70 : 50);
    QColor edge = strong ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    p.fillRect(box, fill);
    p.setPen(edge);
    p.drawRect(box.adjusted(0, 0, -1, -1));

    // A source that could not be read is hatched, which tells it apart from one whose peaks are
    // merely still to come.
    if (m_sourceProblems.count(block.sourceFile) != 0) {
        p.fillRect(box.adjusted(1, 1, -1, -1), QBrush(pal.color(QPalette::Mid), Qt::BDiagPattern));
        return;
    }
    // The test for a bucketFrames of 0 matters too, as it is the divisor further down.
    const auto found = m_peaks.find(block.sourceFile);
    if (found == m_peaks.end() || !found->second || found->second->bucketFrames == 0)
        return;  // the scan has not brought this source yet
    const Peaks& peaks = *found->second;
    const int mid = box.center().y();
    // One pixel less than half the box, so a full-scale peak stays about within its edges.
    const double half = std::max(1, box.height() / 2 - 1);
    // Outside the exposed columns nothing would reach the screen.
    const int from = std::max({box.left(), 0, exposed.left()});
    const int to = std::min({box.right(), viewport()->width(), exposed.right()});
    std::vector<QLine> lines;
    lines.reserve(static_cast<std::size_t>(std::max(0, to - from + 1)));
    const double scroll = horizontalScrollBar()->value();
    for (int x = from; x <= to; ++x) {
        // The song samples under this column, then the source samples they play.
        const double pos0 = std::max<double>((x - kGutter + scroll) * m_samplesPerPixel, block.destIn);
        // The column's span is cut to the block at both ends, so a column shared with a neighbour
        // or a gap shows just this block's samples.
        const double pos1 = std::min<double>((x + 1 - kGutter + scroll) * m_samplesPerPixel, block.destOut);
        if (pos1 <= pos0)
            continue;
        // Moves from song to source samples. For a block with destIn 1000 and sourceIn 5000, a
        // column covering 1480 to 1960 plays source samples 5480 to 5960; with 256 frames to a
        // bucket these lie in buckets 21 to 23.
        const std::uint64_t src0 = block.sourceIn + static_cast<std::uint64_t>(pos0 - block.destIn);
        const std::uint64_t src1 =
            block.sourceIn + static_cast<std::uint64_t>(std::ceil(pos1 - block.destIn));
        const std::uint64_t b0 = src0 / peaks.bucketFrames;
        if (b0 >= peaks.buckets.size())
            break;  // past the source's end it plays silence
        // src1 is one past the last sample, hence the minus 1. The last bucket is the limit for a
        // column that reaches beyond the source's end.
        const std::uint64_t b1 = std::min<std::uint64_t>((std::max(src1, src0 + 1) - 1) / peaks.bucketFrames,
                                                         peaks.buckets.size() - 1);
        // Starting from the opposite extremes lets the first bucket replace both values.
        int lo = 32767;
        int hi = -32768;
        for (std::uint64_t b = b0; b <= b1; ++b) {
            lo = std::min<int>(lo, peaks.buckets[b].min);
            hi = std::max<int>(hi, peaks.buckets[b].max);
        }
        // Screen y grows downwards, so the highest sample gives the upper end. With half at 10, a
        // peak of 16384 reaches 5 pixels above the middle.
        const int yTop = mid - static_cast<int>(std::lround(hi * half / 32768.0));
        const int yBottom = mid - static_cast<int>(std::lround(lo * half / 32768.0));
        lines.emplace_back(x, yTop, x, std::max(yTop, yBottom));
    }
    QColor wave = strong ? pal.color(QPalette::Highlight).darker(140) : pal.color(QPalette::Dark);
    p.setPen(wave);
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

QRect CSongView::locateFlag(std::uint32_t songPos) const
{
    // Used both for drawing the flag and for keeping ruler labels away from it, so the two cannot
    // drift apart.
    return QRect(xOfPosition(songPos) + 1, 1, 12, 12);
}

void CSongView::paintLocate(QPainter& p) const
{
    const int top = 0;
    const int bottom = laneRect(layout::kTrackCount).bottom();
    const int xa = xOfPosition(m_layout.locateA);
    const int xb = xOfPosition(m_layout.locateB);
    p.save();
    p.setClipRect(QRect(kGutter, 0, viewport()->width() - kGutter, viewport()->height()));
    // Shading needs A before B; with equal or reversed positions the two marker lines are drawn
    // without it.
    if (m_rangeShadedFlg && m_layout.locateA < m_layout.locateB) {
        QColor shade = palette().color(QPalette::Highlight);
        shade.setAlpha(45);
        p.fillRect(QRect(QPoint(xa, kRulerHeight), QPoint(xb, bottom)), shade);
    }
    const QColor marker(30, 130, 60);
    for (const auto& [pos, name] : {std::pair{m_layout.locateA, QStringLiteral("A")},
                                    std::pair{m_layout.locateB, QStringLiteral("B")}}) {
        const int x = xOfPosition(pos);
        p.setPen(QPen(marker, 1));
        p.drawLine(x, top, x, bottom);
        // The box the ruler keeps its labels clear of.
        const QRect flag = locateFlag(pos);
        p.fillRect(flag, marker);
        p.setPen(Qt::white);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(flag, Qt::AlignCenter, name);
    }
    p.restore();
}

void CSongView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !m_hasSong)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    // The ruler belongs to no lane, so the pick is reported for the selected track, which is 0
    // when none is chosen. A press in the corner beside it is dropped.
    if (at.y() < kRulerHeight) {
        if (at.x() >= kGutter)
            emit positionPicked(m_selectedTrack, positionAtX(at.x()));
        return;
    }
    const int track = trackAt(at);
    if (track == 0)
        return;
    // Selecting comes before the other signals, so their listeners already find the pressed track
    // selected.
    setSelectedTrack(track);
    if (event->modifiers() & Qt::ShiftModifier) {
        // With Shift held, a press on the track's number in the gutter means the start of the
        // song, position 0.
        emit positionPicked(track, at.x() >= kGutter ? positionAtX(at.x()) : 0u);
        return;
    }
    // A disabled track can be selected, but its toggle is not requested.
    if (m_tracks[static_cast<std::size_t>(track - 1)].enabled)
        emit trackToggleRequested(track);
}

void CSongView::wheelEvent(QWheelEvent* event)
{
    // Falls back to the sideways delta, so a tilting wheel or a horizontal swipe moves the song
    // too.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (event->modifiers() & Qt::ControlModifier) {
        // A usual wheel notch is a delta of 120: one notch up zooms by 1.25, one down by 0.8, and
        // finer devices get the matching fraction. The position under the pointer stays put.
        if (delta != 0)
            zoomBy(std::pow(1.25, delta / 120.0), static_cast<int>(event->position().x()));
        event->accept();
        return;
    }
    // No vertical scrolling here: the wheel moves along the song.
    QScrollBar* bar = horizontalScrollBar();
    // One notch moves three single steps: with a 1000 pixel song area a step is 50, so 120 * 50 /
    // 40 = 150 pixels. Wheel up goes towards the start.
    bar->setValue(bar->value() - delta * bar->singleStep() / 40);
    event->accept();
}

void CSongView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up:
        // With nothing selected, Up and Down both land on track 1; at the first and last track
        // they stop instead of wrapping round.
        setSelectedTrack(std::max(1, m_selectedTrack - 1));
        return;
    case Qt::Key_Down:
        setSelectedTrack(std::min(static_cast<int>(layout::kTrackCount), m_selectedTrack + 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The same condition as for a mouse press, with a check for no selection first, since
        // track 0 would index before the array.
        if (m_selectedTrack != 0 && m_tracks[static_cast<std::size_t>(m_selectedTrack - 1)].enabled)
            emit trackToggleRequested(m_selectedTrack);
        return;
    // On many keyboards plus shares a key with the equals sign, and minus with the underscore, so
    // zooming works with or without Shift.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomOut();
        return;
    case Qt::Key_Left:
        bar->setValue(bar->value() - bar->singleStep());
        return;
    case Qt::Key_Right:
        bar->setValue(bar->value() + bar->singleStep());
        return;
    case Qt::Key_Home:
        bar->setValue(bar->minimum());
        return;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        return;
    default:
        // Space and the rest go on to the panel (Space plays).
        event->ignore();
        return;
    }
}

bool CSongView::viewportEvent(QEvent* event)
{
    // The viewport also changes size without the view doing so (a scroll bar shown or
    // hidden, the first layout): the fitted song follows it.
    if (event->type() == QEvent::Resize)
        refitToViewport();
    if (event->type() == QEvent::ToolTip) {
        // The event was sent to the viewport, so its position is already in the coordinates
        // toolTipAt expects.
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            // Takes away the tip of a block the pointer has since left.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CSongView::focusInEvent(QFocusEvent* event)
{
    // Focus gained by the mouse is left out of the selection below, because mousePressEvent
    // selects the lane under the pointer itself.
    QAbstractScrollArea::focusInEvent(event);
    // Tab lands on a lane, so Up, Down and Return work at once.
    if (m_selectedTrack == 0 && event->reason() != Qt::MouseFocusReason)
        setSelectedTrack(1);
    viewport()->update();
}

void CSongView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // paintLane draws the dashed frame of the selected lane while the view has focus, so losing it
    // needs a repaint.
    viewport()->update();
}

}  // namespace sonnelo
