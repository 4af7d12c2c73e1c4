/*
 * Turns a click into a folderChosen signal: the start folder is asked for, the chooser runs, and
 * the picked path is cleaned and emitted. A cancelled chooser emits nothing.
 */
#include "gui/widgets/CChooseFolderButton.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>

namespace sonnelo {

CChooseFolderButton::CChooseFolderButton(QWidget* parent)
    : QPushButton(tr("Choose Folder…"), parent)
    , m_folderDialog(&CChooseFolderButton::systemFolderDialog)
{
    setObjectName(QStringLiteral("chooseFolder"));
    connect(this, &QPushButton::clicked, this, &CChooseFolderButton::OnButtonChooseFolder);
}

QHBoxLayout* CChooseFolderButton::rowWith(QWidget* folderLabel)
{
    auto* row = new QHBoxLayout;
    // The stretch of 1 gives spare width to the label, while the button stays at the top beside a
    // label of several lines.
    row->addWidget(folderLabel, 1);
    row->addWidget(new CChooseFolderButton, 0, Qt::AlignTop);
    return row;
}

QString CChooseFolderButton::systemFolderDialog(QWidget* parent, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, tr("Choose Folder"), startFolder,
                                             QFileDialog::ShowDirsOnly);
}

void CChooseFolderButton::OnButtonChooseFolder()
{
    QString start = m_startFolderSource ? m_startFolderSource() : QString();
    // Covers both a missing source and one with no folder to offer.
    if (start.isEmpty())
        start = QDir::homePath();
    const QString picked = m_folderDialog ? m_folderDialog(window(), start) : QString();
    // Tested before cleaning; a pick of "/music/" goes out as "/music".
    if (picked.isEmpty())
        return;
    // The panels compare and show paths as the tree gives them: no trailing slash.
    emit folderChosen(QDir::cleanPath(picked));
}

}  // namespace sonnelo
