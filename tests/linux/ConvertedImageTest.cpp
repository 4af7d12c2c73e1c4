// Images of tracks that are converted while written, their CD-TEXT, dry runs and
// cancels: the image drive with files measured as the service measures them.
#include "audio/AudioFormat.h"
#include "cd/CdTrackFeeds.h"
#include "cd/ConvertedSectorReader.h"
#include "cd/CueBinDiscRecording.h"
#include "cd/TrackSectorReader.h"
#include "linux/BurnDiscRecording.h"
#include "support/TempDir.h"
#include "support/WavBuilder.h"

#include <libburn/libburn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

using namespace sonnelo;
using sonnelo::test::Bytes;
using sonnelo::test::WavBuilder;

namespace {

// libburn's source of a track as a burn makes it: the track's sector reader.
burn::burn_source* newPcmSource(const AudioTrack& track, std::string& error)
{
    // The caller owns the returned source and releases it with burn_source_free; on null, the
    // tests print error as the reason.
    return BurnDiscRecording::newTrackSource(TrackSectorReader::forTrack(track), error);
}

// One CD audio sector in bytes: 588 stereo frames of 4 bytes each (two 16-bit samples).
constexpr std::uint64_t kSector = 2352;

// Little-endian PCM of a sine (frequency in cycles per frame), every channel alike
// but the second, which is inverted so the channels tell apart.
Bytes sinePcm(std::size_t frames, std::uint16_t channels, int bits, double cycles)
{
    Bytes out;
    // The largest positive sample of the bit depth: 32767 for 16 bits, 8388607 for 24.
    const double full = std::ldexp(1.0, bits - 1) - 1;
    for (std::size_t f = 0; f < frames; ++f) {
        // Half of full scale leaves headroom, so conversion cannot push the sine into clipping.
        const double v = 0.5 * std::sin(2 * M_PI * cycles * static_cast<double>(f));
        for (std::uint16_t c = 0; c < channels; ++c) {
            const auto s = static_cast<std::int32_t>(std::lround((c == 1 ? -v : v) * full));
            // Lowest byte first: 2 bytes for 16 bits, 3 for 24. The cast to unsigned makes the
            // shift and mask take a negative sample's two's complement bytes.
            for (int b = 0; b < bits / 8; ++b)
                out.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(s) >> (8 * b)) & 0xFF));
        }
    }
    return out;
}

std::string writeWav(const test::TempDir& dir, const std::string& name, std::uint16_t channels,
                     std::uint32_t rate, std::uint16_t bits, std::size_t frames)
{
    const std::string path = dir.file(name);
    // Dividing by the rate turns 441 Hz into cycles per frame, so every file holds the same tone
    // whatever its rate. At 44100 Hz that is 0.01, a period of 100 frames.
    WavBuilder().fmt(channels, rate, bits).data(sinePcm(frames, channels, bits, 441.0 / rate)).write(path);
    return path;
}

// The track the service makes of the file, with no pre-gap beyond the disc's own.
DiscTrack trackOf(const std::string& path, std::uint32_t preGapBlocks = 150)
{
    // The lengths are measured now and kept in the track. A test that rewrites the file afterwards
    // therefore burns with the old measurements, which is how the changed-file cases are set up.
    CueBinDiscRecording image;
    const std::optional<AudioTrack> audio = image.audioTrackForFile(path);
    // A fatal ASSERT cannot be used in a function that returns a value, so this records the
    // failure and the next line goes on with an empty track.
    EXPECT_TRUE(audio) << path;
    return DiscTrack{audio.value_or(AudioTrack{}), preGapBlocks, {}};
}

std::int16_t sampleAt(const Bytes& bin, std::uint64_t offset)
{
    // The offset counts bytes: frame f of a stereo image has its left sample at f * 4 and its
    // right one at f * 4 + 2.
    return static_cast<std::int16_t>(test::le16At(bin, static_cast<std::size_t>(offset)));
}

// Every name in the folder: a cancelled or failed write must leave none of its own.
std::vector<std::string> folderNames(const test::TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted to compare equal with the
    // literal lists in the tests.
    std::sort(names.begin(), names.end());
    return names;
}

