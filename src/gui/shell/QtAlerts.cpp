/*
 * Turns alerts into message boxes and the button pressed into its index in the alert. A call to
 * show from a worker thread is carried to the UI thread and waits there for present; a call on the
 * UI thread goes to present directly. With the default presenter, present runs the box itself and
 * notes it in m_pBoxOpen, which lets dismissPending close it. The dismissed flag is atomic because
 * workers read it too, and once set it stays set.
 */
#include "gui/shell/QtAlerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <vector>

namespace sonnelo {

namespace {

// Compared with the button's text exactly as written, so a translated "Cancel" would be neither
// the default nor the Esc button.
const char* const kCancel = "Cancel";
const char* const kIndexProperty = "alertButtonIndex";

// Which button is the default: "Cancel" where present, else the alert's own choice.
int defaultIndex(const AlertSpec& alert, const std::vector<std::string>& buttons)
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == kCancel)
            return static_cast<int>(i);
    }
    // An index outside the list falls back to the first button: with "Yes" and "No", a default of
    // 1 gives "No" and a default of 5 gives "Yes".
    if (alert.defaultButton >= 0 && static_cast<std::size_t>(alert.defaultButton) < buttons.size())
        return alert.defaultButton;
    return 0;
}

QMessageBox::Icon iconOf(AlertKind kind)
{
    switch (kind) {
    case AlertKind::Question:
        return QMessageBox::Question;
    case AlertKind::Information:
        return QMessageBox::Information;
    case AlertKind::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// An alert without buttons still needs one to close it. Both the box and the default answer take
// their names from here, so their indexes agree.
std::vector<std::string> buttonsOf(const AlertSpec& alert)
{
    if (alert.buttons.empty())
        return {"OK"};
    return alert.buttons;
}

}  // namespace

void keepInformativeLinesWhole(QMessageBox& box)
{
    // Qt creates this label only once there is an informative text, so the text must be set before
    // this function is called; without the label nothing is changed.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    const QStringList lines = box.informativeText().split(QLatin1Char('\n'));
    // One long line decides for the whole label: lines of 40 and 100 characters stay unbroken,
    // lines of 40 and 101 both get word wrap.
    const bool allShort = std::all_of(lines.begin(), lines.end(),
                                      [](const QString& line) { return line.size() <= kWholeLineChars; });
    label->setWordWrap(!allShort);
}

QtAlerts::QtAlerts(QObject* parent)
    : QObject(parent)
    , m_presenter(&QtAlerts::runMessageBox)
{
    // The boxes must run on the UI thread whichever thread made this object.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !parent && thread() != app->thread())
        moveToThread(app->thread());
}

void QtAlerts::setPresenter(Presenter presenter)
{
    // The flag has to be worked out before the presenter is moved from. An empty presenter brings
    // back the message box.
    m_defaultPresenterFlg = !presenter;
    m_presenter = presenter ? std::move(presenter) : Presenter(&QtAlerts::runMessageBox);
}

int QtAlerts::defaultAnswer(const AlertSpec& alert)
{
    return defaultIndex(alert, buttonsOf(alert));
}

void QtAlerts::dismissPending()
{
    // Set before the box is rejected, so that present already sees it when the box's loop returns.
    m_dismissedFlg.store(true);
    // No button clicked: the box's own loop returns the default answer.
    if (m_pBoxOpen)
        m_pBoxOpen->reject();
}

int QtAlerts::present(const AlertSpec& alert)
{
    // Checked again because the application may have begun to quit while a worker's call was still
    // waiting in the event queue.
    if (m_dismissedFlg.load())
        return defaultAnswer(alert);
    if (!m_defaultPresenterFlg)
        return m_presenter(alert);
    // A dialog already open comes first as the parent, so that the box appears over it rather than
    // behind.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> box = makeMessageBox(alert, parent);
    // The box's event loop can deliver another alert, so boxes may nest; the outer one is put back
    // when the inner one is done.
    QMessageBox* const outer = m_pBoxOpen;
    m_pBoxOpen = box.get();
    box->exec();
    m_pBoxOpen = outer;
    QAbstractButton* pressed = box->clickedButton();
    if (!pressed || m_dismissedFlg.load())
        return defaultAnswer(alert);
    return pressed->property(kIndexProperty).toInt();
}

int QtAlerts::show(const AlertSpec& alert)
{
    // A quitting application answers the worker here: the UI thread may be waiting for it.
    if (m_dismissedFlg.load())
        return defaultAnswer(alert);
    // Compared with this object's own thread, which is where a queued call would be run.
    if (QThread::currentThread() == thread())
        return present(alert);
    int answer = 0;
    // The worker waits inside Qt's own blocking call until the UI thread has run the box.
    QMetaObject::invokeMethod(
        this, [this, &alert, &answer] { answer = present(alert); }, Qt::BlockingQueuedConnection);
    return answer;
}

QString QtAlerts::titleText(const std::string& title)
{
    QString text = QString::fromStdString(title);
    // The pairs must go first: otherwise "a\r\nb" would turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::unique_ptr<QMessageBox> QtAlerts::makeMessageBox(const AlertSpec& alert, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QApplication::applicationName());
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconOf(alert.kind));
    box->setText(titleText(alert.title));
    if (!alert.message.empty()) {
        box->setInformativeText(QString::fromStdString(alert.message));
        // Names from the disk may look like markup; show them as they are.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        keepInformativeLinesWhole(*box);
    }
    // The button box groups buttons by role, so each button carries its own index.
    const std::vector<std::string> names = buttonsOf(alert);
    const int defaultButton = defaultIndex(alert, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool isCancel = names[i] == kCancel;
        QPushButton* button = box->addButton(QString::fromStdString(names[i]),
                                             isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        button->setProperty(kIndexProperty, static_cast<int>(i));
        if (isCancel)
            box->setEscapeButton(button);
        if (static_cast<int>(i) == defaultButton)
            box->setDefaultButton(button);
    }
    return box;
}

// Being static, this cannot note the open box in m_pBoxOpen as present does.
int QtAlerts::runMessageBox(const AlertSpec& alert)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> box = makeMessageBox(alert, parent);
    box->exec();
    QAbstractButton* pressed = box->clickedButton();
    if (!pressed)
        return defaultIndex(alert, buttonsOf(alert));
    return pressed->property(kIndexProperty).toInt();
}

}  // namespace sonnelo
