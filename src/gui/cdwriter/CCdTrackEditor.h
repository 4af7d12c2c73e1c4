#pragma once

#include "gui/cdwriter/CCdSourceChooser.h"
#include "platform/DiscRecording.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QEvent;
class QItemSelectionModel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QString;
class QTableView;

namespace sonnelo {

class Alerts;
class CCdWriterTrackList;

// The disc's track list as the CD writer panel edits it: adding files under the
// capacity and track-count rules, removing (the Delete key too), moving the selected
// tracks, the pre-gap field of the selection, and the capacity bar under the list.
class CCdTrackEditor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSelectFilesText = "Please select wave files first.";

    CCdTrackEditor(Alerts& alerts, DiscRecording& disc, QObject* parent = nullptr);

    // Adds the files in order before the track row `at` (the count: at the end), under
    // the capacity and track-count rules for a medium of freeBlocks, measuring the list
    // as it stands; a file the service cannot use is reported with the number it would
    // have had and skipped.
    void addFiles(const std::vector<CdTrackFile>& files, int at, std::uint32_t freeBlocks);
    void removeSelected();
    void moveUp();
    void moveDown();

    // The medium the capacity bar measures against; none: not known.
    void setMedium(const std::optional<MediaInfo>& medium);
    // The field shows the pre-gap of the first selected track.
    void showSelectedPreGap();

    int count() const;

    CCdWriterTrackList* trackList() const { return m_listAudioTrack; }
    QTableView* trackTable() const { return m_tableAudioTrack; }
    QPushButton* addButton() const { return m_buttonTrackAdd; }
    QPushButton* removeButton() const { return m_buttonTrackRemove; }
    QPushButton* upButton() const { return m_buttonTrackUp; }
    QPushButton* downButton() const { return m_buttonTrackDown; }
    QLineEdit* preGapField() const { return m_textPreGap; }
    QProgressBar* capacityBar() const { return m_barCapacity; }

signals:
    // Tracks were added or removed; count tracks now.
    void countChanged(int count);

protected:
    // The Delete key in the track table removes the selected tracks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTable();
    void wireSignals();
    void updateButtons();
    void updateCapacity();
    void preGapEdited(const QString& text);
    QItemSelectionModel& selection() const;

    Alerts& m_alerts;
    DiscRecording& m_disc;
    bool m_preGapFieldTypingFlg = false;  // the field's text is spreading to the tracks
    std::optional<MediaInfo> m_mediaInfo;
    // Each added file's length in blocks, as the service measured it when it was added.
    std::map<std::string, std::uint64_t> m_mapLengthBlocks;

    CCdWriterTrackList* m_listAudioTrack = nullptr;
    QTableView* m_tableAudioTrack = nullptr;
    QPushButton* m_buttonTrackAdd = nullptr;
    QPushButton* m_buttonTrackRemove = nullptr;
    QPushButton* m_buttonTrackUp = nullptr;
    QPushButton* m_buttonTrackDown = nullptr;
    QLineEdit* m_textPreGap = nullptr;
    QProgressBar* m_barCapacity = nullptr;
};

}  // namespace sonnelo
