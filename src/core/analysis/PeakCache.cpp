/*
 * Keeps waveform peaks on disk, one checked binary file per source. store makes the folder, sweeps
 * old temporaries once per object, encodes the entry and commits it through a temporary file. load
 * reads the whole file and leaves it to decode to judge whether the entry fits the source. encode
 * and decode must agree on field order and widths, so a change to one needs the same change in the
 * other and a new kVersion.
 */
#include "analysis/PeakCache.h"

#include "platform/Paths.h"
#include "platform/TempFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sonnelo {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'L', 'P', 'E', 'A', 'K', 'S'};
constexpr std::uint32_t kVersion = 1;
// Longer than any entry of a source within the 4 GiB a WAV file can hold.
constexpr std::uint64_t kMaxEntryBytes = std::uint64_t(1) << 32;

// FNV-1a over the bytes: the entry's name.
std::uint64_t fnv1a(const char* data, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned comes first: where char is signed, a byte above 127 would otherwise
        // be sign-extended and flip the upper bits of h, giving another file name on other
        // machines.
        h ^= static_cast<std::uint8_t>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// The entry's check sum: FNV-1a's steps over eight bytes at a time (little-endian words),
// with the length folded in; a byte at a time would cost as much as reading the source.
std::uint64_t checkSum(const char* data, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k)
            word |= std::uint64_t(static_cast<std::uint8_t>(data[i + k])) << (8 * k);
        h = (h ^ word) * 1099511628211ull;
        // Multiplication carries changes only towards the higher bits; this shift brings them back
        // down, so that a difference in the top byte of a word also reaches the low bits.
        h ^= h >> 29;
    }
    // The last n % 8 bytes go in one at a time: 21 bytes are two words and five single bytes.
    for (; i < n; ++i)
        h = (h ^ static_cast<std::uint8_t>(data[i])) * 1099511628211ull;
    return h;
}

