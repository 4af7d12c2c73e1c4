#pragma once

#include "adl/AdlLineProblem.h"
#include "adl/CAdlStream.h"
#include "timecode/CTimeCode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

class Alerts;

// One ADL project file (an AES31-3 Audio Decision List, the subset the recorder writes)
// held open, with the content of its sections in fixed-size records.
//
// Opening reads all seven sections; a file missing one, or with an empty line inside
// one, is refused (an AES31 list from another system lacks the recorder's memory list
// and tempo map). An entry line that cannot be read is no event: it is kept, with its
// reason, in GetLineProblems. A file made by CreateFile gets its sections appended one after the
// other; an opened file gets lines inserted before a list's closing line, each change
// replacing the whole file (written aside, then renamed over it), never editing it. Every line
// written ends in CR LF; lines read may end in LF, CR LF or CR alone.
//
// Failures are reported through results only, except that AddEvent shows "Error A"
// through the Alerts it was given (none when it has no Alerts). A refused file leaves
// the reason in GetErrorReason, for the alerts of the callers.
class CAdl {
public:
    static constexpr int kMaxTracks = 64;
    static constexpr int kMaxMemories = 2;
    static constexpr int kMaxEvents = 5000;
    static constexpr int kLineSize = 400;  // a line holds at most 399 characters
    static constexpr int kTextSize = 256;
    static constexpr int kDateSize = 11;
    static constexpr int kTempoTextSize = 10;
    // Entry and memory numbers are 16-bit in the records.
    static constexpr long long kMaxNumber = 65535;

    // Sample-rate codes of the sequence.
    static constexpr std::uint16_t kRate48000 = 1;
    static constexpr std::uint16_t kRate44100 = 2;
    static constexpr std::uint16_t kRate22050 = 3;
    static constexpr std::uint16_t kRate96000 = 4;
    static constexpr std::uint16_t kRate88200 = 5;
    // Event types and source types.
    static constexpr std::uint16_t kEventCut = 1;
    static constexpr std::uint16_t kEventSilence = 2;
    static constexpr std::uint16_t kEventAux = 3;
    static constexpr std::uint16_t kEventVid = 4;
    static constexpr std::uint16_t kEventAlt = 5;
    static constexpr std::uint16_t kSourceFile = 1;
    static constexpr std::uint16_t kSourceTape = 2;
    static constexpr std::uint16_t kSourceNone = 3;  // a silence entry has no source

    // Write masks of WriteProject.
    enum : unsigned short {
        kProjTitle = 1,
        kProjOriginator = 2,
        kProjCreateDate = 4,
        kProjNotes = 8,
        kProjClientData = 16,
    };
    // Write masks of WriteSequence.
    enum : unsigned short {
        kSeqTitle = 0x001,
        kSeqDescript = 0x002,
        kSeqSampleRate = 0x004,
        kSeqSampRateFactor = 0x008,
        kSeqFrameRate = 0x010,
        kSeqAdlLevel = 0x020,
        kSeqClean = 0x040,
        kSeqSort = 0x080,
        kSeqMultiChan = 0x100,
        kSeqDestStart = 0x200,
    };
    // Write masks of WriteTempoMap.
    enum : unsigned short {
        kTempoOffset = 1,
        kTempoSignature = 2,
        kTempoTempo = 4,
    };

    // Text fields hold at most their size minus one characters and are NUL-terminated.
    // Project values and track and memory names keep the double quotes of the file.
    struct _VERSION { };

    struct _PROJECT {
        char title[kTextSize] = {};
        char originator[kTextSize] = {};
        char createDate[kDateSize] = {};
        char notes[kTextSize] = {};
        char clientData[kTextSize] = {};
    };

    struct _SEQUENCE {
        char title[kTextSize] = {};
        char descript[kTextSize] = {};
        std::uint16_t sampleRate = 0;  // kRate48000 ... kRate88200, 0 when unknown
        std::uint16_t sampRateFactor = 0;
        std::uint16_t frameRate = 0;  // 1 = 24, 2 = 25, 3 = 29 (written only), 5 = 30
        std::uint16_t adlLevel = 0;
        bool clean = false;
        std::uint16_t sort = 0;
        bool multiChan = false;
        CTimeCode destStart;  // where the timeline starts; its mode rules written times

