/*
 * Turns hand-made values for media, drives, jobs, results and progress into the texts and alerts
 * the user sees, and compares them with literal strings. No drive is opened: a medium is a filled
 * struct, and an outcome is a Result made on the spot. The alert tests look at title, message,
 * buttons and kind, so a change of wording in cdtext has to be made here as well. The tests share
 * no state beyond one helper that builds a medium, and can run in any order.
 */
#include "cd/CdMessages.h"

#include <gtest/gtest.h>

using namespace sonnelo;

namespace {

// The flags go in the order blank, appendable, overwritable, erasable, which is how the table rows
// below must be read. Fields of MediaInfo not named here keep their defaults.
MediaInfo medium(const char* type, bool blank, bool appendable, bool overwritable, bool erasable)
{
    MediaInfo info;
    info.type = type;
    info.blank = blank;
    info.appendable = appendable;
    info.overwritable = overwritable;
    info.erasable = erasable;
    return info;
}

}  // namespace

TEST(CdMessages, MediumTypeStateAndErase)
{
    // The rows fix which flag wins when several are set. Blank beats overwritable (the DVDPlusRW
    // row reads "BLANK"), and appendable beats overwritable. A type outside the known ones, such
    // as BDRE, gives "Unknown" with no state and no Erase, although its overwritable and erasable
    // flags are both set.
    const struct {
        MediaInfo info;
        const char* type;
        const char* state;
        bool erase;
    } cases[] = {
        {medium("CDR", true, false, false, false), "CDR", "BLANK", false},
        {medium("CDRW", false, false, true, true), "CDRW", "Overwritable", true},
        {medium("CDRW", false, true, true, true), "CDRW", "Appendable", true},  // appendable comes first
        {medium("CDRW", true, false, false, false), "CDRW", "BLANK", false},
        {medium("CDR", false, false, false, false), "CDR", "", false},  // a closed CD-R
        {medium("CDROM", false, false, false, false), "CDROM", "", false},
        {medium("DVDRW", false, false, false, true), "DVDRW", "", true},
        {medium("DVDPlusRW", true, false, true, false), "DVDPlusRW", "BLANK", false},
        {medium("DVDRAM", true, false, true, false), "DVDRAM", "BLANK", false},
        {medium("DVDPlusRDoubleLayer", true, false, false, false), "DVDPlusRDoubleLayer", "BLANK", false},
        {medium("", false, false, false, false), "Unknown", "", false},  // no medium
        {medium("BDRE", false, false, true, true), "Unknown", "", false},
        // A disc that holds data but that the drive cannot blank is never offered Erase.
        {medium("DVDR", false, true, false, false), "DVDR", "Appendable", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdtext::mediumType(c.info), c.type) << c.info.type;
        EXPECT_EQ(cdtext::mediumState(c.info), c.state) << c.info.type;
        EXPECT_EQ(cdtext::eraseAllowed(c.info), c.erase) << c.info.type << " " << c.state;
    }
}

TEST(CdMessages, DriveNameAndEraseQuestion)
{
    // The shown name is the first two fields joined by one space; the device path is not part of
    // it.
    const DiscDrive drive{"HL-DT-ST", "DVDRAM GH24NSD1", "/dev/sr0", false};
    EXPECT_EQ(cdtext::driveName(&drive), "HL-DT-ST DVDRAM GH24NSD1");
    // A null drive is a valid argument and gives an empty name.
    EXPECT_EQ(cdtext::driveName(nullptr), "");

    const AlertSpec question = cdtext::eraseQuestion(drive.name());
    EXPECT_EQ(question.title, "Erase the disc in HL-DT-ST DVDRAM GH24NSD1?");
    EXPECT_EQ(question.message, "Everything on it will be lost.");
    ASSERT_EQ(question.buttons.size(), 2u);
    EXPECT_EQ(question.buttons[0], "Cancel");
    EXPECT_EQ(question.buttons[1], "OK");
    // The default is an index into the buttons, so 0 means Cancel: confirming without choosing
    // must not erase the disc.
    EXPECT_EQ(question.defaultButton, 0);
    EXPECT_EQ(question.kind, AlertKind::Question);
}

