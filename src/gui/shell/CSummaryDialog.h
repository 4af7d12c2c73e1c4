#pragma once

#include "transfer/TransferSummary.h"

#include <QMessageBox>

#include <functional>
#include <string>

class QPushButton;

namespace sonnelo {

class Alerts;

// Opens a folder in the desktop's file manager; false when nothing could (no file
// manager, no desktop). Tests put a recorder in its place.
using FolderOpener = std::function<bool(const std::string& folder)>;
FolderOpener desktopFolderOpener();

// What "Open Folder" says when the folder could not be opened.
std::string folderNotOpenedTitle(const std::string& folder);
extern const char* const kFolderNotOpenedText;

// The box an import or export ends with: the summary's headline, its lines, and
// "Open Folder" for the folder the files went to (an alert naming the folder when no
// file manager opens it). Shown without blocking: the run is over, nothing waits for
// the answer.
class CSummaryDialog : public QMessageBox {
    Q_OBJECT
public:
    // alerts: where a folder that could not be opened is said (not owned).
    CSummaryDialog(const TransferSummary& summary, FolderOpener opener, Alerts& alerts,
                   QWidget* parent = nullptr);

    // Shows the summary over parent, or nothing (nullptr) when the run did nothing.
    static CSummaryDialog* present(const TransferSummary& summary, const FolderOpener& opener, Alerts& alerts,
                                   QWidget* parent);

    QPushButton* openFolderButton() const { return m_buttonOpenFolder; }

private:
    QPushButton* m_buttonOpenFolder = nullptr;
};

}  // namespace sonnelo