        _SEQUENCE() = default;
        _SEQUENCE(const _SEQUENCE&) = default;
        // Copies the timecode with every field, its error flag included.
        _SEQUENCE& operator=(const _SEQUENCE& other);
    };

    struct _TRACK {
        std::uint16_t no = 0;
        char name[kTextSize] = {};
    };

    struct _MEMORY {
        std::uint16_t no = 0;
        char name[kTextSize] = {};
        CTimeCode locateTime;

        _MEMORY() = default;
        _MEMORY(const _MEMORY&) = default;
        _MEMORY& operator=(const _MEMORY& other);
    };

    struct _TEMPOMAP {
        std::uint16_t offset = 0;
        char signature[2][kTempoTextSize] = {};  // position, signature
        char tempo[3][kTempoTextSize] = {};      // position, beat, tempo
    };

    struct _EVENT {
        std::uint16_t entryNo = 0;
        std::uint16_t eventType = 0;       // kEventCut ... kEventAlt
        std::uint16_t srcType = 0;         // kSourceFile, kSourceTape, kSourceNone
        char srcFileName[kTextSize] = {};  // without quotes
        std::uint8_t srcCh = 0;
        std::uint8_t destCh = 0;   // the recorder track, 1 to 16
        CTimeCode srcSt;           // start in the source file
        CTimeCode destSt;          // start on the timeline
        CTimeCode destEnd;         // end on the timeline
        std::uint16_t status = 0;  // 1 R, 2 E, 3 D, 4 X, 5 M, 6 _

        _EVENT() = default;
        _EVENT(const _EVENT&) = default;
        _EVENT& operator=(const _EVENT& other);
    };

    // fs is the file layer every open goes through; null: the installed one.
    explicit CAdl(sonnelo::Alerts* alerts = nullptr, sonnelo::FileSystem* fs = nullptr);
    ~CAdl();
    CAdl(const CAdl&) = delete;
    CAdl& operator=(const CAdl&) = delete;

    // ---- File access ----

    // Opens an existing ".adl" / ".ADL" file and reads all seven sections; false (and
    // closed) when the file cannot be opened or a section is refused. Read-only, also a
    // temporary of ours for such a file (".SONG.adl.XXXXXX.tmp", see EditListRecovery.h).
    bool OpenFile(const char* path, bool readOnly);
    // Starts a new file with "<ADL>\r\n", built under a hidden temporary name in the
    // folder; an old file of that name stays until CloseFile. False when a file is open,
    // or when the name is taken by anything but a regular file.
    bool CreateFile(const char* path);
    // Appends "</ADL>\r\n" to a created file, syncs it and renames it over the old one,
    // then closes. False (and no file made, an old one untouched) when that failed.
    bool CloseFile();
    // Closes without putting a created file in place: it is removed, an old file of that
    // name untouched. An opened file is just closed. False when no file was open.
    bool DiscardFile();
    bool IsOpen() const { return m_file.IsOpen(); }
    // Why the last OpenFile (or section reader) refused the file, naming the section or
    // the line (counted from 1 whatever the line ends): "no <TRACKLIST> section",
    // "not a recorder edit list: no <MEMLIST> section",
    // "line 31: empty line in the <EVENT_LIST> section", "Permission denied"... or why
    // the last AddEvent failed. Empty while nothing was refused.
    const std::string& GetErrorReason() const { return m_strErrorReason; }

    // Reads the next line into buffer (zero-filled first). A line ends at LF, CR LF or
    // CR; its end is dropped unless keepEnd (then kept while there is room). False at
    // the end of the file, for text after the last line end, and for a line that does
    // not fit in size - 1 characters. Never writes past buffer[size - 1].
    bool ReadLineStrings(char* buffer, unsigned short size, bool keepEnd);
    // Finds the first line containing text and positions at its start (or at the match
    // itself with atMatch). False and positioned at the end when no line has it.
    bool SearchStrings(const char* text, bool atMatch);

