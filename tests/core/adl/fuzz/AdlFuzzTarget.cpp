// Fuzz target for the ADL reader and the insertions. Any input must open or be refused
// without a crash; an input that opens must also take an inserted event: either the
// insertion succeeds and the file still opens with one more entry, or it is refused
// and the file is byte for byte what it was.

#include "adl/CAdl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using sonnelo::CAdl;

namespace {

// Stays empty until InputPath has made the folder, which is how RemoveDir knows whether there is
// anything to delete.
std::string g_dir;

// The file goes first because rmdir removes only an empty folder.
void RemoveDir()
{
    if (g_dir.empty())
        return;
    ::unlink((g_dir + "/input.adl").c_str());
    ::rmdir(g_dir.c_str());
}

const std::string& InputPath()
{
    // The lambda runs once per process, so every input overwrites the same file.
    static const std::string path = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/sonnelo-adl-fuzz-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        if (::mkdtemp(&pattern[0]) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        g_dir = pattern;
        // The static path is completed after this registration and so destroyed before RemoveDir
        // runs, which is why the handler builds the name from g_dir. abort skips exit handlers, so
        // after Fail the folder stays with the file in it.
        std::atexit(RemoveDir);
        return g_dir + "/input.adl";
    }();
    return path;
}

// The stream closes on return, so the bytes are handed over before CAdl opens the path.
void Store(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "adl fuzz invariant broken: %s\n", what);
    std::abort();
}

// Touches everything the accessors give, so the sanitizers see every record.
unsigned Touch(const CAdl& adl)
{
    unsigned sum = adl.GetSeqSampleRate() + adl.GetSeqFrameRate() + adl.GetSeqDestStart().GetTotalWord();
    char text[CAdl::kTextSize];
    adl.GetProjectTitle(text);
    adl.GetSeqTitle(text);
    // strlen walks to the terminator, so a sanitizer can catch a title that lacks one.
    sum += static_cast<unsigned>(std::strlen(text));
    for (int number = 0; number < 70; ++number)
        adl.GetTrackName(text, number);
    for (int number = 0; number < 4; ++number) {
        adl.GetMemoryName(text, number);
        sum += adl.GetMemoryLocateTime(number).GetTotalWord();
    }
    for (int i = 0; i < adl.GetEventCount(); ++i) {
        sum += adl.GetEventEntryNo(i) + adl.GetEventDestCh(i) + adl.GetEventEventType(i);
        sum += adl.GetEventSrcSt(i).GetTotalWord() + adl.GetEventDestEnd(i).GetTotalWord();
        adl.GetEventSrcFileName(text, i);
        sum += static_cast<unsigned>(std::strlen(text));
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = InputPath();
    Store(path, data, size);

    CAdl reader;
    const bool opened = reader.OpenFile(path.c_str(), true);
    // Runs even after a refused open, so the accessors must cope with that state too. The volatile
    // store keeps the sum in use.
    volatile unsigned sink = Touch(reader);
    (void)sink;
    if (!opened)
        return 0;
    const int before = reader.GetEventCount();
    reader.CloseFile();

    // Taken from the input rather than reread, so a change made merely by opening for editing is
    // caught as well.
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        CAdl editor;
        if (!editor.OpenFile(path.c_str(), false))
            Fail("opens for reading but not for editing");
        CAdl::_EVENT event;
        event.eventType = CAdl::kEventCut;
        event.srcType = CAdl::kSourceFile;
        std::strcpy(event.srcFileName, "vek80001.wav");
        event.destCh = 1;
        event.destEnd.SetWord(441000, 2, 2);
        const bool added = editor.AddEvent(event);
        // Closed before the check, so that both the reopened reader and Load see the finished
        // file.
        editor.CloseFile();

        CAdl check;
        const bool reopened = check.OpenFile(path.c_str(), true);
        if (added) {
            if (!reopened)
                Fail("an added event made the file unreadable");
            // Below the limit the count must grow by one, say from 0 to 1; at kMaxEvents an
            // accepted event must leave it unchanged.
            const int expected = before < CAdl::kMaxEvents ? before + 1 : before;
            if (check.GetEventCount() != expected)
                Fail("an added event is not read back");
        } else if (Load(path) != original) {
            Fail("a refused insertion changed the file");
        }
    }

    // The other edits must not crash on whatever opened.
    CAdl editor;
    // Starts from whatever the insertion left on disk. Results are ignored here: only a crash or a
    // sanitizer report counts.
    if (editor.OpenFile(path.c_str(), false)) {
        CAdl::_TRACK track;
        track.no = 17;
        std::strcpy(track.name, "x");
        editor.AddTrack(track);
        CAdl::_MEMORY memory;
        std::strcpy(memory.name, "M");
        editor.AddMemory(memory);
        editor.DeleteAllEvent();
        editor.CloseFile();
        CAdl again;
        again.OpenFile(path.c_str(), true);
        sink = Touch(again);
    }
    return 0;
}