bool haveCommand(const char* name)
{
    // The shell's own lookup exits with 0 when the command exists; its output is discarded to keep
    // the test log readable.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string runOutput(const std::string& command)
{
    std::string out;
    // If the pipe cannot be opened the result is an empty string, which then fails the caller's
    // comparison.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace

TEST(ConvertedImage, TrackLengthsAreTheConvertedLengthsAndMonoFillsBothChannels)
{
    test::TempDir dir;
    const std::string hi = writeWav(dir, "hi.wav", 2, 48000, 24, 48000 + 123);
    const std::string mono = writeWav(dir, "mono.wav", 1, 44100, 16, 588 * 5 + 7);
    const std::string cd = writeWav(dir, "cd.wav", 2, 44100, 16, 588 * 3 + 1);
    // The pre-gaps of 0 on the second and third tracks put them directly behind the one before, so
    // the offsets below are sums of whole sectors. The first track's 150 blocks take no room in
    // the BIN.
    const std::vector<DiscTrack> tracks = {trackOf(hi), trackOf(mono, 0), trackOf(cd, 0)};
    ASSERT_TRUE(tracks[0].audio.converts);
    ASSERT_TRUE(tracks[1].audio.converts);
    ASSERT_FALSE(tracks[2].audio.converts);  // CD audio keeps going byte for byte
    const std::uint64_t hiFrames = convertedFrames(48000 + 123, 48000, 44100);
    EXPECT_EQ(tracks[0].audio.frames(), hiFrames);
    EXPECT_EQ(tracks[1].audio.frames(), 588u * 5 + 7);

    const std::string cue = dir.file("disc.cue");
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    const Result result = image.burn(0, BurnRequest{tracks, cue}, cancel);
    ASSERT_TRUE(result) << result.reason();

    const Bytes bin = test::readFileBytes(dir.file("disc.bin"));
    // Rounds up to whole sectors, since each track starts on a sector boundary. For example, 44213
    // frames need (44213 + 587) / 588 = 76 sectors.
    const std::uint64_t hiBlocks = (hiFrames + 587) / 588;
    const std::uint64_t monoAt = hiBlocks * kSector;
    // The mono track has 588 * 5 + 7 = 2947 frames, which fill five sectors and start a sixth.
    const std::uint64_t cdAt = monoAt + 6 * kSector;
    // The last track has 588 * 3 + 1 = 1765 frames, so its single extra frame costs a fourth
    // sector. The size is asserted before samples are read, so the offsets below lie inside the
    // buffer.
    ASSERT_EQ(bin.size(), cdAt + 4 * kSector);
    // Sound up to the converted length, then the padding of the last sector.
    EXPECT_NE(sampleAt(bin, (hiFrames - 100) * 4), 0);
    for (std::uint64_t at = hiFrames * 4; at < monoAt; at += 2)
        ASSERT_EQ(sampleAt(bin, at), 0) << at;

    // Mono: the file's own samples (16-bit at 44100 Hz convert exactly) on both channels.
    const Bytes monoFile = test::readFileBytes(mono);
    // The samples are the last bytes of the file, so counting back from its end finds them without
    // parsing the header. One mono frame is 2 bytes.
    const std::size_t monoData = monoFile.size() - (588 * 5 + 7) * 2;
    // Each 2-byte source frame becomes a 4-byte stereo frame: source frame 1, at monoData + 2,
    // must appear at monoAt + 4 and again at monoAt + 6.
    for (std::uint64_t f = 0; f < 588 * 5 + 7; ++f) {
        const std::int16_t source = static_cast<std::int16_t>(test::le16At(monoFile, monoData + f * 2));
        ASSERT_EQ(sampleAt(bin, monoAt + f * 4), source) << f;
        ASSERT_EQ(sampleAt(bin, monoAt + f * 4 + 2), source) << f;
    }

    // CD audio: the data chunk, byte for byte.
    const Bytes cdFile = test::readFileBytes(cd);
    const std::size_t cdBytes = (588 * 3 + 1) * 4;
    EXPECT_TRUE(std::equal(cdFile.end() - static_cast<long>(cdBytes), cdFile.end(),
                           bin.begin() + static_cast<long>(cdAt)));
}

TEST(ConvertedImage, AShortResampledTrackKeepsItsSound)
{
    // 400 frames (8 ms) are less than the resampler's delay: its end must be drained.
    test::TempDir dir;
    const std::string path = writeWav(dir, "short.wav", 2, 48000, 24, 400);
    const DiscTrack track = trackOf(path, 0);
    const std::uint64_t frames = convertedFrames(400, 48000, 44100);
    ASSERT_EQ(track.audio.frames(), frames);
    const std::string cue = dir.file("disc.cue");
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(image.burn(0, BurnRequest{{track}, cue}, cancel));
    const Bytes bin = test::readFileBytes(dir.file("disc.bin"));
    // Fewer than 588 frames remain after conversion, so the whole image is a single padded sector.
    ASSERT_EQ(bin.size(), kSector);

    // The same 441 Hz sine at 44100 Hz, the right channel inverted.
    double signal = 0, difference = 0;
    for (std::uint64_t f = 0; f < frames; ++f) {
        // Half of the 24-bit full scale, divided by 256 to bring it to 16-bit steps, gives an
        // amplitude of about 16384. The factor 0.01 is 441 / 44100 cycles per frame.
        const double want = 0.5 * 8388607.0 / 256.0 * std::sin(2 * M_PI * 0.01 * static_cast<double>(f));
        const double left = sampleAt(bin, f * 4), right = sampleAt(bin, f * 4 + 2);
        signal += 2 * want * want;
        // The right channel is inverted, so adding want gives its error where the left channel
        // subtracts. Swapped channels or a lost inversion would therefore show up as a large
        // difference.
        difference += (left - want) * (left - want) + (right + want) * (right + want);
    }
    // Compares energies: an error below 1% of the signal is about a tenth of its amplitude.
    // Rounding and filter ripple fit within that, but an end missing from the resampler's output,
    // or a shift by its delay, would not.
    EXPECT_LT(difference, 0.01 * signal) << "signal " << signal << " difference " << difference;
    for (std::uint64_t at = frames * 4; at < bin.size(); at += 2)
        ASSERT_EQ(sampleAt(bin, at), 0) << at;
}

TEST(ConvertedImage, TheBurnSourceDeliversWhatTheImageHolds)
{
    test::TempDir dir;
    const std::string hi = writeWav(dir, "hi.wav", 2, 48000, 24, 30000);
    const DiscTrack track = trackOf(hi);
    const std::string cue = dir.file("disc.cue");
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(image.burn(0, BurnRequest{{track}, cue}, cancel));
    const Bytes bin = test::readFileBytes(dir.file("disc.bin"));

    std::string error;
    burn::burn_source* source = newPcmSource(track.audio, error);
    ASSERT_NE(source, nullptr) << error;
    // The size announced to libburn has to cover the padded last sector too, or it would not match
    // the track in the image.
    EXPECT_EQ(static_cast<std::uint64_t>(source->get_size(source)), bin.size());
    Bytes got;
    std::vector<unsigned char> piece(kSector);
    // Reads a sector at a time until the source returns 0 or less. A read may give fewer bytes
    // than asked for, so only the n bytes delivered are appended.
    for (int n; (n = source->read(source, piece.data(), static_cast<int>(piece.size()))) > 0;)
        got.insert(got.end(), piece.begin(), piece.begin() + n);
    burn::burn_source_free(source);
    // The dither differs run to run; the lengths and the sound's shape do not.
    ASSERT_EQ(got.size(), bin.size());
    for (std::size_t at = 0; at < got.size(); at += 2)
        ASSERT_LE(std::abs(sampleAt(got, at) - sampleAt(bin, at)), 2) << at;
}

TEST(ConvertedImage, AShortTrackGetsItsSilenceAfterTheConvertedSound)
{
    test::TempDir dir;
    // 1 s of mono at 48 kHz: 44100 frames once converted, then silence to 4 s.
    const std::string mono = writeWav(dir, "mono.wav", 1, 48000, 16, 48000);
    DiscTrack track = trackOf(mono);
    ASSERT_TRUE(track.audio.converts);
    ASSERT_EQ(track.audio.frames(), 44100u);
    // Four seconds are 300 sectors at 75 per second, or 705600 bytes. The converted sound takes
    // 44100 * 4 = 176400 of them, leaving 529200 bytes of silence. The count is based on the
    // converted length, not on the 48000 frames in the file.
    track.audio.silenceBytes = 300 * kSector - 44100 * 4;
    const std::string cue = dir.file("disc.cue");
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(image.burn(0, BurnRequest{{track}, cue}, cancel));

    const Bytes bin = test::readFileBytes(dir.file("disc.bin"));
    ASSERT_EQ(bin.size(), 300 * kSector);
    EXPECT_NE(sampleAt(bin, (44100 - 100) * 4), 0);
    EXPECT_TRUE(std::all_of(bin.begin() + 44100 * 4, bin.end(), [](std::uint8_t b) { return b == 0; }));

    // The burn source gives the same 4 seconds.
    std::string error;
    burn::burn_source* source = newPcmSource(track.audio, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(static_cast<std::uint64_t>(source->get_size(source)), 300 * kSector);
    // Counted separately from get_size, because a source could announce the silence and still end
    // before delivering it.
    std::uint64_t delivered = 0;
    std::vector<unsigned char> piece(kSector);
    for (int n; (n = source->read(source, piece.data(), static_cast<int>(piece.size()))) > 0;)
        delivered += static_cast<std::uint64_t>(n);
    burn::burn_source_free(source);
    EXPECT_EQ(delivered, 300 * kSector);
}

TEST(ConvertedImage, AFileChangedSinceItWasMeasuredFails)
{
    test::TempDir dir;
    const std::string path = writeWav(dir, "hi.wav", 2, 48000, 24, 48000);
    // Must come before the rewrite below: the track has to hold the length of the longer file.
    const DiscTrack track = trackOf(path);
    writeWav(dir, "hi.wav", 2, 48000, 24, 24000);  // shorter now
    // The reader is told the frame count to expect, here that of the full second. The file now
    // converts to half of it, so open() must refuse instead of delivering a short track.
    ConvertedSectorReader reader(path, track.audio.frames());
    EXPECT_FALSE(reader.open());
    EXPECT_NE(reader.error().find(path), std::string::npos) << reader.error();

    const std::string cue = dir.file("disc.cue");
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    EXPECT_FALSE(image.burn(0, BurnRequest{{track}, cue}, cancel).ok());
    // Neither the cue sheet nor a partial BIN may remain next to the source.
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"hi.wav"}));
}

