#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sonnelo {

// One row of the WAV file table. The numbers become display text once, when the item
// is made; the table reads only text afterwards.
class CWaveFileItem {
public:
    // fileName: the file's name; fs: sample rate in Hz; bit: bits per sample;
    // ch: channel count; size: the file's length in bytes (64-bit, so files of 4 GiB
    // and more show their real size).
    // format: what the audio reader found, shown as given ("48000 Hz 24-bit stereo FLAC").
    CWaveFileItem(const std::string& fileName, std::int32_t fs, std::int32_t bit, std::int32_t ch,
                  std::uint64_t size, const std::string& format = std::string());

    static std::unique_ptr<CWaveFileItem> waveItemWithParam(const std::string& fileName, std::int32_t fs,
                                                            std::int32_t bit, std::int32_t ch,
                                                            std::uint64_t size,
                                                            const std::string& format = std::string());

    // The texts: "%.2fkHz" of the rate in kHz, "%dbit", "%d", and "%dKB" of the
    // whole kibibytes plus one (0 to 1023 bytes show "1KB", 1024 bytes "2KB").
    static std::string formatFS(std::int32_t fs);
    static std::string formatBIT(std::int32_t bit);
    static std::string formatCH(std::int32_t ch);
    static std::string formatSIZE(std::uint64_t size);

    const std::string& getFileName() const { return m_fileName; }
    const std::string& getFS() const { return m_fs; }
    const std::string& getBIT() const { return m_bit; }
    const std::string& getCH() const { return m_ch; }
    const std::string& getSIZE() const { return m_size; }
    const std::string& getFormat() const { return m_format; }

    void setFileName(const std::string& text) { m_fileName = text; }
    void setFS(const std::string& text) { m_fs = text; }
    void setBIT(const std::string& text) { m_bit = text; }
    void setCH(const std::string& text) { m_ch = text; }
    void setSIZE(const std::string& text) { m_size = text; }
    void setFormat(const std::string& text) { m_format = text; }

private:
    std::string m_fileName;
    std::string m_fs;
    std::string m_bit;
    std::string m_ch;
    std::string m_size;
    std::string m_format;
};

}  // namespace sonnelo
