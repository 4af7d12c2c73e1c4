/*
 * Turns the summary of a finished transfer into a message box that does not block its caller.
 * present decides whether there is anything to show, and the constructor fills the box. A click on
 * the folder button goes to the opener passed in, and a failure it returns goes to the alerts.
 */
#include "gui/shell/CSummaryDialog.h"

#include "gui/shell/QtAlerts.h"
#include "platform/Alerts.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace sonnelo {

const char* const kFolderNotOpenedText =
    "No file manager answered. The files are there: open the folder in a file manager or a terminal.";

FolderOpener desktopFolderOpener()
{
    return [](const std::string& folder) {
        // fromLocalFile takes the name literally, so a "#" or "%" in a folder name stays part of
        // the path.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    };
}

std::string folderNotOpenedTitle(const std::string& folder)
{
    return "The folder " + folder + " could not be opened.";
}

CSummaryDialog::CSummaryDialog(const TransferSummary& summary, FolderOpener opener, Alerts& alerts,
                               QWidget* parent)
    : QMessageBox(parent)
{
    setWindowTitle(tr("Sonnelo"));
    setIcon(summary.problem ? QMessageBox::Warning : QMessageBox::Information);
    setText(QString::fromStdString(summary.headline));
    QStringList lines;
    for (const std::string& line : summary.lines)
        lines << QString::fromStdString(line);
    setInformativeText(lines.join('\n'));
    keepInformativeLinesWhole(*this);
    setDefaultButton(addButton(QMessageBox::Ok));
    // Without a folder or an opener there is no button, and openFolderButton returns null.
    if (!summary.folder.empty() && opener) {
        m_buttonOpenFolder = addButton(tr("Open Folder"), QMessageBox::ActionRole);
        // The click comes after the constructor has returned, so the lambda holds its own copies
        // of folder and opener. alerts is held by reference and must outlive the box.
        const std::string folder = summary.folder;
        connect(m_buttonOpenFolder, &QPushButton::clicked, this, [opener, folder, &alerts] {
            if (!opener(folder))
                alerts.warn(folderNotOpenedTitle(folder), kFolderNotOpenedText);
        });
    }
}

CSummaryDialog* CSummaryDialog::present(const TransferSummary& summary, const FolderOpener& opener,
                                        Alerts& alerts, QWidget* parent)
{
    if (!summary.show)
        return nullptr;
    auto* box = new CSummaryDialog(summary, opener, alerts, parent);
    // The box deletes itself once closed: the pointer returned is good only until then, and the
    // caller must not delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

}  // namespace sonnelo
