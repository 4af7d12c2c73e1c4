#pragma once

#include <memory>
#include <string>

namespace sonnelo {

// One audio file of the CD writer's source folder, by its name (no folder), with its
// format as shown ("48000 Hz 24-bit stereo").
class CCdWriterWaveFileItem {
public:
    static std::unique_ptr<CCdWriterWaveFileItem> waveItemWithParam(const std::string& fileName,
                                                                    const std::string& format = {})
    {
        return std::make_unique<CCdWriterWaveFileItem>(fileName, format);
    }

    explicit CCdWriterWaveFileItem(const std::string& fileName, const std::string& format = {})
        : m_strFileName(fileName)
        , m_strFormat(format)
    { }

    const std::string& getFileName() const { return m_strFileName; }
    void setFileName(const std::string& fileName) { m_strFileName = fileName; }
    const std::string& getFormat() const { return m_strFormat; }
    void setFormat(const std::string& format) { m_strFormat = format; }

private:
    std::string m_strFileName;
    std::string m_strFormat;
};

}  // namespace sonnelo
