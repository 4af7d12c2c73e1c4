#pragma once

#include "analysis/LaneLayout.h"
#include "analysis/Peaks.h"

#include <QAbstractScrollArea>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace sonnelo {

// The song under the import panel's track boxes: a time ruler and one lane per track,
// each event a block at its place on the song with the waveform of its source span;
// gaps and Silence events stay empty, the lane of a track that plays nothing is grey.
// It draws what it is given (the lanes at once, the peaks as the scan brings them)
// and says what the user did; the panel keeps boxes and lanes in step.
//
// Mouse: a click on a lane selects it and asks for its track to be toggled; Shift+click
// on a lane or a click on the ruler picks a play position. Ctrl+wheel zooms, the wheel
// scrolls. Keys: Up/Down select a lane, Return/Enter toggles it, + and − zoom,
// Left/Right scroll, Home/End go to the song's ends. Space is left for playing.
class CSongView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CSongView(QWidget* parent = nullptr);

    // A new song: its lanes and the rate its positions count in (0: unknown). Peaks of
    // the song before are forgotten; the zoom fits the whole song.
    void setSong(const SongLayout& layout, std::uint32_t rateHz);
    void clearSong();
    bool hasSong() const { return m_hasSong; }
    const SongLayout& songLayout() const { return m_layout; }
    // The waveform of a source of this song; null forgets it.
    void setPeaks(const std::string& fileName, std::shared_ptr<const Peaks> peaks);
    bool hasPeaks(const std::string& fileName) const { return m_peaks.count(fileName) != 0; }
    // The scan could not read this source: its blocks are hatched and their tooltip says
    // why (an event whose source is gone still plays silence in the import).
    void setSourceProblem(const std::string& fileName, const QString& problem);
    std::size_t peakCount() const { return m_peaks.size(); }

    // The track's box: whether it can be chosen and whether it is.
    void setTrackState(int track, bool enabled, bool checked);
    bool trackChecked(int track) const;
    // Locate A to B is the chosen range: shade it.
    void setRangeShaded(bool shaded);
    bool rangeShaded() const { return m_rangeShadedFlg; }

    // The lane that has the selection (1..16), 0 for none.
    int selectedTrack() const { return m_selectedTrack; }
    void setSelectedTrack(int track);
    // A position line on the track's lane; nullopt hides it.
    void setPlayhead(int track, std::optional<std::uint32_t> songPos);
    // The lane and song position of the playhead drawn; none when it is hidden.
    std::optional<std::pair<int, std::uint32_t>> playhead() const
    {
        if (!m_playheadPos)
            return std::nullopt;
        return std::make_pair(m_playheadTrack, *m_playheadPos);
    }

    // Song samples one pixel shows, and zooming by steps of two (within fitting the whole
    // song and 16 samples a pixel).
    double samplesPerPixel() const { return m_samplesPerPixel; }
    void zoomIn();
    void zoomOut();
    void zoomBy(double factor, int anchorX);

    // Where things are, in viewport coordinates, for the panel and its tests.
    QRect laneRect(int track) const;
    QRect rulerRect() const;
    int xOfPosition(std::uint32_t songPos) const;
    std::uint32_t positionAtX(int x) const;
    int trackAt(const QPoint& point) const;
    // The text a tooltip shows at the point: the block's entry, source and places, or the
    // lines of its lane that could not be read; empty where nothing is.
    QString toolTipAt(const QPoint& point) const;

    // m:ss (h:mm:ss past an hour) of a song position at the rate.
    static QString rulerText(std::uint32_t songPos, std::uint32_t rateHz);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // A click on the lane (or Return on the selected one) asks to toggle its track.
    void trackToggleRequested(int track);
    void selectedTrackChanged(int track);
    // A play position picked: Shift+click on a lane (its track), a click on the ruler
    // (the selected lane's track, 0 when none).
    void positionPicked(int track, std::uint32_t songPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TrackState {
        bool enabled = false;
        bool checked = false;
    };
    static constexpr int kGutter = 36;
    static constexpr int kRulerHeight = 22;
    static constexpr int kMinLaneHeight = 12;
    static constexpr double kFinestSamplesPerPixel = 16.0;

    // The scale again for the viewport's width: the whole song while it is fitted.
    void refitToViewport();
    // The one reset of setSong and clearSong.
    void showLayout(const SongLayout& layout, bool hasSong);
    const Lane& lane(int track) const { return m_layout.lanes[static_cast<std::size_t>(track - 1)]; }
    bool greyed(int track) const;
    int laneTop(int track) const;  // track 17: the bottom of the last lane
    QRect locateFlag(std::uint32_t songPos) const;
    int trackAreaWidth() const;
    double fitSamplesPerPixel() const;
    void updateScrollBar();
    void paintRuler(QPainter& p, const QRect& exposed) const;
    // exposed: what the paint event asks for; the waveforms are worked out only there.
    void paintLane(QPainter& p, int track, const QRect& exposed) const;
    void paintBlock(QPainter& p, const LaneBlock& block, const QRect& area, bool strong,
                    const QRect& exposed) const;
    // The strip the playhead's line covers on its lane; empty when it is hidden.
    QRect playheadRect() const;
    void paintLocate(QPainter& p) const;
    const LaneBlock* blockAt(int track, std::uint32_t songPos) const;

    SongLayout m_layout;
    bool m_hasSong = false;
    std::uint32_t m_rateHz = 0;
    std::map<std::string, std::shared_ptr<const Peaks>> m_peaks;
    std::map<std::string, QString> m_sourceProblems;  // source file -> why the scan could not read it
    std::array<TrackState, layout::kTrackCount> m_tracks{};
    bool m_rangeShadedFlg = false;
    int m_selectedTrack = 0;
    int m_playheadTrack = 0;
    std::optional<std::uint32_t> m_playheadPos;
    double m_samplesPerPixel = 1.0;
    bool m_fitFlg = true;  // the zoom follows the width until the user zooms
};

}  // namespace sonnelo
