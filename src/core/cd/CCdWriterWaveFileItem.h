#pragma once

#include <memory>
#include <string>

namespace sonnelo {

// One WAV file of the CD writer's source folder, by its name (no folder).
class CCdWriterWaveFileItem {
public:
    static std::unique_ptr<CCdWriterWaveFileItem> waveItemWithParam(const std::string& fileName)
    {
        return std::make_unique<CCdWriterWaveFileItem>(fileName);
    }

    explicit CCdWriterWaveFileItem(const std::string& fileName)
        : m_strFileName(fileName)
    { }

    const std::string& getFileName() const { return m_strFileName; }
    void setFileName(const std::string& fileName) { m_strFileName = fileName; }

private:
    std::string m_strFileName;
};

}  // namespace sonnelo