template <class T> void put(std::string& out, T value)
{
    // Little-endian whatever the machine, so an entry reads back anywhere.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}

class Reader {
public:
    explicit Reader(const std::string& bytes)
        : m_bytes(bytes)
    { }
    template <class T> bool get(T& value)
    {
        // m_at never passes the size, so the subtraction can not wrap. Comparing what is left,
        // rather than adding to m_at, also keeps a huge length from a damaged entry from
        // overflowing in text().
        if (m_bytes.size() - m_at < sizeof(T))
            return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t(static_cast<std::uint8_t>(m_bytes[m_at + i])) << (8 * i);
        m_at += sizeof(T);
        value = static_cast<T>(v);
        return true;
    }
    bool text(std::string& value, std::size_t n)
    {
        if (m_bytes.size() - m_at < n)
            return false;
        value = m_bytes.substr(m_at, n);
        m_at += n;
        return true;
    }
    std::size_t at() const { return m_at; }
    std::size_t left() const { return m_bytes.size() - m_at; }

private:
    // A reference, not a copy: the string must outlive the Reader.
    const std::string& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::string PeakCache::entryPath(const std::string& volumePath) const
{
    // 16 hex digits, ".peaks" and the terminator take 23 bytes. Two paths with the same hash would
    // share a file; decode compares the stored path, so the other source's entry counts as missing
    // and the next store replaces it.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.peaks",
                  static_cast<unsigned long long>(fnv1a(volumePath.data(), volumePath.size())));
    return m_strFolder + "/" + name;
}

std::string PeakCache::encode(const std::string& volumePath, const FileInfo& info, const Peaks& peaks)
{
    // The fixed fields up to the path take 44 bytes, then come the path, 8 bytes of bucket count,
    // 4 bytes per bucket and 8 of check sum. A 19-byte path with two buckets makes 44 + 19 + 8 + 8
    // + 8 = 87 bytes.
    std::string out(kMagic, sizeof kMagic);
    put<std::uint32_t>(out, kVersion);
    put<std::uint32_t>(out, peaks.bucketFrames);
    put<std::uint64_t>(out, peaks.frames);
    put<std::uint64_t>(out, info.size);
    put<std::int64_t>(out, info.modifiedNs);
    put<std::uint32_t>(out, static_cast<std::uint32_t>(volumePath.size()));
    out += volumePath;
    put<std::uint64_t>(out, peaks.buckets.size());
    std::size_t at = out.size();
    // Sized once and filled by index, which spares a push_back for each byte of what is the bulk
    // of the entry.
    out.resize(at + peaks.buckets.size() * 4);
    for (const PeakPair& p : peaks.buckets) {
        // Going through the unsigned type keeps the bit pattern and makes the shift plain: -2
        // becomes 0xFFFE and is stored as FE FF.
        const auto lo = static_cast<std::uint16_t>(p.min);
        const auto hi = static_cast<std::uint16_t>(p.max);
        out[at++] = static_cast<char>(lo & 0xFF);
        out[at++] = static_cast<char>(lo >> 8);
        out[at++] = static_cast<char>(hi & 0xFF);
        out[at++] = static_cast<char>(hi >> 8);
    }
    // The sum is computed before put appends to out, so it covers every byte ahead of itself, as
    // decode expects.
    put<std::uint64_t>(out, checkSum(out.data(), out.size()));
    return out;
}

std::optional<Peaks> PeakCache::decode(const std::string& bytes, const std::string& volumePath,
                                       const FileInfo& info, std::uint32_t bucketFrames)
{
    // The size test comes first: it keeps memcmp inside the string and the subtraction of the 8
    // check sum bytes below from wrapping.
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::size_t body = bytes.size() - 8;
    std::uint64_t stored = 0;
    for (std::size_t i = 0; i < 8; ++i)
        stored |= std::uint64_t(static_cast<std::uint8_t>(bytes[body + i])) << (8 * i);
    if (stored != checkSum(bytes.data(), body))
        return std::nullopt;

    Reader in(bytes);
    std::string magic;
    std::uint32_t version = 0;
    Peaks peaks;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::uint32_t pathBytes = 0;
    std::string path;
    std::uint64_t count = 0;
    if (!in.text(magic, sizeof kMagic) || !in.get(version) || !in.get(peaks.bucketFrames) ||
        !in.get(peaks.frames) || !in.get(size) || !in.get(modified) || !in.get(pathBytes) ||
        !in.text(path, pathBytes) || !in.get(count))
        return std::nullopt;
    // The zero test on bucketFrames must stay ahead of the division below.
    if (version != kVersion || peaks.bucketFrames != bucketFrames || bucketFrames == 0 || size != info.size ||
        modified != info.modifiedNs || path != volumePath)
        return std::nullopt;
    // Rounded up, as a last partial bucket is stored too: 600 frames at 256 to the bucket give 855
    // / 256 = 3.
    const std::uint64_t expected = (peaks.frames + bucketFrames - 1) / bucketFrames;
    // The header may not reach into the check sum, which would leave less than 8 bytes.
    if (count != expected || in.left() < 8 || (in.left() - 8) / 4 != count || (in.left() - 8) % 4 != 0)
        return std::nullopt;
    // The count has been matched against the bytes present, so a wrong one can not ask for a huge
    // allocation here.
    peaks.buckets.resize(static_cast<std::size_t>(count));
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + in.at();
    for (PeakPair& pair : peaks.buckets) {
        pair.min = static_cast<std::int16_t>(p[0] | (p[1] << 8));
        pair.max = static_cast<std::int16_t>(p[2] | (p[3] << 8));
        p += 4;
    }
    return peaks;
}

std::optional<Peaks> PeakCache::load(const std::string& volumePath, const FileInfo& info,
                                     std::uint32_t bucketFrames) const
{
    auto opened = m_fs.openFile(entryPath(volumePath), OpenMode::Read, Links::Refuse);
    if (!opened)
        return std::nullopt;
    File& file = *opened.value();
    auto size = file.size();
    // Checked before the buffer is made, so an absurdly large file does not cost its size in
    // memory.
    if (!size || size.value() > kMaxEntryBytes)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.value()), '\0');
    auto got = file.readAt(0, bytes.data(), bytes.size());
    if (!got || got.value() != bytes.size())
        return std::nullopt;
    return decode(bytes, volumePath, info, bucketFrames);
}

