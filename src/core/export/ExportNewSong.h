#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sonnelo {

class FileLock;
struct ExportContext;
struct ExportReport;
class RecorderSong;

// The new song an export makes: built aside with its "2mix" folder and an ADL file of
// no events, and renamed into place whole; and, when it did not get every track,
// removed whole again.
class ExportNewSong {
public:
    explicit ExportNewSong(ExportContext& context);

    // False (an alert said why) when it could not be made whole, and then nothing of
    // it is left.
    // lock receives the new song's exclusive lock, held from before its rename into place.
    bool create(const RecorderSong& song, std::uint32_t rate, std::unique_ptr<FileLock>& lock);
    // A song this run made that did not get every track goes whole: its recorder files,
    // its ADL file, its "2mix" folder and its folder.
    void remove(const RecorderSong& song, ExportReport& report);

private:
    bool writeAdl(const std::string& adlPath, const std::string& songName, std::uint16_t rateCode,
                  std::uint8_t rateIndex, std::string& reason);

    ExportContext& m_ctx;
};

}  // namespace sonnelo
