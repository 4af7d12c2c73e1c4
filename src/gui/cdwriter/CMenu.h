#pragma once

#include <QDialog>

class QAction;
class QCloseEvent;
class QLabel;
class QMenuBar;
class QPushButton;
class QShowEvent;

namespace sonnelo {

class Alerts;
class CDiscProgressDialog;
class CdCurrentDrive;
class DiscRecording;

// The drive and medium panel: a modal dialog opened by the menu command "Drive and
// Medium…" that shows the current CD drive, the type and state of its medium, and
// erases and ejects. Each opening refreshes it once it is shown. Every drive call runs
// off the UI thread under a CDiscProgressDialog; with no current drive nothing is
// asked of the service.
class CMenu : public QDialog {
    Q_OBJECT
public:
    CMenu(DiscRecording& disc, Alerts& alerts, const CdCurrentDrive& drive, QWidget* parent = nullptr);

    // Adds the menu "Disc" with the command to the menu bar, before the given menu entry
    // (at the end without one); returns the command.
    QAction* addMenuCommand(QMenuBar* menuBar, QAction* before = nullptr);
    QAction* menuCommand() const { return m_actionDriveMedium; }

    QLabel* currentDriveText() const { return m_textCurrentDrive; }
    QLabel* mediumTypeText() const { return m_textMediumType; }
    QLabel* mediumStateText() const { return m_textMediumState; }
    QLabel* problemText() const { return m_textProblem; }
    QPushButton* eraseButton() const { return m_buttonErase; }
    QPushButton* ejectButton() const { return m_buttonEject; }
    QPushButton* refreshButton() const { return m_buttonRefresh; }
    CDiscProgressDialog* progressDialog() const { return m_dlgDiscProgress; }

public slots:
    // The menu command: runs the panel modally; returns when it is closed.
    void OnMenuToolDriveMedium();
    void OnToolButtonRefresh();
    void OnToolButtonErase();
    void OnToolButtonEject();

public:
    void getDriveInfo();
    void getMediumInfo();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    DiscRecording& m_disc;
    Alerts& m_alerts;
    const CdCurrentDrive& m_devDrive;
    bool m_isFirst = true;

    QAction* m_actionDriveMedium = nullptr;
    QLabel* m_textCurrentDrive = nullptr;
    QLabel* m_textMediumType = nullptr;
    QLabel* m_textMediumState = nullptr;
    QLabel* m_textProblem = nullptr;
    QPushButton* m_buttonErase = nullptr;
    QPushButton* m_buttonEject = nullptr;
    QPushButton* m_buttonRefresh = nullptr;
    QPushButton* m_buttonClose = nullptr;
    CDiscProgressDialog* m_dlgDiscProgress = nullptr;
};

}  // namespace sonnelo
