/*
 * Turns the state of a medium, the progress of a run and its result into the texts and alerts
 * shown to the user. The medium functions build on mediumType(), so a type outside its list has no
 * state and cannot be erased. Both result functions test success first, then cancellation, and
 * take what is left as a failure with its reason. For a burn, the job's image and simulate flags
 * then pick the title.
 */
#include "cd/CdMessages.h"

#include "cd/CdTrackPlan.h"

namespace sonnelo::cdtext {

std::string mediumType(const MediaInfo& info)
{
    // The match is exact, case included: "CDRW" is known, while "CD-RW" or "cdrw" is shown as
    // "Unknown".
    static const char* const kKnown[] = {"CDR",       "CDROM", "CDRW",   "DVDPlusR", "DVDPlusRDoubleLayer",
                                         "DVDPlusRW", "DVDR",  "DVDRAM", "DVDROM",   "DVDRW"};
    for (const char* known : kKnown)
        if (info.type == known)
            return info.type;
    return "Unknown";
}

std::string mediumState(const MediaInfo& info)
{
    if (mediumType(info) == "Unknown")
        return {};
    // The order decides when several flags are set: a disc that is both blank and overwritable
    // reads "BLANK".
    if (info.blank)
        return "BLANK";
    if (info.appendable)
        return "Appendable";
    if (info.overwritable)
        return "Overwritable";
    return {};
}

bool eraseAllowed(const MediaInfo& info)
{
    return mediumType(info) != "Unknown" && !info.blank && info.erasable;
}

std::string driveName(const DiscDrive* drive)
{
    return drive ? drive->name() : std::string();
}

AlertSpec eraseQuestion(const std::string& driveName)
{
    // The 0 is the default button's index, here Cancel. Reordering the buttons without changing it
    // would make OK the default.
    return AlertSpec{"Erase the disc in " + driveName + "?",
                     "Everything on it will be lost.",
                     {"Cancel", "OK"},
                     0,
                     AlertKind::Question};
}

std::string progressText(const DiscProgress& progress)
{
    switch (progress.phase) {
    case DiscProgress::Phase::Idle:
        return {};
    case DiscProgress::Phase::Preparing:
        return "Preparing";
    case DiscProgress::Phase::LeadIn:
        return "Writing the lead-in";
    case DiscProgress::Phase::Writing:
        // Both numbers must be above 0: track 3 of 12 reads "Writing track 3 of 12", while a track
        // or count of 0 gives the plain text below.
        if (progress.track > 0 && progress.trackCount > 0)
            return "Writing track " + std::to_string(progress.track) + " of " +
                   std::to_string(progress.trackCount);
        return "Writing";
    case DiscProgress::Phase::LeadOut:
        return "Closing the disc";
    case DiscProgress::Phase::Erasing:
        return kEraseDescription;
    }
    // The switch has no default case, so a compiler can warn about a phase added without a text.
    // Such a phase would show an empty line.
    return {};
}

namespace {

AlertSpec inform(std::string title, std::string message = std::string(), AlertKind kind = AlertKind::Warning)
{
    return AlertSpec{std::move(title), std::move(message), {"OK"}, 0, kind};
}

// A finished or cancelled run is news, not a failure.
AlertSpec notice(std::string title)
{
    return inform(std::move(title), std::string(), AlertKind::Information);
}

}  // namespace

namespace {

std::string successTitle(const DiscJob& job)
{
    if (!job.simulate)
        return job.image ? "The disc image was written." : "The disc was written.";
    // The only title that uses imageBytes, so the size matters only for a simulated image.
    if (job.image)
        return "The image would take " + cdplan::megabytesText(job.imageBytes) + "; nothing was written.";
    return "The simulated burn finished; the laser was off and nothing was written to the disc.";
}

std::string cancelledTitle(const DiscJob& job)
{
    if (!job.simulate)
        return job.image ? "Writing the disc image was cancelled." : "The burn was cancelled.";
    return job.image ? "Checking the disc image was cancelled; nothing was written."
                     : "The simulated burn was cancelled; nothing was written to the disc.";
}

std::string failedTitle(const DiscJob& job)
{
    if (!job.simulate)
        return job.image ? "The disc image could not be written." : "The disc could not be written.";
    return job.image ? "The disc image check failed; nothing was written."
                     : "The simulated burn failed; nothing was written to the disc.";
}

}  // namespace

AlertSpec burnResult(const Result& result, const DiscJob& job)
{
    if (result) {
        // A newline goes before each line but the first. With no padded tracks the text stays
        // empty and the alert has a title alone.
        std::string padded;
        for (const std::string& line : job.paddedTracks)
            padded += (padded.empty() ? "" : "\n") + line;
        return inform(successTitle(job), padded, AlertKind::Information);
    }
    // A cancelled run also counts as no success, so it must be told apart before the failure
    // below. Its reason is not shown.
    if (result.wasCancelled())
        return notice(cancelledTitle(job));
    return inform(failedTitle(job), result.reason());
}

AlertSpec shortTrackQuestion(const std::string& refusal, std::size_t shortCount)
{
    // The refusal, which may run over several lines, becomes the title. The count only chooses
    // between the singular and plural question.
    return AlertSpec{refusal,
                     shortCount == 1 ? "Pad the track with silence at its end to last 4 seconds?"
                                     : "Pad these tracks with silence at their ends to last 4 seconds each?",
                     {"Cancel", kPadShortButton},
                     0,
                     AlertKind::Question};
}

AlertSpec eraseResult(const Result& result)
{
    if (result)
        return notice("The disc was erased.");
    if (result.wasCancelled())
        return notice("The erase was cancelled.");
    return inform("The disc could not be erased.", result.reason());
}

}  // namespace sonnelo::cdtext
