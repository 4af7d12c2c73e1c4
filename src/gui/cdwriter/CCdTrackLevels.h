#pragma once

#include <QObject>

#include <string>

class QLabel;

namespace sonnelo {

class CCdWriterTrackList;
class CLevelAnalyzer;
class FileSystem;

// The levels of the disc being assembled: each track's file is measured behind the
// window as the CD will hold it (the converted 16-bit 44.1 kHz stereo stream), its
// peak and loudness shown in the track list, a track that will clip flagged there; the
// label under the list gives the loudness across the tracks ("Loudness range across
// tracks: -14.2 to -9.8 LUFS") and how many clip. Adding or removing tracks measures
// what is new and drops what left the list; the window never waits.
class CCdTrackLevels : public QObject {
    Q_OBJECT
public:
    CCdTrackLevels(FileSystem& fs, CCdWriterTrackList& list, QObject* parent = nullptr);

    QLabel* summaryLabel() const { return m_labelSummary; }
    CLevelAnalyzer* analyzer() const { return m_analyzer; }

    // "1 track clips on the CD", "3 tracks clip on the CD".
    static std::string clippingNote(int tracks);

private:
    void listChanged();
    void updateSummary();

    CCdWriterTrackList& m_list;
    CLevelAnalyzer* m_analyzer = nullptr;
    QLabel* m_labelSummary = nullptr;
};

}  // namespace sonnelo
