/*
 * Carries out the command line's disc commands: listing drives, writing a CD image, burning,
 * erasing and ejecting. runCdCommand builds a CdCommands for one call, whose run picks the
 * command; each command parses its options first and returns an exit status. The image and burn
 * commands share one path: files become a track list, the list becomes a plan, existing data is
 * confirmed, and the job runs on a second thread while the first shows progress. Results go to the
 * output stream, problems and progress to the error stream. The usage texts at the end come from
 * one table, which serves both a command's own help and the general usage.
 */
#include "cli/CdCommands.h"

#include "cd/CdBurnPlan.h"
#include "cd/CdImageName.h"
#include "cd/CdMessages.h"
#include "cd/CdTrackMeasure.h"
#include "cd/CdTrackPlan.h"
#include "cd/DiscJobs.h"
#include "cli/CliAlerts.h"
#include "cli/CliOptions.h"
#include "cli/CliProgress.h"
#include "cli/ExitCodes.h"
#include "cli/Interruption.h"
#include "platform/DiscRecording.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <functional>
#include <future>
#include <optional>

namespace sonnelo::cli {

namespace {

// What the options of a CD command gave.
struct CdOptions {
    // A position in the list that DiscRecording::drives() returns, as printed by the drives
    // command.
    int drive = 0;
    std::uint16_t preGapSeconds = DiscRecording::kDefaultPreGapSeconds;
    bool yes = false;
    bool simulate = false;
    bool padShort = false;  // tracks under 4 seconds padded with silence, else refused
    std::string title;      // CD-TEXT of the disc
    std::string performer;
};

// Reads plain decimal digits; a sign, a space or an empty text is refused. The ten-character cap
// keeps the sum at 9,999,999,999 or less, which a 64-bit unsigned long holds. With a limit of
// 65535, "65535" passes and "65536" is refused, but value has been overwritten by then, so callers
// must use it only after true.
bool parseCount(const std::string& text, unsigned long limit, unsigned long& value)
{
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= limit;
}

// An audio file that opens but has more channels than a CD, to tell it from a missing one.
std::string withoutFinalStop(std::string text)
{
    // Removes a single stop, so that report can put a colon and the detail behind the title:
    // "Failed." and "no disc" become "Failed: no disc".
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Serves one command call. It keeps references to the disc service, the file system and the cancel
// flag and does not close the two streams, so all of them must outlive the call.
class CdCommands {
public:
    CdCommands(DiscRecording& disc, FileSystem& fs, std::FILE* out, std::FILE* err,
               const std::atomic<bool>& cancel, bool errIsTerminal)
        : m_disc(disc)
        , m_fs(fs)
        , m_out(out)
        , m_err(err)
        , m_cancelFlg(cancel)
        , m_errIsTerminal(errIsTerminal)
    { }

    // Returns the exit status of the command, or -1 when none of the names here matches.
    int run(const std::string& command, const std::vector<std::string>& args)
    {
        if (command == "drives")
            return cmdDrives(args);
        if (command == "cd-image")
            return cmdImage(args);
        if (command == "burn")
            return cmdBurn(args);
        if (command == "erase")
            return cmdErase(args);
        if (command == "eject")
            return cmdEject(args);
        return -1;
    }

private:
    int usage(const std::string& command, const std::string& problem)
    {
        return usageError(m_err, command, problem);
    }

    // Returns the status as well as printing, so that a command can end with "return fail(...)".
    int fail(const std::string& message)
    {
        std::fprintf(m_err, "sonnelo-cli: %s\n", message.c_str());
        return kExitFailed;
    }

    // The options of command into options, those allowed of "drive", "pregap", "yes",
    // "simulate", "pad" (--pad-short) and "text" (--title, --performer), with the operands parser was given.
    // False with the exit status when the command ends here (its usage, or a usage error).
    bool parse(const std::string& command, const std::vector<std::string>& args, const std::string& allowed,
               OptionParser& parser, CdOptions& options, int& status)
    {
        // A plain substring search, which works because none of the words is part of another. A
        // new word such as "padding" would switch on "pad" too. An empty list allows none of the
        // options below.
        const auto allows = [&allowed](const char* name) { return allowed.find(name) != std::string::npos; };
        if (allows("yes"))
            parser.flag("--yes", options.yes);
        if (allows("simulate"))
            parser.flag("--simulate", options.simulate);
        if (allows("pad"))
            parser.flag("--pad-short", options.padShort);
        if (allows("text")) {
            // The comma expression stores the text and then yields true, so this handler refuses
            // no text; the same goes for --performer.
            parser.option(
                "--title", [&options](const std::string& v) { return options.title = v, true; },
                "--title needs a text");
            parser.option(
                "--performer", [&options](const std::string& v) { return options.performer = v, true; },
                "--performer needs a text");
        }
        if (allows("drive")) {
            parser.option(
                "--drive",
                [&options](const std::string& v) {
                    // The limit keeps the cast to int in range. Whether such a drive exists is
                    // settled later, by pickDrive.
                    unsigned long value = 0;
                    if (!parseCount(v, 9999, value))
                        return false;
                    options.drive = static_cast<int>(value);
                    return true;
                },
                "--drive needs a drive index (see sonnelo-cli drives)");
        }
        if (allows("pregap")) {
            parser.option(
                "--pregap",
                [&options](const std::string& v) {
                    // 65535 is the largest value of the 16-bit field, so the cast below loses
                    // nothing.
                    unsigned long value = 0;
                    if (!parseCount(v, 65535, value))
                        return false;
                    options.preGapSeconds = static_cast<std::uint16_t>(value);
                    return true;
                },
                "--pregap needs whole seconds from 0 to 65535");
        }
        // status is written only on the paths that return false; after true the caller's own value
        // still stands. Requested help is a success and goes to the output stream, while a refused
        // option goes to the error stream.
        switch (parser.parse(args)) {
        case OptionParser::Outcome::Help:
            std::fputs(cdCommandUsageText(command).c_str(), m_out);
            status = kExitOk;
            return false;
        case OptionParser::Outcome::Refused:
            status = usage(command, parser.problem());
            return false;
        case OptionParser::Outcome::Parsed:
            break;
        }
        return true;
    }

    // The drive of an index, or a failure status.
    bool pickDrive(int index, DiscDrive& drive, int& status)
    {
        // Reads the list anew and copies the entry out, so drive stays valid after the list is
        // gone. With an empty list even index 0 is refused.
        const std::vector<DiscDrive> drives = m_disc.drives();
        if (index < 0 || index >= static_cast<int>(drives.size())) {
            status = fail("there is no drive " + std::to_string(index) + " (see sonnelo-cli drives)");
            return false;
        }
        drive = drives[static_cast<std::size_t>(index)];
        return true;
    }

    // The files as tracks, by the rules of Add: each file usable, the running total
    // within the free blocks, at most 99 tracks. Every track then gets preGapSeconds.
    bool assemble(const std::vector<std::string>& files, std::uint16_t preGapSeconds,
                  std::uint32_t freeBlocks, std::vector<CdTrackEntry>& list, CliAlerts& alerts)
    {
        // The adder keeps the running total over the whole loop, so a file is judged together with
        // those accepted before it. The first refusal ends the loop; list then still holds the
        // earlier tracks, and the callers give up without using it.
        CdTrackAdder adder(freeBlocks, {});
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string& path = files[i];
            const std::optional<AudioTrack> track = m_disc.audioTrackForFile(path);
            if (!track) {
                // Files are counted from 1 in the message. checkAudioTrack is asked only now, to
                // learn why the file gave no track.
                alerts.inform(CdBurnPlan::missingFileText(i + 1, path, checkAudioTrack(path).reason));
                return false;
            }
            // Only the length of the audio is offered here; the pre-gap goes into the list entry,
            // which planDisc receives together with the free blocks.
            const CdTrackAdder::Verdict verdict = adder.offer(track->lengthBlocks());
            // Handled apart from the other refusals because it can also tell how many blocks were
            // offered and how many are free.
            if (verdict == CdTrackAdder::Verdict::TooLarge) {
                alerts.inform(CdTrackAdder::verdictText(verdict),
                              cdplan::tooLargeDetail(adder.offeredBlocks(), adder.freeBlocks()));
                return false;
            }
            if (verdict != CdTrackAdder::Verdict::Accept) {
                alerts.inform(CdTrackAdder::verdictText(verdict));
                return false;
            }
            list.push_back(
                CdTrackEntry{path, track->lengthBlocks(), preGapSeconds, cdplan::titleOfFile(path)});
        }
        return true;
    }

    // Runs a burn or erase on a thread of its own and shows its progress until it ends.
    // Runs a burn or an erase as the panel runs it: the job on its request, with the
    // command's cancel token, while this thread shows the disc service's own progress.
    template <class Request>
    Result runWithProgress(const Job<Request, Result>& job, const Request& request, Alerts& alerts,
                           double bytesPerPercent)
    {
        // Used by this thread alone; the job gets the silent NoProgress below, so the two threads
        // do not both write to the progress line.
        CliProgress progress(m_err, m_errIsTerminal, bytesPerPercent);
        progress.setProgressRange(0, 100);
        NoProgress unused;  // the service reports its own progress, read below
        // launch::async is needed: a deferred task would never become ready in the loop below,
        // which would then run for ever. The lambda refers to locals of this function. That holds
        // even if the loop throws, because running is declared after progress and unused and is
        // therefore destroyed first, and its destructor waits for the thread.
        std::future<Result> running = std::async(std::launch::async, [&] {
            JobContext context{m_cancelFlg, unused, alerts};
            return runJobAtEdge(job, request, context);
        });
        std::string shown;
        bool toldNoCancel = false;
        // Waits up to 100 ms a round, which also paces the polling. A job that ends within the
        // first wait shows no progress at all.
        while (running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const DiscProgress p = m_disc.progress();
            // Nothing to show while the service is idle; continue goes back to the wait, so this
            // does not spin.
            if (p.phase == DiscProgress::Phase::Idle)
                continue;
            const std::string text = cdtext::progressText(p);
            // The text is passed on only when it changes, not ten times a second.
            if (text != shown) {
                progress.setProgressText(text, nullptr);
                shown = text;
            }
            // A negative percent means that no figure is known; the value shown last then stays.
            if (p.percent >= 0)
                progress.setProgressValue(p.percent);
            // The flag reaches the job through its context; this branch only explains why nothing
            // seems to happen after a cancel. toldNoCancel keeps the notice to one line although
            // the condition stays true in later rounds.
            if (m_cancelFlg.load() && !p.canCancel && !toldNoCancel) {
                progress.clearLine();
                std::fprintf(m_err,
                             "sonnelo-cli: this step cannot be stopped; waiting for the drive to finish\n");
                toldNoCancel = true;
            }
        }
        // get() also rethrows an exception that left the job's thread. The progress line is
        // cleared before returning, so that the result text does not run into it.
        const Result result = running.get();
        progress.clearLine();
        return result;
    }

    // Works on its own copy of the request and sets both texts unconditionally: an option that was
    // not given leaves an empty text.
    static BurnRequest withText(BurnRequest request, const CdOptions& options)
    {
        request.title = options.title;
        request.performer = options.performer;
        return request;
    }

    // The plan of the listed tracks, or a failure status: a refusal is said on stderr.
    bool planDisc(const std::vector<CdTrackEntry>& list, std::uint32_t freeBlocks, const CdOptions& options,
                  CliAlerts& alerts, CdBurnPlan& plan, int& status)
    {
        // plan is replaced even when it is refused, so callers may use it only after true. The
        // --pad-short option decides whether a short track is padded or refuses the whole disc.
        plan = CdBurnPlan::make(m_disc, list, freeBlocks,
                                options.padShort ? CdBurnPlan::ShortTracks::Pad
                                                 : CdBurnPlan::ShortTracks::Refuse);
        if (plan.ready())
            return true;
        alerts.inform(plan.message(), plan.detail());
        // The alert has already given the reason. Only a short track gets a further line, since
        // there an option can help; the other refusals just set the status.
        status = plan.outcome() == CdBurnPlan::Outcome::ShortTrack
                     ? fail("nothing written (use --pad-short to pad short tracks with silence to 4 seconds)")
                     : kExitFailed;
        return false;
    }

    // Turns the outcome of a job into output and an exit status. A cancelled job is tested before
    // the general failure because it has a status of its own.
    int report(const AlertSpec& alert, const Result& result)
    {
        if (result) {
            // The title, then what the job did beyond the files (the padded tracks).
            std::fprintf(m_out, "%s\n", alert.title.c_str());
            if (!alert.message.empty())
                std::fprintf(m_out, "%s\n", alert.message.c_str());
            return kExitOk;
        }
        if (result.wasCancelled()) {
            // Called for its message only; the status comes from Interruption, not from fail.
            fail(alert.title);
            return Interruption::exitStatus();
        }
        // With a message, title and message are joined into one line; without one, the title
        // stands unchanged.
        return fail(alert.message.empty() ? alert.title
                                          : withoutFinalStop(alert.title) + ": " + alert.message);
    }

    // Prints one tab-separated line for each drive. Its first column is the index that --drive
    // takes. Problems go to the error stream, so the list stays readable by a script, and they do
    // not change the exit status.
    int cmdDrives(const std::vector<std::string>& args)
    {
        OptionParser parser;
        CdOptions options;
        int status = kExitOk;
        if (!parse("drives", args, "", parser, options, status))
            return status;
        const std::vector<DiscDrive> drives = m_disc.drives();
        for (std::size_t i = 0; i < drives.size(); ++i) {
            const ResultOf<MediaInfo> asked = m_disc.mediaInfo(static_cast<int>(i));
            if (!asked)
                std::fprintf(m_err, "sonnelo-cli: %s\n", asked.reason().c_str());
            // A drive that could not be asked still gets its line, as an unknown medium.
            const MediaInfo media = asked ? asked.value() : MediaInfo{};
            std::fprintf(m_out, "%zu\t%s\t%s\t%s\t%u\n", i, drives[i].name().c_str(),
                         cdtext::mediumType(media).c_str(), cdtext::mediumState(media).c_str(),
                         media.freeBlocks);
        }
        // Asked once for the listing as a whole, apart from the problems of single drives above;
        // an empty text means there is nothing to tell.
        const std::string problem = m_disc.drivesProblem();
        if (!problem.empty())
            std::fprintf(m_err, "sonnelo-cli: %s\n", problem.c_str());
        return kExitOk;
    }

    int cmdImage(const std::vector<std::string>& args)
    {
        OptionParser parser;
        parser.operands({"OUT.cue", "FILE"}, true);
        CdOptions options;
        int status = kExitOk;
        if (!parse("cd-image", args, "pregap yes simulate pad text", parser, options, status))
            return status;
        // The first operand is the image and the rest are tracks: "a.cue b.wav c.wav" gives cue
        // a.cue and two files.
        const std::vector<std::string>& operands = parser.operandValues();
        const std::string cue = operands[0];
        // Tested before any drive or file is looked at, because the name of the .bin file is
        // derived from this one.
        if (!cdimage::isCueName(cue))
            return usage("cd-image", "the image's name must end in .cue: " + cue);
        const std::vector<std::string> files(operands.begin() + 1, operands.end());

        // Finds the image drive by its flag, not by its place in the list. The loop stops at the
        // first match, and -1 means there was none.
        int image = -1;
        const std::vector<DiscDrive> drives = m_disc.drives();
        for (std::size_t i = 0; i < drives.size() && image < 0; ++i)
            if (drives[i].isImage)
                image = static_cast<int>(i);
        if (image < 0)
            return fail("there is no disc image drive");

        CliAlerts alerts(options.yes, m_err);
        const ResultOf<MediaInfo> asked = m_disc.mediaInfo(image);
        if (!asked)
            return fail(asked.reason());
        // For an image too, the free blocks reported by the drive limit the total length.
        const MediaInfo& media = asked.value();
        std::vector<CdTrackEntry> list;
        if (!assemble(files, options.preGapSeconds, media.freeBlocks, list, alerts))
            return kExitFailed;
        CdBurnPlan plan;
        if (!planDisc(list, media.freeBlocks, options, alerts, plan, status))
            return status;
        const std::string bin = cdimage::binPathFor(cue);
        // Both files are checked, since either may exist without the other. Declining one question
        // ends the command before the job starts, so neither file has been touched. A simulation
        // skips the check altogether.
        for (const std::string& path : {cue, bin}) {
            if (!options.simulate && m_fs.exists(path) &&
                !alerts.confirm("The disc image file " + path + " already exists.", "Replace it?"))
                return fail("nothing written (use --yes to replace the image)");
        }
        // The plan gets the cue path here, which the burn command leaves out; withText then adds
        // the disc's title and performer.
        DiscBurnRequest request{image, withText(plan.request(cue), options)};
        request.burn.simulate =
            options.simulate;  // a dry run: everything read and converted, no file written
        // The cast comes first, so the product is formed in floating point and cannot overflow an
        // integer. With blocks of 2352 bytes, 45,000 blocks would give 1,058,400 bytes per
        // percent.
        const double bytesPerPercent =
            static_cast<double>(plan.totalBlocks()) * AudioTrack::kBlockBytes / 100.0;
        const Result result = runWithProgress(discBurnJob(m_disc), request, alerts, bytesPerPercent);
        // The first argument of plan.job is true for an image and false for a burn, so the result
        // text fits the kind of job.
        return report(cdtext::burnResult(result, plan.job(true, options.simulate)), result);
    }

    int cmdBurn(const std::vector<std::string>& args)
    {
        OptionParser parser;
        parser.operands({"FILE"}, true);
        CdOptions options;
        int status = kExitOk;
        if (!parse("burn", args, "drive pregap yes simulate pad text", parser, options, status))
            return status;
        const std::vector<std::string>& files = parser.operandValues();
        DiscDrive drive;
        // The drive is settled before the files are read, so a wrong index is reported without
        // opening any of them.
        if (!pickDrive(options.drive, drive, status))
            return status;
        // An image needs a file name, which this command has no operand for.
        if (drive.isImage)
            return usage("burn", "drive " + std::to_string(options.drive) +
                                     " is the disc image: write it with cd-image OUT.cue FILE...");

        CliAlerts alerts(options.yes, m_err);
        const ResultOf<MediaInfo> asked = m_disc.mediaInfo(options.drive);
        if (!asked)
            return fail(asked.reason());
        const MediaInfo& media = asked.value();
        std::vector<CdTrackEntry> list;
        if (!assemble(files, options.preGapSeconds, media.freeBlocks, list, alerts))
            return kExitFailed;
        CdBurnPlan plan;
        if (!planDisc(list, media.freeBlocks, options, alerts, plan, status))
            return status;
        // Counted from the finished plan, not from the operands. It also picks the word: "1
        // track", but "2 tracks".
        const std::size_t n = plan.tracks().size();
        // A simulation leaves the disc as it was: nothing to confirm.
        if (!options.simulate &&
            !alerts.confirm("Burn " + std::to_string(n) + (n == 1 ? " track" : " tracks") +
                                " to the disc in " + drive.name() + "?",
                            "The disc is closed afterwards: a CD-R is written only once."))
            return fail("nothing written (use --yes to burn)");
        DiscBurnRequest request{options.drive, withText(plan.request(), options)};
        // Must be set before the job starts: the question above was skipped for a simulation, so
        // this flag is what keeps such a run from being a real burn.
        request.burn.simulate = options.simulate;
        const double bytesPerPercent =
            static_cast<double>(plan.totalBlocks()) * AudioTrack::kBlockBytes / 100.0;
        const Result result = runWithProgress(discBurnJob(m_disc), request, alerts, bytesPerPercent);
        return report(cdtext::burnResult(result, plan.job(false, options.simulate)), result);
    }

    int cmdErase(const std::vector<std::string>& args)
    {
        OptionParser parser;
        CdOptions options;
        int status = kExitOk;
        if (!parse("erase", args, "drive yes", parser, options, status))
            return status;
        DiscDrive drive;
        if (!pickDrive(options.drive, drive, status))
            return status;
        // The disc is asked before the user is, so that a disc which cannot be erased is refused
        // without a question; --yes does not get past that test.
        const ResultOf<MediaInfo> asked = m_disc.mediaInfo(options.drive);
        if (!asked)
            return fail(asked.reason());
        const MediaInfo& media = asked.value();
        if (!cdtext::eraseAllowed(media)) {
            // An empty state is left out together with its comma, giving "(type)" instead of
            // "(type, )".
            const std::string state = cdtext::mediumState(media);
            return fail("the disc in " + drive.name() + " cannot be erased (" + cdtext::mediumType(media) +
                        (state.empty() ? "" : ", " + state) + ")");
        }
        CliAlerts alerts(options.yes, m_err);
        // Only the answer 1 goes ahead; any other value leaves the disc as it is.
        if (alerts.show(cdtext::eraseQuestion(drive.name())) != 1)
            return fail("nothing erased (use --yes to erase)");
        // An erase has no track data to measure, so the bytes per percent are 0.
        const Result result =
            runWithProgress(discEraseJob(m_disc), DiscDriveRequest{options.drive}, alerts, 0.0);
        return report(cdtext::eraseResult(result), result);
    }

    int cmdEject(const std::vector<std::string>& args)
    {
        OptionParser parser;
        CdOptions options;
        int status = kExitOk;
        if (!parse("eject", args, "drive", parser, options, status))
            return status;
        DiscDrive drive;
        if (!pickDrive(options.drive, drive, status))
            return status;
        // Runs on the calling thread, with no progress display and without the cancel flag, so the
        // command waits until the call returns.
        const Result result = m_disc.eject(options.drive);
        // A failure without a reason still gets a sentence that names the drive.
        if (!result.ok())
            return fail(result.reason().empty() ? "the disc in " + drive.name() + " was not ejected"
                                                : result.reason());
        return kExitOk;
    }

    DiscRecording& m_disc;
    FileSystem& m_fs;
    std::FILE* m_out;
    std::FILE* m_err;
    // Read by the waiting loop and handed to the job's thread during the same run, hence atomic.
    const std::atomic<bool>& m_cancelFlg;
    bool m_errIsTerminal;
};

}  // namespace

int runCdCommand(const std::string& command, const std::vector<std::string>& args, DiscRecording& disc,
                 FileSystem& fs, std::FILE* out, std::FILE* err, const std::atomic<bool>& cancel,
                 bool errIsTerminal)
{
    // The temporary object lives until run returns, which is as long as its references are needed.
    // The -1 for an unknown command is passed on to the caller.
    return CdCommands(disc, fs, out, err, cancel, errIsTerminal).run(command, args);
}

namespace {

// Each CD command's lines in the program's usage, and what its --help adds.
struct CdCommandUsage {
    // Must match the name that run compares with, or the command's help comes out empty.
    const char* name;
    // Shown in the general usage and in the command's own help, while details appears in the
    // latter only.
    std::string lines;
    std::string details;
};

// Used in the help of cd-image and burn and in the general usage, so a change here shows in all
// three.
const char* const kTracksText =
    "Tracks are mono or stereo audio files (WAV, AIFF, FLAC...), at most 99, in the order\n"
    "given, each after a pre-gap of SECONDS (2 unless given); any that is not 16-bit stereo\n"
    "44.1 kHz WAV is converted (very high quality resampling, dither) as it is written.\n"
    "--title and --performer are the disc's CD-TEXT; each track is titled by its file name.\n"
    "A track must last at least 4 seconds (its pre-gap not counted); --pad-short pads a\n"
    "shorter one with silence at its end to 4 seconds, else it is refused.\n";

// Built on the first call and kept until the program ends. The order of the entries is the order
// of the lines in the general usage.
const std::vector<CdCommandUsage>& cdCommandUsages()
{
    static const std::vector<CdCommandUsage> usages = {
        {"drives", "  sonnelo-cli drives                   index, name, medium type, state, free blocks\n",
         "The last drive is the disc image; INDEX in the other commands is from this list.\n"},
        {"cd-image",
         "  sonnelo-cli cd-image [--pregap SECONDS] [--title T] [--performer P] [--simulate]\n"
         "                   [--pad-short] [--yes] OUT.cue FILE...\n",
         std::string(
             "Writes the files as the tracks of an audio CD image, OUT.cue and OUT.bin beside it.\n") +
             kTracksText +
             "--simulate checks the image without writing it. An existing image is replaced only\n"
             "with --yes. Burn an image with: cdrdao write --swap OUT.cue\n"},
        {"burn",
         "  sonnelo-cli burn [--drive INDEX] [--pregap SECONDS] [--title T] [--performer P]\n"
         "                   [--simulate] [--pad-short] [--yes] FILE...\n",
         std::string("Burns the files as the tracks of an audio CD in drive INDEX (0 unless given) and\n"
                     "closes the disc.\n") +
             kTracksText + "--simulate burns with the laser off. It burns only with --yes.\n"},
        {"erase", "  sonnelo-cli erase [--drive INDEX] [--yes]\n",
         "Erases the rewritable disc in drive INDEX (0 unless given); only with --yes.\n"},
        {"eject", "  sonnelo-cli eject [--drive INDEX]\n",
         "Ejects the disc of drive INDEX (0 unless given).\n"},
    };
    return usages;
}

}  // namespace

std::string cdCommandUsageText(const std::string& command)
{
    // Compares the text, not the pointers, because command is a std::string. A name that is not in
    // the table gives an empty result.
    for (const CdCommandUsage& usage : cdCommandUsages())
        if (command == usage.name)
            return "usage:\n" + usage.lines + "\n" + usage.details;
    return {};
}

const char* cdUsageText()
{
    // Static because the function returns a pointer into this string: it must stay valid after the
    // call. The lambda joins the parts once, on the first call.
    static const std::string text = [] {
        std::string lines;
        for (const CdCommandUsage& usage : cdCommandUsages())
            lines += usage.lines;
        return lines + "\n" + kTracksText +
               "--simulate burns with the laser off, or checks an image without writing it.\n"
               "INDEX is from drives (0 unless given); the last drive is the disc image.\n"
               "burn and erase go ahead only with --yes.\n"
               "Burn an image with: cdrdao write --swap OUT.cue\n";
    }();
    return text.c_str();
}

}  // namespace sonnelo::cli
