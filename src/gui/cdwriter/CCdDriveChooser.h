#pragma once

#include "cd/CdCurrentDrive.h"
#include "gui/shell/CWorkerThread.h"
#include "platform/DiscRecording.h"

#include <QLabel>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace sonnelo {

class CPopupComboBox;

// The CD drive of the writer panel: the drive scan (off the UI thread, once at start),
// the drive list and the user's choice, remembered by name for the next run, and the
// medium last read in the current drive.
class CCdDriveChooser : public QObject {
    Q_OBJECT
public:
    CCdDriveChooser(DiscRecording& disc, QObject* parent = nullptr);
    ~CCdDriveChooser() override;

    // Asks the service for its drives on a worker thread; the list fills when it ends.
    void startScan();

    const CdCurrentDrive& currentDrive() const { return m_devDrive; }
    // The scan has ended and the drive list is filled.
    bool drivesListed() const { return m_drivesListedFlg; }
    int driveIdx() const { return m_driveIdx; }
    // The name of a listed drive; empty for any other index.
    std::string driveName(int drive) const;

    // The medium last read in the current drive; none before the first read.
    const std::optional<MediaInfo>& medium() const { return m_mediaInfo; }
    // A medium read in the drive: kept when it is the current one.
    void mediumRead(int drive, const MediaInfo& info);

    CPopupComboBox* driveCombo() const { return m_comboCdDrive; }
    QLabel* problemLabel() const { return m_textDriveProblem; }

signals:
    // The medium of the current drive changed: read anew, or unknown after a change of
    // drive.
    void mediumChanged();

private:
    void listDrives();
    void selectionChanged(int index);

    DiscRecording& m_disc;
    int m_driveIdx = -1;
    std::vector<DiscDrive> m_arrayDrive;
    CdCurrentDrive m_devDrive;
    bool m_drivesListedFlg = false;
    std::optional<MediaInfo> m_mediaInfo;
    // Written by the scan thread, read once it has been joined.
    std::vector<DiscDrive> m_arrayScannedDrive;
    std::string m_strScanProblem;
    CWorkerThread m_threadScan{this};

    // Made here, owned by the page that lays them out; a chooser that was never laid
    // out deletes them itself.
    QPointer<CPopupComboBox> m_comboCdDrive;
    QPointer<QLabel> m_textDriveProblem;
};

}  // namespace sonnelo