TEST(ConvertedImage, CancelMidConversionLeavesNoFile)
{
    test::TempDir dir;
    const std::string first = writeWav(dir, "a.wav", 2, 44100, 16, 588 * 10);
    // Long enough for many chunks of conversion, and for the watcher to be scheduled
    // while they run on a loaded machine (the conversion pool converts ahead fast).
    const std::string hi = writeWav(dir, "hi.wav", 2, 48000, 24, 48000 * 240);
    const std::vector<DiscTrack> tracks = {trackOf(first), trackOf(hi, 0)};
    const std::string cue = dir.file("disc.cue");
    CueBinDiscRecording image;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Needs no atomic: the watcher alone writes it while running, and the test reads it only after
    // join().
    bool sawConversion = false;
    // Raised once the converted track's sound is being written, past its first chunk.
    std::thread watcher([&] {
        while (!done.load()) {
            const DiscProgress p = image.progress();
            // Progress counts tracks from 1, so 2 is the long converted file.
            if (p.track == 2 && p.percent >= 10) {
                // Shows that the cancel came while the track was still unfinished. At 100 the test
                // would prove nothing about stopping midway.
                sawConversion = p.percent < 100;
                cancel = true;
                return;
            }
            std::this_thread::yield();
        }
    });
    const Result result = image.burn(0, BurnRequest{tracks, cue}, cancel);
    // Releases the watcher when the burn ends without its condition being met; otherwise join()
    // would wait forever.
    done = true;
    watcher.join();
    ASSERT_TRUE(sawConversion);
    EXPECT_TRUE(result.wasCancelled()) << result.reason();
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"a.wav", "hi.wav"}));
}