Result PeakCache::makeFolder()
{
    if (m_strFolder.empty())
        return Result::failure("No folder for the peak cache is known.");
    if (m_fs.isDirectory(m_strFolder))
        return Result::success();
    // ~/.cache itself may be missing on a fresh account.
    const std::string parent = fileio::FolderOf(m_strFolder);
    if (!parent.empty() && !m_fs.exists(parent)) {
        const Result made = m_fs.makeFolder(parent);
        // Making the folder may fail because another process made it in between; only when it
        // still is not there is that an error. The same goes for the cache folder below.
        if (!made && !m_fs.isDirectory(parent))
            return made;
    }
    const Result made = m_fs.makeFolder(m_strFolder);
    if (!made && !m_fs.isDirectory(m_strFolder))
        return made;
    return Result::success();
}

void PeakCache::removeOldTemporaries()
{
    std::vector<std::string> names;
    if (!m_fs.listFolder(m_strFolder, names))
        return;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    static const std::string kEntrySuffix = ".peaks";
    for (const std::string& name : names) {
        // ".HASH.peaks.XXXXXX.tmp": the temporaries of our entries, nothing else.
        const std::size_t last = name.size() >= 5 ? name.rfind('.', name.size() - 5) : std::string::npos;
        if (name.size() < 5 || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0 ||
            last == std::string::npos || last == 0)
            continue;
        // For ".0123456789abcdef.peaks.AbC123.tmp", 34 characters long, the search for last starts
        // just before ".tmp" and stops at 23. The entry is then the 22 characters from 1,
        // "0123456789abcdef.peaks", and the unique part the 6 from 24, "AbC123".
        const std::string entry = name.substr(1, last - 1);
        const std::string unique = name.substr(last + 1, name.size() - 4 - last - 1);
        if (entry.size() <= kEntrySuffix.size() ||
            entry.compare(entry.size() - kEntrySuffix.size(), kEntrySuffix.size(), kEntrySuffix) != 0 ||
            !fileio::TempFile::IsUniquePart(unique))
            continue;
        const std::string path = m_strFolder + "/" + name;
        const ResultOf<FileInfo> found = m_fs.stat(path, Links::Refuse);
        // A modification time in the future gives a negative age, so such a file is kept. A failed
        // removal is ignored: the sweep is only housekeeping and must not stop the store.
        if (found && found.value().type == EntryType::RegularFile &&
            now - found.value().modifiedNs > kLeftoverAgeNs)
            static_cast<void>(m_fs.removeFile(path));
    }
}

Result PeakCache::store(const std::string& volumePath, const FileInfo& info, const Peaks& peaks)
{
    const Result folder = makeFolder();
    if (!folder)
        return folder;
    if (!m_sweptFlg) {
        // Set before the sweep, so a folder that can not be listed is not tried again at each
        // store.
        m_sweptFlg = true;
        removeOldTemporaries();
    }
    const std::string bytes = encode(volumePath, info, peaks);
    fileio::TempFile entry(m_fs);
    const Result created = entry.Create(entryPath(volumePath));
    if (!created)
        return created;
    const Result written = entry.Get()->writeAt(0, bytes.data(), bytes.size());
    if (!written) {
        entry.Discard();
        return written;
    }
    // No sync: a cache entry lost or cut short by a power cut is only read again (decode
    // refuses it by its check sum), and waiting for the disk would double the scan's time.
    return entry.Commit(fileio::TempFile::Durability::Unsynced);
}

std::string peakCacheFolder(const char* xdgCacheHome, const char* home)
{
    // The base directory rules: a relative value is to be ignored.
    if (xdgCacheHome && xdgCacheHome[0] == '/')
        return std::string(xdgCacheHome) + "/sonnelo";
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/sonnelo";
    // makeFolder turns the empty name into a failure, so store reports it instead of writing at
    // the root.
    return std::string();
}

std::string defaultPeakCacheFolder()
{
    // getenv gives null for an unset variable, which peakCacheFolder accepts.
    return peakCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

}  // namespace sonnelo
