// Writes the seed corpus of the ADL fuzz target: files made by the writer and by the
// test builder, in the layouts the reader meets.
//   adl_fuzz_seeds <folder>

#include "adl/CAdl.h"

#include "support/AdlBuilder.h"
#include "support/AdlNewSong.h"
#include "support/ToolArgs.h"

#include <cstdio>
#include <cstring>
#include <string>

using sonnelo::CAdl;
using sonnelo::test::AdlBuilder;
using Section = AdlBuilder::Section;

// Each block below works on its own object, so nothing set for one layout carries over into the
// next seed.
int main(int argc, char** argv)
{
    const char* usage = "adl_fuzz_seeds FOLDER";
    // A status of zero or more is an exit code to return at once; a negative one means the
    // arguments are left to this program.
    if (const int status = sonnelo::test::checkToolArgs(argc, argv, usage); status >= 0)
        return status;
    // Two arguments are the program's own name and the folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const std::string dir = argv[1];

    CAdl song;
    adltest::WriteNewSong(song, dir + "/new_song_44100.adl", "Song01", "2024-05-06", CAdl::kRate44100, 2);

    const std::string exported = dir + "/exported_48000.adl";
    CAdl created;
    adltest::WriteNewSong(created, exported, "Song02", "2024-05-06", CAdl::kRate48000, 3);
    CAdl editor;
    // A second object opens the file just written, so the events go into a project read back from
    // disk and not into the one still held in memory.
    if (editor.OpenFile(exported.c_str(), false)) {
        for (int t = 1; t <= 3; ++t) {
            CAdl::_EVENT event;
            event.eventType = CAdl::kEventCut;
            event.srcType = CAdl::kSourceFile;
            // t = 1 gives vek80001.wav; the size of the field bounds the write.
            std::snprintf(event.srcFileName, sizeof event.srcFileName, "vek8%04d.wav", t);
            event.destCh = static_cast<std::uint8_t>(t);
            event.srcSt.SetWord(0, 2, 3);
            event.destSt.SetWord(0, 2, 3);
            // The ends lie ten seconds apart at 48000: 480000, 960000 and 1440000 samples.
            event.destEnd.SetWord(48000u * 10u * static_cast<unsigned>(t), 2, 3);
            editor.AddEvent(event);
        }
        editor.CloseFile();
    }

    AdlBuilder lf;
    // The cut's last number, 441000, is also the silence's first, so the two meet ten seconds in
    // at 44100.
    lf.lineEnd("\n")
        .locate(44100, 441000)
        .cut(1, 1, "vek80001.wav", 0, 0, 441000)
        .silence(2, 1, 441000, 882000);
    lf.cut(3, 2, "vek80002.wav", 1000, 22050, 882000).line(Section::EventList, "\t\t(Rem)\tcomment");
    lf.write(dir + "/lf_silence.adl");

    AdlBuilder cr;
    cr.lineEnd("\r").timeFormat(3, 3).rate(48000).destStart("00:00:00.00/0000");
    // Events come first and the version last, so a reader meets entries before the sequence data.
    cr.order({Section::EventList, Section::TempoMap, Section::MemList, Section::TrackList, Section::Sequence,
              Section::Project, Section::Version});
    cr.cut(7, 4, "vek80007.wav", 0, 48048, 96096);
    cr.write(dir + "/cr_reordered.adl");

    AdlBuilder keywords;
    // These lines go in as raw text. The start time mixes | and , as separators, where the file
    // above uses : . and /.
    keywords.lines(Section::Sequence,
                   {"\t\t(SEQ_TITLE)\tSeq", "\t\t(SEQ_DESCRIPT)\tDesc", "\t\t(SEQ_SAMPLE_RATE)\tS88200",
                    "\t\t(SEQ_SAMP_RATE_FACTOR)\t1", "\t\t(SEQ_FRAME_RATE)\t30", "\t\t(SEQ_ADL_LEVEL)\t1",
                    "\t\t(SEQ_CLEAN)\tTRUE", "\t\t(SEQ_SORT)\t0", "\t\t(SEQ_MULTICHAN)\tFALSE",
                    "\t\t(SEQ_DEST_START)\t00|00|00,00|0000"});
    keywords.lines(Section::TempoMap, {"\t\t(Offset)\t2", "\t\t(Signature)\t0001Bar 4/4 Beat",
                                       "\t\t(Tempo)\t0001Bar 1Beat 120.0BPS"});
    keywords.line(
        Section::EventList,
        "\t\t(Entry)\t0009\t(Aux)\tT\t\"tape.wav\"\t2\t3\t00.00.00.00|0000\t00.00.00.00|0000\t00.00.01.00|0000\tR");
    keywords.write(dir + "/all_keywords.adl");
    return 0;
}