TEST(ConvertedImage, CdTextGoesIntoTheCueSheetAsCueprintReadsIt)
{
    test::TempDir dir;
    std::vector<DiscTrack> tracks = {trackOf(writeWav(dir, "a.wav", 2, 44100, 16, 588)),
                                     trackOf(writeWav(dir, "b.flac.wav", 1, 22050, 16, 588), 0)};
    tracks[0].title = "Ouverture \u00e9t\u00e9";
    tracks[1].title = "Second";
    BurnRequest request{tracks, dir.file("disc.cue")};
    request.title = "Live at Home";
    request.performer = "The Band";
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    ASSERT_TRUE(image.burn(0, request, cancel));
    const std::string sheet = [&] {
        const Bytes b = test::readFileBytes(request.imageCuePath);
        return std::string(b.begin(), b.end());
    }();
    // Position 0 means the sheet starts with these lines: the disc's texts have to stand before
    // the first FILE line.
    EXPECT_EQ(sheet.find("TITLE \"Live at Home\"\nPERFORMER \"The Band\"\nFILE \"disc.bin\" BINARY\n"), 0u)
        << sheet;

    // Checked only here, so the sheet's opening lines are tested even on machines without the
    // tool. GTEST_SKIP leaves the test at once.
    if (!haveCommand("cueprint"))
        GTEST_SKIP() << "cueprint (cuetools) is not installed: the sheet is not read back";
    // The doubled backslashes leave \n for cueprint itself to expand, and the single quotes keep
    // the shell from touching the format or the path.
    const std::string out =
        runOutput("cueprint -d 'D|%T|%P|%N\\n' -t 'T|%n|%t|%p\\n' '" + request.imageCuePath + "'");
    // Neither track sets a performer, yet both track lines carry the disc's. The 2 on the disc
    // line is the number of tracks.
    EXPECT_EQ(out, "D|Live at Home|The Band|2\n"
                   "T|1|Ouverture \u00e9t\u00e9|The Band\n"
                   "T|2|Second|The Band\n");
}