    // Current write and read position; -1 when it cannot be told.
    std::int32_t GetCurPosP() const;
    std::int32_t GetCurPosG() const;
    // Bytes written at / read from the current position; -1 when no file is open.
    std::int32_t WriteFile(const char* buffer, std::uint32_t count);
    std::int32_t ReadFile(char* buffer, std::uint32_t count);
    // The position the search and edit operations remembered last.
    std::uint32_t GetSavedPos() const { return m_savedPos; }

    // ---- Section readers (OpenFile runs all seven; the insertions re-run theirs) ----

    bool AdlGetVersion();
    bool AdlGetProject();
    bool AdlGetSequence();
    bool AdlGetTrackList();
    bool AdlGetMemList();
    bool AdlGetTempoMap();
    bool AdlGetEventList();

    // ---- Content accessors (the records of the last read; the file is not touched) ----

    std::uint16_t GetSeqSampleRate() const { return m_sequence.sampleRate; }
    std::uint16_t GetSeqSampRateFactor() const { return m_sequence.sampRateFactor; }
    std::uint16_t GetSeqFrameRate() const { return m_sequence.frameRate; }
    std::uint16_t GetSeqAdlLevel() const { return m_sequence.adlLevel; }
    std::uint16_t GetSeqSort() const { return m_sequence.sort; }
    bool GetSeqClean() const { return m_sequence.clean; }
    bool GetSeqMultiChan() const { return m_sequence.multiChan; }
    CTimeCode GetSeqDestStart() const { return m_sequence.destStart; }
    // Destinations hold at least 256 characters.
    void GetSeqTitle(char* destination) const;
    void GetSeqDescript(char* destination) const;

    void GetProjectTitle(char* destination) const;
    void GetProjectOriginator(char* destination) const;
    void GetProjectCreateDate(char* destination) const;
    void GetProjectNotes(char* destination) const;
    void GetProjectClientData(char* destination) const;

    // The name of the first track slot whose number is number; destination untouched
    // when there is none.
    void GetTrackName(char* destination, int number) const;
    // Track slot 0 to 63 in the order of the lines; false outside that range.
    bool GetTrack(_TRACK& track, int slot) const;

    void GetMemoryName(char* destination, int number) const;
    // A number of 3 or more is taken as 1; a count of 0 when no memory has the number.
    CTimeCode GetMemoryLocateTime(int number) const;

    // Events in the order of the file's entry lines, index 0 to GetEventCount() - 1.
    // An index outside that range gives 0, an empty name or a default timecode.
    int GetEventCount() const { return static_cast<int>(m_event.size()); }
    std::uint16_t GetEventEntryNo(int index) const;
    std::uint16_t GetEventEventType(int index) const;
    std::uint16_t GetEventSrcType(int index) const;
    std::uint16_t GetEventStatus(int index) const;
    std::uint8_t GetEventSrcCh(int index) const;
    std::uint8_t GetEventDestCh(int index) const;
    CTimeCode GetEventSrcSt(int index) const;
    CTimeCode GetEventDestSt(int index) const;
    CTimeCode GetEventDestEnd(int index) const;
    void GetEventSrcFileName(char* destination, int index) const;
    std::string GetEventSrcFileName(int index) const;

    // The entry lines of the last read that are not events, each with why, in file
    // order: a field missing, not a number or not a known value, a time that is not
    // a TCF, past the 32-bit count or at another rate than the sequence's, a track
    // outside 1 to 16.
    const std::vector<AdlLineProblem>& GetLineProblems() const { return m_lineProblems; }
    // Entry lines after the 5000th event, which the recorder does not play.
    int GetLeftOutEntries() const { return m_nLeftOutEntries; }

    void GetProject(_PROJECT& project) const { project = m_project; }
    void GetTempoMap(_TEMPOMAP& tempoMap) const { tempoMap = m_tempoMap; }
    // Memory slot 0 or 1; false outside that range.
    bool GetMemory(_MEMORY& memory, int slot = 0) const;
    bool GetEvent(_EVENT& event, int index) const;

