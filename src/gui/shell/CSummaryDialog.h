#pragma once

#include "transfer/TransferSummary.h"

#include <QMessageBox>

#include <functional>
#include <string>

class QPushButton;

namespace sonnelo {

// Opens a folder in the desktop's file manager; tests put a recorder in its place.
using FolderOpener = std::function<void(const std::string& folder)>;
FolderOpener desktopFolderOpener();

// The box an import or export ends with: the summary's headline, its lines, and
// "Open Folder" for the folder the files went to. Shown without blocking: the run is
// over, nothing waits for the answer.
class CSummaryDialog : public QMessageBox {
    Q_OBJECT
public:
    CSummaryDialog(const TransferSummary& summary, FolderOpener opener, QWidget* parent = nullptr);

    // Shows the summary over parent, or nothing (nullptr) when the run did nothing.
    static CSummaryDialog* present(const TransferSummary& summary, const FolderOpener& opener,
                                   QWidget* parent);

    QPushButton* openFolderButton() const { return m_buttonOpenFolder; }

private:
    QPushButton* m_buttonOpenFolder = nullptr;
};

}  // namespace sonnelo
