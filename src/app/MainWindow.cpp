/*
 * Builds a window of three tabs, each holding a centred, greyed-out notice in place of a working
 * panel. Each page carries an untranslated identifier beside its translated title, so code can
 * recognise a tab in any language.
 */
#include "app/MainWindow.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sonnelo {

namespace {

QWidget* makePlaceholder(const QString& text)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    return page;
}

void addTab(QTabWidget* tabs, QWidget* page, const QString& title, const QString& identifier)
{
    // The page has no parent until addTab below hands it to the tab widget, which then owns it.
    page->setObjectName(identifier);
    page->setProperty("tabIdentifier", identifier);
    tabs->addTab(page, title);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle("Sonnelo");
    m_tabPanel = new QTabWidget(this);
    addTab(m_tabPanel, makePlaceholder(tr("Import is not available yet.")), tr("Import"), "VEKtoPC");
    addTab(m_tabPanel, makePlaceholder(tr("Export is not available yet.")), tr("Export"), "PCtoVEK");
    addTab(m_tabPanel, makePlaceholder(tr("CD writing is not available yet.")), tr("CD Writer"), "CDWriter");
    setCentralWidget(m_tabPanel);
    resize(900, 600);
}

QString MainWindow::tabIdentifier(int index) const
{
    // widget() gives null for an index out of range, which yields an empty string.
    QWidget* page = m_tabPanel->widget(index);
    return page ? page->property("tabIdentifier").toString() : QString();
}

}  // namespace sonnelo
