#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

class QHBoxLayout;

namespace sonnelo {

// "Choose Folder…": asks for a computer folder with the system's folder chooser and
// reports the one picked. The main window routes it like a pick in the folder tree.
class CChooseFolderButton : public QPushButton {
    Q_OBJECT

public:
    // Shows a folder chooser starting at a folder; the folder picked, or empty when
    // the user cancelled.
    using FolderDialog = std::function<QString(QWidget* parent, const QString& startFolder)>;

    explicit CChooseFolderButton(QWidget* parent = nullptr);

    // The chooser to show; tests put one in that answers without a window.
    void setFolderDialog(FolderDialog dialog) { m_folderDialog = std::move(dialog); }
    // Where the chooser starts: asked at each click (the main window answers with the
    // folder chosen last).
    void setStartFolderSource(std::function<QString()> source) { m_startFolderSource = std::move(source); }

    // A panel's folder row: the folder label, and this button beside it.
    static QHBoxLayout* rowWith(QWidget* folderLabel);

    // The chooser of the desktop: folders only.
    static QString systemFolderDialog(QWidget* parent, const QString& startFolder);

signals:
    void folderChosen(const QString& path);

private:
    void OnButtonChooseFolder();

    FolderDialog m_folderDialog;
    std::function<QString()> m_startFolderSource;
};

}  // namespace sonnelo
