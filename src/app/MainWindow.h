#pragma once

#include <QMainWindow>

class QTabWidget;

namespace sonnelo {

// The main window: the three panels behind tabs.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabPanel; }

    // Identifier of the tab at index i ("VEKtoPC", "PCtoVEK", "CDWriter").
    QString tabIdentifier(int index) const;

private:
    QTabWidget* m_tabPanel = nullptr;
};

}  // namespace sonnelo