TEST(ConvertedImage, ATextACueSheetCannotHoldIsRefused)
{
    test::TempDir dir;
    const DiscTrack track = trackOf(writeWav(dir, "a.wav", 2, 44100, 16, 588));
    // Each case spoils just one field with one forbidden character: a quote in the disc title, a
    // line feed in the performer, a carriage return in a track title.
    const struct {
        const char* title;
        const char* performer;
        const char* trackTitle;
    } cases[] = {
        {"say \"hi\"", "", ""},
        {"", "two\nlines", ""},
        {"", "", "cr\rhere"},
    };
    for (const auto& c : cases) {
        // Works on a copy, so that the text of one case does not carry over into the next.
        DiscTrack t = track;
        t.title = c.trackTitle;
        BurnRequest request{{t}, dir.file("disc.cue")};
        request.title = c.title;
        request.performer = c.performer;
        CueBinDiscRecording image;
        const std::atomic<bool> cancel{false};
        const Result result = image.burn(0, request, cancel);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.reason().find("cannot contain a double quote or a line break"), std::string::npos)
            << result.reason();
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"a.wav"}));
    }
}

TEST(ConvertedImage, ASimulatedImageReadsEverythingAndWritesNoFile)
{
    test::TempDir dir;
    const std::string hi = writeWav(dir, "hi.wav", 2, 48000, 24, 4800);
    BurnRequest request{{trackOf(hi)}, dir.file("disc.cue")};
    request.simulate = true;
    CueBinDiscRecording image;
    const std::atomic<bool> cancel{false};
    EXPECT_TRUE(image.burn(0, request, cancel));
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"hi.wav"}));

    // No path needed for a dry run; a file that no longer reads still fails it.
    request.imageCuePath.clear();
    EXPECT_TRUE(image.burn(0, request, cancel));
    // The request still holds the length measured from 4800 frames, so a file of 10 frames no
    // longer matches and the dry run has to notice it by reading.
    writeWav(dir, "hi.wav", 2, 48000, 24, 10);
    EXPECT_FALSE(image.burn(0, request, cancel).ok());
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"hi.wav"}));
}