TEST(CdMessages, ResultsSaySuccessFailureWithTheReasonOrCancel)
{
    // The first flag tells a disc image from a disc, the second a simulation from a real run; the
    // job's other fields keep their defaults.
    const cdtext::DiscJob burn{false, false};
    const cdtext::DiscJob image{true, false};
    EXPECT_EQ(cdtext::burnResult(Result::success(), burn).title, "The disc was written.");
    EXPECT_EQ(cdtext::burnResult(Result::success(), image).title, "The disc image was written.");
    // A failure splits in two: the title is fixed wording for the kind of job, and the message
    // carries the reason word for word.
    const AlertSpec failed = cdtext::burnResult(Result::failure("SCSI error on write"), burn);
    EXPECT_EQ(failed.title, "The disc could not be written.");
    EXPECT_EQ(failed.message, "SCSI error on write");
    EXPECT_EQ(failed.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(cdtext::burnResult(Result::cancelled(), burn).title, "The burn was cancelled.");
    EXPECT_EQ(cdtext::burnResult(Result::cancelled(), image).title, "Writing the disc image was cancelled.");
    EXPECT_EQ(cdtext::eraseResult(Result::success()).title, "The disc was erased.");
    EXPECT_EQ(cdtext::eraseResult(Result::failure("not erasable")).message, "not erasable");

    // Done and cancelled are notices; a failure is a warning.
    EXPECT_EQ(cdtext::burnResult(Result::success(), burn).kind, AlertKind::Information);
    EXPECT_EQ(cdtext::burnResult(Result::cancelled(), image).kind, AlertKind::Information);
    EXPECT_EQ(failed.kind, AlertKind::Warning);
    EXPECT_EQ(cdtext::eraseResult(Result::success()).kind, AlertKind::Information);
    EXPECT_EQ(cdtext::eraseResult(Result::failure("x")).kind, AlertKind::Warning);
}

TEST(CdMessages, ASimulationSaysThatNothingWasWritten)
{
    // Both targets are paired with success, cancel and failure, since a simulation words these six
    // cases differently.
    const struct {
        bool image;
        Result result;
        const char* title;
    } cases[] = {
        {false, Result::success(),
         "The simulated burn finished; the laser was off and nothing was written to the disc."},
        {true, Result::success(), "The image would take 612 MB; nothing was written."},
        {false, Result::cancelled(), "The simulated burn was cancelled; nothing was written to the disc."},
        {true, Result::cancelled(), "Checking the disc image was cancelled; nothing was written."},
        {false, Result::failure("No disc"), "The simulated burn failed; nothing was written to the disc."},
        {true, Result::failure("Cannot read a.wav"), "The disc image check failed; nothing was written."},
    };
    for (const auto& c : cases) {
        // 260000 blocks: 611.52 MB.
        const AlertSpec alert = cdtext::burnResult(c.result, cdtext::DiscJob{c.image, true, 260000u * 2352u});
        EXPECT_EQ(alert.title, c.title);
        // A success has no message of its own here; for a failed or cancelled run the message must
        // be exactly what the Result gives as its reason.
        EXPECT_EQ(alert.message, c.result ? "" : c.result.reason());
    }
}

TEST(CdMessages, ASuccessNamesThePaddedTracks)
{
    // A default job is a real burn to a disc, as the title below shows.
    cdtext::DiscJob job;
    job.paddedTracks = {"Track 1 (a.wav) was padded with silence to 4 seconds.",
                        "Track 3 (intro.wav) was padded with silence to 4 seconds."};
    const AlertSpec done = cdtext::burnResult(Result::success(), job);
    EXPECT_EQ(done.title, "The disc was written.");
    // The padding notes are joined by a line break, with none after the last.
    EXPECT_EQ(done.message, "Track 1 (a.wav) was padded with silence to 4 seconds.\n"
                            "Track 3 (intro.wav) was padded with silence to 4 seconds.");
    EXPECT_EQ(done.kind, AlertKind::Information);
    // Nothing was written when it failed: no word of padding.
    EXPECT_EQ(cdtext::burnResult(Result::failure("x"), job).message, "x");
}

TEST(CdMessages, ShortTrackQuestionOffersPaddingOrCancel)
{
    const std::string refusal =
        "Track 3 (intro.wav) lasts 2.5 seconds; a CD track must last at least 4 seconds.";
    // The refusal becomes the title unchanged. The count does not alter it; it picks between the
    // singular message for 1 and the plural one for 2.
    const AlertSpec one = cdtext::shortTrackQuestion(refusal, 1);
    EXPECT_EQ(one.title, refusal);
    EXPECT_EQ(one.message, "Pad the track with silence at its end to last 4 seconds?");
    EXPECT_EQ(one.buttons, (std::vector<std::string>{"Cancel", "Pad with silence to 4 seconds"}));
    EXPECT_EQ(one.defaultButton, 0);
    EXPECT_EQ(one.kind, AlertKind::Question);
    EXPECT_EQ(cdtext::shortTrackQuestion(refusal, 2).message,
              "Pad these tracks with silence at their ends to last 4 seconds each?");
}

TEST(CdMessages, ProgressText)
{
    DiscProgress p;
    // A fresh DiscProgress has no phase worth naming, so its text is empty.
    EXPECT_EQ(cdtext::progressText(p), "");
    p.phase = DiscProgress::Phase::Writing;
    p.track = 3;
    p.trackCount = 12;
    EXPECT_EQ(cdtext::progressText(p), "Writing track 3 of 12");
    // Track 3 of 12 is still set from the step before, which shows that the erase text ignores the
    // track numbers.
    p.phase = DiscProgress::Phase::Erasing;
    EXPECT_EQ(cdtext::progressText(p), "Erase disc data..");
}
