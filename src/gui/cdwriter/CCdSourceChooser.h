#pragma once

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QRadioButton;
class QTableView;

namespace sonnelo {

class CChooseFolderButton;
class CCdWriterWaveFileList;
class FileSystem;

// A file to become a track: its name as listed, and its path.
struct CdTrackFile {
    std::string name;
    std::string path;
};

// Where the CD writer panel's audio files come from, and the usable files there: a
// computer folder, or the "2mix" folder of the recorder song chosen in the panel's
// boxes. The recorder's widgets are enabled only while it is the source.
class CCdSourceChooser : public QObject {
    Q_OBJECT
public:
    static constexpr int kLocateComputer = 0;
    static constexpr int kLocateRecorder = 1;

    CCdSourceChooser(FileSystem& fs, QObject* parent = nullptr);

    // The recorder's boxes, which the panel owns.
    void setRecorderWidgets(std::vector<QWidget*> widgets);
    // The source folder's caption beside its chooser, once for the page.
    QHBoxLayout* makeFolderRow();

    // Shows the source (kLocateComputer or kLocateRecorder) and lists its files.
    void locate(int which);
    // Both folders at once (the recorder's is its song folder), listed again.
    void showFolders(const std::string& pcFolder, const std::string& songFolder);
    // The recorder song's folder; with always, listed again even when it is the same.
    void setSongFolder(const std::string& songFolder, bool always);
    // Lists the usable files of the source folder.
    void list();
    // Enables the widgets of the source shown.
    void setControls();

    int driveLocate() const { return m_driveLocate; }
    const std::string& pcDirectoryPath() const { return m_strPcDirectoryPath; }
    const std::string& vekDirectoryPath() const { return m_strVekDirectoryPath; }
    // The folder listed: the song's "2mix" folder or the computer folder; empty for none.
    std::string sourceFolder() const;

    // The selected files of the table, in row order; none without a source folder.
    std::vector<CdTrackFile> selectedFiles() const;
    std::optional<CdTrackFile> fileAt(int row) const;
    // Names dragged from the table, as files of the source folder.
    std::vector<CdTrackFile> filesNamed(const std::vector<std::string>& names) const;

    QRadioButton* locatePcButton() const { return m_buttonLocatePC; }
    QRadioButton* locateVekButton() const { return m_buttonLocateVEK; }
    QLabel* vekDriveCaption() const { return m_textVekDrive; }
    QLabel* songNameCaption() const { return m_textSongName; }
    CCdWriterWaveFileList* waveFileList() const { return m_listWaveFile; }
    QTableView* waveFileTable() const { return m_tableWaveFile; }

signals:
    // The source folder was listed; count usable files.
    void listed(int count);

private:
    CdTrackFile fileNamed(const std::string& folder, const std::string& name) const;

    FileSystem& m_fs;
    int m_driveLocate = kLocateComputer;
    std::string m_strPcDirectoryPath;
    std::string m_strVekDirectoryPath;
    std::vector<QWidget*> m_recorderWidgets;

    QRadioButton* m_buttonLocatePC = nullptr;
    QRadioButton* m_buttonLocateVEK = nullptr;
    QLabel* m_textVekDrive = nullptr;
    QLabel* m_textSongName = nullptr;
    QLabel* m_textSourceFolder = nullptr;
    CChooseFolderButton* m_buttonChooseFolder = nullptr;
    CCdWriterWaveFileList* m_listWaveFile = nullptr;
    QTableView* m_tableWaveFile = nullptr;
};

}  // namespace sonnelo
