#pragma once

#include "platform/DiscRecording.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sonnelo {

// One track of the disc being assembled: the number shown, the audio file, its length
// text, the pause written before it, its CD-TEXT title, and whether it is shorter than
// a CD track may be.
class CCdWriterTrackItem {
public:
    static std::unique_ptr<CCdWriterTrackItem> trackItemWithParam(const std::string& track,
                                                                  const std::string& fileName,
                                                                  const std::string& filePath,
                                                                  const std::string& time);

    // initWithParam: pre-gap 2, then the four texts; the title is the file name without
    // its extension.
    CCdWriterTrackItem(const std::string& track, const std::string& fileName, const std::string& filePath,
                       const std::string& time);

    const std::string& getTrack() const { return m_strTrack; }
    const std::string& getFileName() const { return m_strFileName; }
    const std::string& getFilePath() const { return m_strFilePath; }
    const std::string& getTime() const { return m_strTime; }
    const std::string& getTitle() const { return m_strTitle; }
    std::uint16_t getPreGapValue() const { return m_preGap; }
    // Shorter than the CD's 4-second minimum when it was last measured.
    bool isShort() const { return m_shortFlg; }
    void setShort(bool isShort) { m_shortFlg = isShort; }
    // The pre-gap as "%d".
    std::string getPreGap() const { return std::to_string(m_preGap); }

    void setTrack(const std::string& track) { m_strTrack = track; }
    void setFileName(const std::string& fileName) { m_strFileName = fileName; }
    void setFilePath(const std::string& filePath) { m_strFilePath = filePath; }
    void setTime(const std::string& time) { m_strTime = time; }
    void setTitle(const std::string& title) { m_strTitle = title; }
    void setPreGapValue(std::uint16_t seconds) { m_preGap = seconds; }
    // The decimal integer the text starts with (0 when none, held to 2147483647),
    // kept to its low 16 bits.
    void setPreGapString(const std::string& text);

private:
    std::string m_strTrack;
    std::string m_strFileName;
    std::string m_strFilePath;
    std::string m_strTime;
    std::uint16_t m_preGap = DiscRecording::kDefaultPreGapSeconds;  // seconds
    std::string m_strTitle;                                         // CD-TEXT, UTF-8
    bool m_shortFlg = false;
};

}  // namespace sonnelo
