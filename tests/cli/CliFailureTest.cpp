// Every failing command says why on stderr, and an unreadable ADL file is told with
// the reason the reader gave.

#include "support/ImportFixture.h"

#include "CliRun.h"
#include "support/FakeWorkspace.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace sonnelo;
using namespace sonnelo::test;

namespace {

// Stops at the project section, which it lacks.
const char* const kRefusedAdl = "<ADL>\r\n<VERSION>\r\n</VERSION>\r\n</ADL>\r\n";
const char* const kRefusal = "no <PROJECT> section";

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A volume with Song01 (audio on track 1), a song "Broken" whose ADL file is refused
// and a song folder "NoAdl" without one; track files for the export.
struct FailingCli : ImportFixture {
    FailingCli()
    {
        source(1);
        writeSong(AdlBuilder().cut(1, 1, "src1.wav", 0, 0, 100));
        std::filesystem::create_directories(volumeFolder + "/Broken");
        writeText(song("Broken") + "/Broken.adl", kRefusedAdl);
        std::filesystem::create_directories(song("NoAdl"));
        workspace.setFreeBytes(volumeFolder, std::uint64_t{1} << 40);
        pcFolder = dir.file("pc");
        std::filesystem::create_directories(pcFolder);
        WavBuilder()
            .fmt(1, 44100, 16)
            .data(WavBuilder::pcm16(std::vector<std::int16_t>(100, 1)))
            .write(pcFolder + "/tr01.wav");
    }
    std::string song(const std::string& name) const { return volumeFolder + "/" + name; }
    CliRun cli(const std::vector<std::string>& args)
    {
        std::atomic<bool> noCancel{false};
        return runCli(workspace, fs, args, noCancel);
    }
    std::string pcFolder;
};

}  // namespace

TEST(CliFailure, EveryFailureSaysWhyOnStderr)
{
    FailingCli s;
    const std::string nowhere = s.dir.file("nowhere");
    // A folder where the track file should go: the import cannot write it.
    const std::string blocked = s.dir.file("blocked");
    std::filesystem::create_directories(blocked + "/tr01.wav");
    s.workspace.setFreeBytes(blocked, std::uint64_t{1} << 40);
    const std::string refused = std::string("Can't open adl file. ") + kRefusal;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string errPart;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"bogus"}, 2, "unknown command bogus"},
        {{"volumes", "extra"}, 2, "volumes: unexpected argument extra"},
        {{"songs"}, 2, "songs: missing VOLUME_FOLDER"},
        {{"songs", nowhere}, 1, "not a folder: " + nowhere},
        {{"info", s.song("Missing")}, 1, "not a folder"},
        {{"info", "/"}, 2, "info: SONG_FOLDER must be VOLUME_FOLDER/SONG: /"},
        {{"info", s.song("Broken")}, 1, refused + " (" + s.song("Broken") + "/Broken.adl)"},
        {{"info", s.song("NoAdl")}, 1, "Can't open adl file. No such file or directory"},
        {{"import", s.song("Broken"), s.destFolder}, 1, refused},
        {{"import", "--tracks", "1", s.song("Broken"), s.destFolder}, 1, refused},
        {{"import", s.song("NoAdl"), s.destFolder}, 1, "no ADL file"},
        {{"import", s.song("Song01"), nowhere}, 1, "not a folder: " + nowhere},
        // The new file is whole but cannot take the folder's name; the folder stays.
        {{"import", "--yes", s.song("Song01"), blocked},
         1,
         "Can not import track 1 !: file : " + blocked +
             "/tr01.wav The new file can not be put in place. Is a directory"},
        {{"export", "--yes", s.pcFolder, s.song("Broken")},
         1,
         std::string("Can't open adl file.: ") + kRefusal},
        {{"export", "--yes", s.pcFolder, nowhere + "/Song01"}, 1, "not a folder"},
        {{"export", "--yes", s.destFolder, s.song("Song01")}, 1, "no track file"},
    };
    for (const Case& c : cases) {
        const CliRun run = s.cli(c.args);
        const std::string what = c.args.empty() ? std::string("(none)") : c.args[0] + " ... " + c.args.back();
        EXPECT_EQ(run.code, c.code) << what << "\n" << run.err;
        EXPECT_NE(run.err.find("sonnelo-cli: " + c.errPart), std::string::npos) << what << "\n" << run.err;
        EXPECT_NE(run.err.find_first_not_of(" \n"), std::string::npos) << what;
    }
}
