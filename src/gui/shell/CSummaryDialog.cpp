/*
 * Builds the message box for a finished transfer from its summary and can offer to open the
 * destination folder. Callers go through present, which skips summaries not marked for showing and
 * otherwise opens the box without waiting for it.
 */
#include "gui/shell/CSummaryDialog.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace sonnelo {

FolderOpener desktopFolderOpener()
{
    return [](const std::string& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
    };
}

CSummaryDialog::CSummaryDialog(const TransferSummary& summary, FolderOpener opener, QWidget* parent)
    : QMessageBox(parent)
{
    setWindowTitle(tr("Sonnelo"));
    setIcon(summary.problem ? QMessageBox::Warning : QMessageBox::Information);
    setText(QString::fromStdString(summary.headline));
    QStringList lines;
    for (const std::string& line : summary.lines)
        lines << QString::fromStdString(line);
    setInformativeText(lines.join('\n'));
    setDefaultButton(addButton(QMessageBox::Ok));
    if (!summary.folder.empty() && opener) {
        m_buttonOpenFolder = addButton(tr("Open Folder"), QMessageBox::ActionRole);
        // The box outlives the call that made it, so the click handler holds its own copy of the
        // folder and the opener.
        const std::string folder = summary.folder;
        connect(m_buttonOpenFolder, &QPushButton::clicked, this, [opener, folder] { opener(folder); });
    }
}

CSummaryDialog* CSummaryDialog::present(const TransferSummary& summary, const FolderOpener& opener,
                                        QWidget* parent)
{
    if (!summary.show)
        return nullptr;
    auto* box = new CSummaryDialog(summary, opener, parent);
    // The box deletes itself on closing, so the returned pointer is valid only until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

}  // namespace sonnelo
