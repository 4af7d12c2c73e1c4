/*
 * Opens, creates, searches and rewrites ADL edit-list files, and hands out copies of the records
 * parsed from them. Opening runs the section readers one after another and closes the file again
 * if one fails; the accessors then answer from the records in memory, not from the file. The flag
 * m_created decides how a file is treated: a created one is written in sequence and gets its
 * closing tag and commit in CloseFile, while an opened one has its whole content replaced by each
 * write. The search and line-reading calls share the stream's one position, so each call moves
 * where the next one starts.
 */
#include "adl/CAdl.h"

#include "adl/AdlText.h"
#include "adl/SampleRates.h"
#include "platform/TempFile.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace sonnelo {

using adltext::CopyTimeCode;

namespace {

// The extension test of OpenFile and CreateFile: exactly "adl" or "ADL" after the
// last ".", with no file-system access.
bool HasAdlExtension(const char* path)
{
    if (path == nullptr)
        return false;
    // The last dot may belong to a directory without harm: for "x.adl/song" the compared text is
    // "adl/song", which fails. Mixed case such as "Adl" fails too.
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && (std::strcmp(dot + 1, "adl") == 0 || std::strcmp(dot + 1, "ADL") == 0);
}

// A temporary file of ours for an edit list (".SONG.adl.XXXXXX.tmp", fileio::TempFile):
// what a power cut on FAT may leave in place of SONG.adl, read where it is.
bool IsEditListTemporary(const char* path)
{
    if (path == nullptr)
        return false;
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash != nullptr ? slash + 1 : path;
    // With a unique part of six characters this is 12, so the 20 characters of
    // ".SONG.adl.XXXXXX.tmp" leave 8 for "SONG.adl".
    const std::size_t around = 2 + fileio::TempFile::kUniqueLength + 4;  // ".", "." UNIQUE ".tmp"
    // At least one character must remain for the final name; this also keeps the unsigned
    // subtraction below from wrapping around.
    if (name.size() <= around || name[0] != '.')
        return false;
    const std::string finalName = name.substr(1, name.size() - around);
    return HasAdlExtension(finalName.c_str()) && fileio::TempFile::IsOurTemp(name, finalName);
}

// Narrows a file position for the 32-bit interface: 2147483647 passes, while 2147483648 and
// negative positions become -1.
std::int32_t ToPos32(std::int64_t pos)
{
    if (pos < 0 || pos > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(pos);
}

// The destination needs room for N characters in the worst case: up to N - 1 of text and the NUL.
// A field filled to its last byte loses that byte here.
template <std::size_t N> void CopyOut(char* destination, const char (&field)[N])
{
    if (destination == nullptr)
        return;
    const std::size_t n = ::strnlen(field, N - 1);
    std::memcpy(destination, field, n);
    destination[n] = '\0';
}

}  // namespace

// Written out by hand so that the timecode keeps its error flag and broken-down time, which plain
// member assignment would drop. A field added to the record must be added here as well; the same
// holds for the two operators below.
CAdl::_SEQUENCE& CAdl::_SEQUENCE::operator=(const _SEQUENCE& other)
{
    // memcpy must not be given overlapping memory, so self-assignment is skipped.
    if (this != &other) {
        std::memcpy(title, other.title, sizeof title);
        std::memcpy(descript, other.descript, sizeof descript);
        sampleRate = other.sampleRate;
        sampRateFactor = other.sampRateFactor;
        frameRate = other.frameRate;
        adlLevel = other.adlLevel;
        clean = other.clean;
        sort = other.sort;
        multiChan = other.multiChan;
        CopyTimeCode(destStart, other.destStart);
    }
    return *this;
}

CAdl::_MEMORY& CAdl::_MEMORY::operator=(const _MEMORY& other)
{
    if (this != &other) {
        no = other.no;
        std::memcpy(name, other.name, sizeof name);
        CopyTimeCode(locateTime, other.locateTime);
    }
    return *this;
}

CAdl::_EVENT& CAdl::_EVENT::operator=(const _EVENT& other)
{
    if (this != &other) {
        entryNo = other.entryNo;
        eventType = other.eventType;
        srcType = other.srcType;
        std::memcpy(srcFileName, other.srcFileName, sizeof srcFileName);
        srcCh = other.srcCh;
        destCh = other.destCh;
        CopyTimeCode(srcSt, other.srcSt);
        CopyTimeCode(destSt, other.destSt);
        CopyTimeCode(destEnd, other.destEnd);
        status = other.status;
    }
    return *this;
}

CAdl::CAdl(sonnelo::Alerts* alerts, sonnelo::FileSystem* fs)
    : m_file(fs)
    , m_savedPos(0)
    , m_created(false)
    , m_pAlerts(alerts)
{ }

CAdl::~CAdl()
{
    // Closing may write or allocate; what it throws, out of memory, must not leave a
    // destructor.
    try {
        // A created file that is still open gets its closing tag and is committed here. Call
        // DiscardFile first if its content is not to be kept.
        if (IsOpen())
            CloseFile();
    } catch (...) { }
}

// ---- File access ----

bool CAdl::OpenFile(const char* path, bool readOnly)
{
    m_strErrorReason.clear();
    m_missingSectionFlg = false;
    if (IsOpen()) {
        m_strErrorReason = "another file is open";
        return false;
    }
    // A temporary is accepted only for reading. A null path fails both tests and ends here as
    // well.
    if (!HasAdlExtension(path) && !(readOnly && IsEditListTemporary(path))) {
        m_strErrorReason = "the file name does not end in .adl or .ADL";
        return false;
    }
    if (!m_file.Open(path, readOnly ? CAdlStream::Mode::ReadOnly : CAdlStream::Mode::ReadWrite)) {
        const Result& why = m_file.LastFailure();
        m_strErrorReason = !why.ok() ? why.reason() : "not a regular file";
        return false;
    }
    // From here on CloseFile adds no closing tag, and WriteFile goes through OverwriteWholeFile.
    m_created = false;
    if (!readOnly)
        m_file.SeekEnd();
    // Each reader starts from the top, so the order of the sections does not matter.
    if (!AdlGetVersion() || !AdlGetProject() || !AdlGetSequence() || !AdlGetTrackList() || !AdlGetMemList() ||
        !AdlGetTempoMap() || !AdlGetEventList()) {
        // The chain stops at the first reader that fails, so the later sections have not been read
        // at this point.
        ExplainMissingSection();
        CloseFile();
        return false;
    }
    return true;
}

// Gives no reason for a failure; m_strErrorReason keeps what it held. If only the opening tag
// cannot be written, the file is not closed here, and the caller can drop it with DiscardFile.
bool CAdl::CreateFile(const char* path)
{
    if (IsOpen() || !HasAdlExtension(path))
        return false;
    if (!m_file.Open(path, CAdlStream::Mode::Create))
        return false;
    m_created = true;
    m_savedPos = 0;
    static const char kOpening[] = "<ADL>\r\n";
    return m_file.Write(kOpening, sizeof kOpening - 1) == sizeof kOpening - 1;
}

bool CAdl::CloseFile()
{
    bool ok = true;
    if (m_created && m_file.IsOpen()) {
        static const char kClosing[] = "</ADL>\r\n";
        // The closing tag must be the last thing in the file, hence the seek. A failed step skips
        // the ones after it, so a file without its closing tag is not committed.
        ok = m_file.SeekEnd() && m_file.Write(kClosing, sizeof kClosing - 1) == sizeof kClosing - 1 &&
             m_file.Commit();
    }
    m_created = false;
    m_file.Close();
    return ok;
}

// Reads one line ended by LF, CR LF or CR alone. With keepEnd, line-end bytes that do not fit are
// dropped and the line still counts: "<ADL>" with CR LF needs size 8, and size 7 keeps only the
// CR.
bool CAdl::ReadLineStrings(char* buffer, unsigned short size, bool keepEnd)
{
    if (buffer == nullptr || size == 0)
        return false;
    std::memset(buffer, 0, size);
    if (!m_file.IsOpen())
        return false;
    // One byte stays for the terminating NUL, also when the line end is kept.
    const unsigned capacity = size - 1u;
    unsigned n = 0;
    for (;;) {
        // Copy the run of ordinary characters straight from the stream's cache.
        const char* data = nullptr;
        // No more bytes means false, even if buffer already holds text: a last line without a line
        // end is not reported as a line.
        const std::size_t available = m_file.Buffered(data);
        if (available == 0) {
            m_file.ClearFailure();
            return false;
        }
        std::size_t i = 0;
        while (i < available && data[i] != '\n' && data[i] != '\r' && n < capacity)
            buffer[n++] = data[i++];
        m_file.Advance(i);
        // The cached run is used up without a line end; n is kept, so a line may span several
        // refills.
        if (i == available)
            continue;

        const int c = m_file.GetByte();
        if (c == '\n')
            return true;
        if (c == '\r') {
            if (keepEnd && n < capacity)
                buffer[n++] = '\r';
            const int next = m_file.GetByte();
            if (next < 0) {
                // A CR as the file's last byte ends its line; the position stays at the end.
                m_file.ClearFailure();
                return true;
            }
            if (next == '\n') {
                if (keepEnd && n < capacity)
                    buffer[n++] = '\n';
                return true;
            }
            // CR alone: that byte begins the next line.
            m_file.Seek(m_file.Tell() - 1);
            // For "A", CR, "B" read from 0, the look-ahead leaves the position at 3; it goes back
            // to 2, the start of the next line, and that is saved.
            m_savedPos = static_cast<std::uint32_t>(m_file.Tell());
            return true;
        }
        // An ordinary character with no room left for it: the line is too long.
        m_file.ClearFailure();
        // The character that did not fit is already consumed, so another read would go on inside
        // the same line.
        return false;
    }
}

// Finds the first line that contains text anywhere, always searching from the top of the file. If
// the line starts at 40 and the match is 3 characters in, the position becomes 43 with atMatch and
// 40 without.
bool CAdl::SearchStrings(const char* text, bool atMatch)
{
    m_savedPos = 0;
    if (!m_file.IsOpen() || text == nullptr)
        return false;
    m_file.Seek(0);
    char line[kLineSize];
    for (;;) {
        // The line's start is taken before the read, so CR-only line ends position
        // exactly as the other two kinds.
        const std::int64_t start = m_file.Tell();
        if (!ReadLineStrings(line, kLineSize, false)) {
            // An overlong line ends the search just as the end of the file does, so nothing behind
            // it is found.
            m_file.SeekEnd();
            return false;
        }
        const char* match = std::strstr(line, text);
        if (match != nullptr) {
            const std::int64_t pos = start + (atMatch ? match - line : 0);
            m_savedPos = static_cast<std::uint32_t>(pos);
            m_file.Seek(pos);
            return true;
        }
        // After a failed search this still holds the start of the line that could not be read.
        m_savedPos = static_cast<std::uint32_t>(m_file.Tell());
    }
}

std::int32_t CAdl::GetCurPosP() const
{
    return ToPos32(m_file.Tell());
}

bool CAdl::DiscardFile()
{
    if (!m_file.IsOpen())
        return false;
    // Cleared so that no later close treats the file as created; neither the closing tag nor a
    // commit happens on this path.
    m_created = false;
    m_file.Close();
    return true;
}

std::int32_t CAdl::GetCurPosG() const
{
    return ToPos32(m_file.Tell());
}

std::int32_t CAdl::WriteFile(const char* buffer, std::uint32_t count)
{
    if (!m_file.IsOpen() || (buffer == nullptr && count > 0))
        return -1;
    const std::int64_t before = m_file.Tell();
    if (before < 0) {
        m_file.SeekEnd();
        return -1;
    }
    if (!m_created)
        return OverwriteWholeFile(before, buffer, count);
    m_file.Write(buffer, count);
    // The result is how far the position moved, not what Write returned.
    return ToPos32(m_file.Tell() - before);
}

std::int32_t CAdl::OverwriteWholeFile(std::int64_t at, const char* buffer, std::uint32_t count)
{
    // The bytes land in the new file that replaces the old one; nothing is edited in place.
    std::string bytes;
    if (!m_file.IsWritable() || !m_file.ReadAll(bytes)) {
        m_file.ClearFailure();
        return 0;
    }
    // Grows the content only when the write passes its end: 10 bytes at 95 of a 100-byte file make
    // 105. A start beyond the end leaves a gap of zero bytes.
    if (bytes.size() < static_cast<std::size_t>(at) + count)
        bytes.resize(static_cast<std::size_t>(at) + count, '\0');
    bytes.replace(static_cast<std::size_t>(at), count, buffer, count);
    if (!m_file.ReplaceContent(bytes)) {
        m_file.ClearFailure();
        // Puts the position back, so the caller can try again at the same place.
        m_file.Seek(at);
        return 0;
    }
    m_file.Seek(at + count);
    return ToPos32(count);
}

std::int32_t CAdl::ReadFile(char* buffer, std::uint32_t count)
{
    if (!m_file.IsOpen() || (buffer == nullptr && count > 0))
        return -1;
    const std::size_t n = m_file.Read(buffer, count);
    // The failure state is dropped, so a count smaller than requested is the caller's only sign of
    // the end or of a read error.
    m_file.ClearFailure();
    return ToPos32(static_cast<std::int64_t>(n));
}

// ---- Content accessors ----

void CAdl::GetSeqTitle(char* destination) const
{
    CopyOut(destination, m_sequence.title);
}

void CAdl::GetSeqDescript(char* destination) const
{
    CopyOut(destination, m_sequence.descript);
}

void CAdl::GetProjectTitle(char* destination) const
{
    CopyOut(destination, m_project.title);
}

void CAdl::GetProjectOriginator(char* destination) const
{
    CopyOut(destination, m_project.originator);
}

void CAdl::GetProjectCreateDate(char* destination) const
{
    CopyOut(destination, m_project.createDate);
}

void CAdl::GetProjectNotes(char* destination) const
{
    CopyOut(destination, m_project.notes);
}

void CAdl::GetProjectClientData(char* destination) const
{
    CopyOut(destination, m_project.clientData);
}

void CAdl::GetTrackName(char* destination, int number) const
{
    // The number is matched against the record, not used as a slot, and the first match wins.
    // Without a match, destination is left untouched, so the caller should set it beforehand.
    for (const _TRACK& track : m_track) {
        if (track.no == number) {
            CopyOut(destination, track.name);
            return;
        }
    }
}

bool CAdl::GetTrack(_TRACK& track, int slot) const
{
    // Here the argument is the array index, from 0, whatever number the track in it carries.
    if (slot < 0 || slot >= kMaxTracks)
        return false;
    track = m_track[slot];
    return true;
}

void CAdl::GetMemoryName(char* destination, int number) const
{
    for (const _MEMORY& memory : m_memory) {
        if (memory.no == number) {
            CopyOut(destination, memory.name);
            return;
        }
    }
}

CTimeCode CAdl::GetMemoryLocateTime(int number) const
{
    // Numbers from 3 up are looked up as 1, so 7 gives the time of memory 1. GetMemoryName does no
    // such mapping.
    if (number >= 3)
        number = 1;
    for (const _MEMORY& memory : m_memory) {
        if (memory.no == number)
            return memory.locateTime;
    }
    return CTimeCode();
}

bool CAdl::GetMemory(_MEMORY& memory, int slot) const
{
    if (slot < 0 || slot >= kMaxMemories)
        return false;
    memory = m_memory[slot];
    return true;
}

// The range check behind all the event getters. The pointer leads into m_event itself, so it must
// not be kept across a change of the list.
const CAdl::_EVENT* CAdl::EventAt(int index) const
{
    if (index < 0 || index >= GetEventCount())
        return nullptr;
    return &m_event[static_cast<std::size_t>(index)];
}

std::uint16_t CAdl::GetEventEntryNo(int index) const
{
    const _EVENT* event = EventAt(index);
    // An entry number may itself be 0, so 0 does not prove a bad index; compare with GetEventCount
    // for that.
    return event ? event->entryNo : 0;
}

std::uint16_t CAdl::GetEventEventType(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->eventType : 0;
}

std::uint16_t CAdl::GetEventSrcType(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->srcType : 0;
}

std::uint16_t CAdl::GetEventStatus(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->status : 0;
}

std::uint8_t CAdl::GetEventSrcCh(int index) const
{
    const _EVENT* event = EventAt(index);
    // Silence events also have source channel 0.
    return event ? event->srcCh : 0;
}

std::uint8_t CAdl::GetEventDestCh(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->destCh : 0;
}

CTimeCode CAdl::GetEventSrcSt(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->srcSt : CTimeCode();
}

CTimeCode CAdl::GetEventDestSt(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->destSt : CTimeCode();
}

CTimeCode CAdl::GetEventDestEnd(int index) const
{
    const _EVENT* event = EventAt(index);
    return event ? event->destEnd : CTimeCode();
}

void CAdl::GetEventSrcFileName(char* destination, int index) const
{
    if (destination == nullptr)
        return;
    const _EVENT* event = EventAt(index);
    // A bad index gives an empty string, unlike the track and memory names, which leave the buffer
    // as it was.
    if (event)
        CopyOut(destination, event->srcFileName);
    else
        destination[0] = '\0';
}

std::string CAdl::GetEventSrcFileName(int index) const
{
    const _EVENT* event = EventAt(index);
    // Keeps a name that fills the field completely, where the buffer overload cuts its last
    // character.
    return event ? adltext::FieldText(event->srcFileName) : std::string();
}

bool CAdl::GetEvent(_EVENT& event, int index) const
{
    const _EVENT* stored = EventAt(index);
    if (!stored)
        return false;
    // Copies through the operator above, so the times arrive with their error flags. On false,
    // event is unchanged.
    event = *stored;
    return true;
}

}  // namespace sonnelo