    // ---- Writer ----

    // Appends the section's opening and closing lines when no line has its opening tag.
    bool CreateVersion();
    bool CreateTrackList();
    bool CreateMemList();
    bool CreateTempoMap();
    bool CreateEventList();

    // A section with the lines the mask selects, appended when the scan from the
    // current position finds no opening tag, else inserted after that tag's line.
    bool WriteProject(const _PROJECT& project, unsigned short mask);
    bool WriteSequence(const _SEQUENCE& sequence, unsigned short mask);
    bool WriteTempoMap(const _TEMPOMAP& tempoMap, unsigned short mask);

    // Insert one line before the list's closing line (at the end of the file when it
    // has none) and re-read the list. An insertion that fails leaves the file as it
    // was. AddTrack and AddMemory return the re-read's result.
    bool AddTrack(_TRACK& track);
    // Numbers the memory itself (the caller's no is not used).
    bool AddMemory(_MEMORY& memory);
    // Numbers the entry itself and gives the three times the frame mode of the
    // sequence start and the sequence's rate (the caller's record keeps both). On failure shows "Error A" and
    // returns false.
    bool AddEvent(_EVENT& event);

    // Removes the entry lines of the event list and empties the list in memory.
    bool DeleteAllEvent();

private:
    // Where a list ends and the largest number among its keyword lines.
    struct ListScan {
        bool opened = false;        // the opening tag was found
        std::int64_t closing = -1;  // start of the closing line, -1 when there is none
        long long maxNo = 0;
    };

    // Why a line read came back false.
    enum class ReadStop { EndOfFile, LongLine, ReadError, UnendedLastLine };

    bool FindLine(const char* tag);
    // ReadLineStrings for the section readers: counts the lines in m_lineNo and notes
    // in m_readStop why a read came back false.
    bool ReadSectionLine(char* line);
    // The refusals of the section readers: each records its reason and returns false.
    bool RefuseMissingSection(const char* openTag);
    bool RefuseUnclosedSection(const char* openTag, int openLineNo, const char* closeTag);
    bool RefuseLine(const std::string& what);
    bool RefuseUnreadLine();  // the line at which m_readStop stopped the scan
    // An empty file or one without "<ADL>" says so rather than which section is missing.
    void ExplainMissingSection();
    ListScan ScanList(const char* openTag, const char* closeTag, const char* keyword);
    // Replaces the bytes [from, to) with text, moving the rest of the file. Flushed and
    // checked; on failure the old bytes are put back and the file cut to its old length.
    bool ReplaceRange(std::int64_t from, std::int64_t to, const std::string& text);
    std::int32_t OverwriteWholeFile(std::int64_t at, const char* buffer, std::uint32_t count);
    bool ReplaceWholeFile(std::int64_t from, std::int64_t to, const std::string& text);
    bool ReplaceInBuiltFile(std::int64_t from, std::int64_t to, std::int64_t end, const std::string& text);
    bool InsertInList(const char* openTag, const char* closeTag, const std::string& line);
    bool CreateSection(const char* tag, const char* openLine, const char* closeLine);
    bool WriteSection(const char* tag, const char* openLine, const char* closeLine, const std::string& body);
    void ShowErrorA();
    const _EVENT* EventAt(int index) const;

    _VERSION m_version;
    _PROJECT m_project;
    _SEQUENCE m_sequence;
    _TRACK m_track[kMaxTracks];
    _MEMORY m_memory[kMaxMemories];
    _TEMPOMAP m_tempoMap;
    CAdlStream m_file;
    std::uint32_t m_savedPos;
    std::vector<_EVENT> m_event;
    std::vector<AdlLineProblem> m_lineProblems;
    int m_nLeftOutEntries = 0;
    bool m_created;
    sonnelo::Alerts* m_pAlerts;
    int m_lineNo = 0;  // the line ReadSectionLine read last, from 1
    ReadStop m_readStop = ReadStop::EndOfFile;
    bool m_missingSectionFlg = false;  // the reason is a section's missing opening tag
    std::string m_strErrorReason;
};

}  // namespace sonnelo