TEST(ConvertedImage, ThePoolWritesTheSameImageAsConvertingEachTrackInTurn)
{
    test::TempDir dir;
    // Converted and exact tracks mixed, pre-gaps, a short track's silence, a track of
    // many conversion blocks: every place where the pool writes at an offset.
    const std::vector<std::string> paths = {
        writeWav(dir, "a.wav", 2, 48000, 24, 48000 * 3 + 17),
        writeWav(dir, "b.wav", 2, 44100, 16, 588 * 9 + 5), writeWav(dir, "c.wav", 1, 96000, 24, 96000 / 2),
        writeWav(dir, "d.wav", 1, 44100, 16, 588 * 40 + 1), writeWav(dir, "e.wav", 2, 22050, 16, 22050 * 5)};
    std::vector<DiscTrack> tracks;
    for (std::size_t i = 0; i < paths.size(); ++i)
        tracks.push_back(trackOf(paths[i], i % 2 == 0 ? 150 : 75));
    tracks[2].audio.silenceBytes = 300 * kSector - tracks[2].audio.dataBytes;  // padded to 4 s
    const std::atomic<bool> cancel{false};
    std::vector<Bytes> bins, cues;
    // The image made with 0 threads comes first and is the reference that those made with 1 and 4
    // are compared with.
    for (unsigned threads : {0u, 1u, 4u}) {
        CueBinDiscRecording image;
        image.setConversionThreads(threads);
        // A name for each thread count keeps a run from overwriting the last one's files. All
        // three names are equally long, which the comparison of sheet sizes at the end depends on.
        const std::string cue = dir.file("disc" + std::to_string(threads) + ".cue");
        const Result result = image.burn(0, BurnRequest{tracks, cue}, cancel);
        ASSERT_TRUE(result) << threads << ": " << result.reason();
        bins.push_back(test::readFileBytes(CueBinDiscRecording::binPathFor(cue)));
        cues.push_back(test::readFileBytes(cue));
    }
    // Guards against comparing images that are equal only because they are empty or cut short: the
    // reference must exceed 20 sectors.
    ASSERT_GT(bins[0].size(), 20 * 588 * 4u);
    // Compares every byte, so a block written at a wrong offset or a gap left unfilled fails here.
    EXPECT_TRUE(bins[1] == bins[0]);
    EXPECT_TRUE(bins[2] == bins[0]);
    // The same sheet but for the BIN file's name on its FILE line.
    EXPECT_EQ(cues[1].size(), cues[0].size());
}

TEST(ConvertedImage, ATrackThatFailsStopsThePoolsImageWithItsReason)
{
    test::TempDir dir;
    const std::string a = writeWav(dir, "a.wav", 2, 48000, 24, 48000 * 4);
    const std::string b = writeWav(dir, "b.wav", 2, 44100, 16, 588 * 9);
    const std::string c = writeWav(dir, "c.wav", 2, 48000, 24, 48000 * 4);
    // All three are measured while intact, so the damage below is first met during the burn.
    const std::vector<DiscTrack> tracks = {trackOf(a), trackOf(b), trackOf(c)};
    // Covers both kinds of track: b is CD audio that is copied as it is, c is one that has to be
    // converted.
    for (const std::string& broken : {b, c}) {
        // Replaced by a file of the same name that is no audio file at all.
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a sound", f);
        // Closing flushes the text to disk before the burn opens the file.
        std::fclose(f);
        CueBinDiscRecording image;
        image.setConversionThreads(4);
        const std::atomic<bool> cancel{false};
        const Result result = image.burn(0, BurnRequest{tracks, dir.file("disc.cue")}, cancel);
        EXPECT_FALSE(result.ok());
        // One track's failure ends the whole image, but it must be reported as a failure and not
        // as a cancel, which nobody asked for.
        EXPECT_FALSE(result.wasCancelled());
        EXPECT_NE(result.reason().find(broken), std::string::npos) << result.reason();
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
        // Restores the file with its former format and length, so it matches its measurements
        // again and the next round has a single broken track.
        writeWav(dir, broken == b ? "b.wav" : "c.wav", 2, broken == b ? 44100 : 48000, broken == b ? 16 : 24,
                 broken == b ? 588 * 9 : 48000 * 4);
    }
}
