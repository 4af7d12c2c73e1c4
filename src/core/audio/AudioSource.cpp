#include "audio/AudioSource.h"

#include "audio/HeaderCheck.h"
#include "audio/SndfileIo.h"

#include <sndfile.h>

namespace sonnelo {

namespace {

SampleFormat sampleFormatOf(int sfFormat)
{
    switch (sfFormat & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return SampleFormat::Pcm8;
    case SF_FORMAT_PCM_16:
        return SampleFormat::Pcm16;
    case SF_FORMAT_PCM_24:
        return SampleFormat::Pcm24;
    case SF_FORMAT_PCM_32:
        return SampleFormat::Pcm32;
    case SF_FORMAT_FLOAT:
        return SampleFormat::Float;
    case SF_FORMAT_DOUBLE:
        return SampleFormat::Double;
    default:
        return SampleFormat::Other;
    }
}

// The library's own name of a major format or an encoding ("FLAC (Free Lossless Audio Codec)").
std::string libraryName(int sfFormat)
{
    SF_FORMAT_INFO info{};
    info.format = sfFormat;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "unknown";
    return info.name;
}

// Short names for the containers users meet; the library's name for the rest.
std::string containerName(int sfFormat)
{
    const int major = sfFormat & SF_FORMAT_TYPEMASK;
    switch (major) {
    case SF_FORMAT_WAV:
        return "WAV";
    case SF_FORMAT_WAVEX:
        return "WAVEX";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_W64:
        return "W64";
    case SF_FORMAT_RF64:
        return "RF64";
    case SF_FORMAT_CAF:
        return "CAF";
    case SF_FORMAT_OGG:
        return "OGG";
    default:
        return libraryName(major);
    }
}

// What a file that is not a regular file is, for a message.
const char* kindOf(const FileInfo& info)
{
    if (info.type == EntryType::Directory)
        return "a folder";
    switch (info.special) {
    case SpecialType::Fifo:
        return "a FIFO";
    case SpecialType::Socket:
        return "a socket";
    case SpecialType::Device:
        return "a device";
    case SpecialType::None:
        break;
    }
    return "not a file";
}

// The library's reason without its final stop, to sit inside a sentence.
std::string clause(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Opens a regular file for reading; the layer never waits on a FIFO. Returns the file
// or null with the sentence and the clause.
std::unique_ptr<File> openRegularFile(FileSystem& fs, const std::string& path, std::string& sentence,
                                      std::string& refusal)
{
    ResultOf<std::unique_ptr<File>> opened = fs.openFile(path, OpenMode::Read);
    if (opened)
        return std::move(opened.value());
    // A socket refuses any open: say what it is, not the system's puzzle.
    const ResultOf<FileInfo> info = fs.stat(path);
    if (info && info.value().type != EntryType::RegularFile) {
        sentence = info.value().type == EntryType::Directory ? "It is a folder, not an audio file."
                                                             : "It is not a regular file.";
        if (opened.kind() != ErrorKind::NotRegularFile)
            sentence = opened.reason();
        refusal = std::string("it is ") + kindOf(info.value()) + ", not a regular file";
        return nullptr;
    }
    sentence = opened.reason();
    refusal = "it can not be opened: " + sentence;
    return nullptr;
}

}  // namespace

std::string audioFileMessage(const std::string& path, const std::string& reason)
{
    return "file : " + path + "\n" + reason;
}

AudioSource::AudioSource(FileSystem* fs)
    : m_pFs(fs)
{ }

AudioSource::~AudioSource()
{
    // Closing may write or allocate; what it throws, out of memory, must not leave a
    // destructor.
    try {
        close();
    } catch (...) { }
}

Result AudioSource::open(const std::string& path)
{
    close();
    auto refuse = [&](const std::string& sentence, std::string refusal) {
        m_strRefusal = std::move(refusal);
        return Result::failure(audioFileMessage(path, sentence));
    };
    std::string sentence, refusal;
    std::unique_ptr<File> opened =
        openRegularFile(m_pFs != nullptr ? *m_pFs : FileSystem::current(), path, sentence, refusal);
    if (!opened)
        return refuse("The file can not be opened: " + sentence, refusal);
    if (const ResultOf<std::uint64_t> size = opened->size(); size && size.value() == 0)
        return refuse("The file is empty.", "no audio, the file is empty");
    SF_INFO info{};
    auto io = std::make_unique<SndfileIo>(*opened);
    SNDFILE* file = io->open(SFM_READ, info);
    if (file == nullptr) {
        const std::string why = !io->failure().ok() ? io->failure().reason() : sf_strerror(nullptr);
        // The library names what it tripped over; the header's own walk can say why.
        std::string problem = headerProblem(*opened);
        if (problem.empty())
            problem = "it is not audio that can be read (" + clause(why) + ")";
        return refuse("The file is not audio that can be read: " + why, problem);
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return refuse("The file declares no channels or no sample rate.",
                      info.channels <= 0 ? "no audio, the header declares 0 channels"
                                         : "the header declares no sample rate");
    }
    // A stream that does not declare its length (a FLAC written on the fly can say 0)
    // would be converted to a wrong, planned length: refuse it rather than lose audio.
    float probe[64];
    if (info.frames == SF_COUNT_MAX ||
        (info.frames == 0 && info.channels <= 64 && sf_readf_float(file, probe, 1) > 0)) {
        sf_close(file);
        return refuse("The file does not declare its length.", "it does not declare its length");
    }
    if (info.frames == 0) {
        // Opened, but nothing to play: a header cut before its data reads this way too.
        m_strRefusal = headerProblem(*opened);
        if (m_strRefusal.empty())
            m_strRefusal = "no audio, it holds no samples";
    }
    m_pFile = file;
    m_io = std::move(io);
    m_file = std::move(opened);
    m_strPath = path;
    m_format = AudioFormat{};
    m_format.container = containerName(info.format);
    m_format.encoding = libraryName(info.format & SF_FORMAT_SUBMASK);
    m_format.sample = sampleFormatOf(info.format);
    m_format.bits = bitsOf(m_format.sample);
    m_format.rate = static_cast<std::uint32_t>(info.samplerate);
    m_format.channels = static_cast<std::uint16_t>(info.channels);
    m_format.frames = static_cast<std::uint64_t>(info.frames);
    // Floats and doubles beyond full scale are clipped where they become 16 bits, not
    // wrapped by the library's integer reads.
    sf_command(m_pFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return Result::success();
}

void AudioSource::close()
{
    if (m_pFile != nullptr)
        sf_close(m_pFile);
    m_pFile = nullptr;
    m_io.reset();
    if (m_file)
        (void)m_file->close();
    m_file.reset();
    m_strPath.clear();
    m_format = AudioFormat{};
    m_strRefusal.clear();
}

std::size_t AudioSource::read(std::int16_t* out, std::size_t frames)
{
    if (m_pFile == nullptr || frames == 0)
        return 0;
    const sf_count_t got = sf_readf_short(m_pFile, out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t AudioSource::read(float* out, std::size_t frames)
{
    if (m_pFile == nullptr || frames == 0)
        return 0;
    const sf_count_t got = sf_readf_float(m_pFile, out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::string AudioSource::readError() const
{
    if (m_pFile == nullptr || sf_error(m_pFile) == SF_ERR_NO_ERROR)
        return "";
    return sf_strerror(m_pFile);
}

}  // namespace sonnelo
