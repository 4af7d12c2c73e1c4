// The CD writer's levels: each track's peak and loudness as the CD will hold them,
// measured behind the window once tracks are added, the loudness across the tracks
// under the list, and a track that will clip flagged.
#include "CdPanelFixture.h"

#include "gui/cdwriter/CCdTrackLevels.h"
#include "gui/widgets/CLevelAnalyzer.h"

#include <QLabel>

#include "../../core/analysis/LevelSignals.h"

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

struct LevelsCdPanel : CdPanelFixture {
    LevelsCdPanel()
    {
        disc.addDrive("ACME", "Writer", blankCdr(360000));
        open();
    }
    // A file of the computer folder that the disc service takes as a track.
    std::string file(const std::string& name, int format, int rate, int channels,
                     const std::vector<float>& samples)
    {
        const std::string path = pcFolder() + "/" + name;
        EXPECT_TRUE(writeFloatFrames(path, format, rate, channels, samples));
        disc.addAudioFile(path, 10 * 176400);
        return path;
    }
    bool measured()
    {
        return processUntil([this] { return !panel->trackLevels()->analyzer()->isRunning(); });
    }
    QString cell(int row, Track column, int role = Qt::DisplayRole) const
    {
        const CCdWriterTrackList& list = *panel->trackList();
        return list.data(list.index(row, static_cast<int>(column)), role).toString();
    }
    QString summary() const { return panel->trackLevels()->summaryLabel()->text(); }
};

// Full-scale for a tenth of a second in the middle of a quiet tone: a run the 16-bit
// stream keeps whatever its rate.
std::vector<float> clippedTone(int rate)
{
    std::vector<float> samples = toneSegments({{6, -20.0}}, rate, {true});
    for (int i = 0; i < rate / 10; ++i)
        samples[static_cast<std::size_t>(3 * rate + i)] = 1.0f;
    return samples;
}

}  // namespace

TEST(CCdTrackLevels, LoudnessAppearsOnceMeasuredAndAClippingTrackIsFlagged)
{
    LevelsCdPanel f;
    // -23 and -13 LUFS (EBU Tech 3341's stereo tone, and 10 dB up); a mono 48 kHz file
    // that clips, measured as the 44.1 kHz stereo the CD holds.
    f.file("a-quiet.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
           toneSegments({{8, -23.0}}, 44100, stereo()));
    f.file("b-loud.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2,
           toneSegments({{8, -13.0}}, 48000, stereo()));
    f.file("c-clips.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, clippedTone(48000));
    f.listPc();
    ASSERT_EQ(f.sources().size(), 3u);
    f.add({0, 1, 2});
    ASSERT_EQ(f.panel->trackList()->getItemCount(), 3);
    // Adding does not wait for the measurement.
    EXPECT_EQ(f.cell(0, Track::Loudness), "");
    EXPECT_TRUE(f.summary().contains("measuring")) << f.summary().toStdString();

    ASSERT_TRUE(f.measured());
    EXPECT_EQ(f.cell(0, Track::Loudness), "-23.0");
    EXPECT_EQ(f.cell(1, Track::Loudness), "-13.0");
    EXPECT_EQ(f.cell(0, Track::Peak), "-23.0");
    EXPECT_FALSE(f.panel->trackList()->clipsOnCd(0));
    EXPECT_FALSE(f.panel->trackList()->clipsOnCd(1));
    EXPECT_TRUE(f.panel->trackList()->clipsOnCd(2));
    EXPECT_EQ(f.cell(2, Track::Peak), "0.0");
    // Counted on the CD's stream: both channels carry the mono run, which the resampler's
    // ringing breaks into several.
    const QString tip = f.cell(2, Track::Peak, Qt::ToolTipRole);
    EXPECT_TRUE(tip.startsWith("Clips on the CD: ")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(" runs of 3 or more full-scale samples in a row, the first at 0:03\n"))
        << tip.toStdString();
    // The clipping tone's loudness is that of its stereo CD stream: -20 dB in both channels.
    EXPECT_NEAR(f.cell(2, Track::Loudness).toDouble(), -20.0, 0.2);

    QLabel* label = f.panel->trackLevels()->summaryLabel();
    EXPECT_EQ(label->text(), "Loudness range across tracks: -23.0 to -13.0 LUFS; 1 track clips on the CD");
    EXPECT_EQ(label->property("clippingTracks").toInt(), 1);
    EXPECT_TRUE(label->toolTip().startsWith("Track 3, c-clips.wav: Clips on the CD"))
        << label->toolTip().toStdString();

    // Without the clipping track, the range is the other two's.
    f.selectTracks({2});
    f.panel->OnButtonTrackRemove();
    EXPECT_EQ(label->text(), "Loudness range across tracks: -23.0 to -13.0 LUFS");
    f.selectTracks({1});
    f.panel->OnButtonTrackRemove();
    EXPECT_EQ(label->text(), "Loudness across tracks: -23.0 LUFS");
    EXPECT_EQ(label->property("clippingTracks").toInt(), 0);
}

TEST(CCdTrackLevels, RemovingATrackBeingMeasuredCancelsIt)
{
    LevelsCdPanel f;
    f.file("long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2,
           toneSegments({{300, -20.0}}, 48000, stereo()));
    f.file("short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
           toneSegments({{3, -30.0}}, 44100, stereo()));
    f.listPc();
    f.add({0});
    ASSERT_TRUE(f.panel->trackLevels()->analyzer()->isRunning());
    f.selectTracks({0});
    f.panel->OnButtonTrackRemove();
    EXPECT_FALSE(f.panel->trackLevels()->analyzer()->isRunning());
    EXPECT_EQ(f.summary(), "");

    f.add({1});
    ASSERT_TRUE(f.measured());
    EXPECT_EQ(f.trackNames(), std::vector<std::string>{"short.wav"});
    EXPECT_EQ(f.cell(0, Track::Loudness), "-30.0");
    EXPECT_EQ(f.summary(), "Loudness across tracks: -30.0 LUFS");
}
