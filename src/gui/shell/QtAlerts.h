#pragma once

#include "platform/Alerts.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace sonnelo {

// Each line of a box's informative text is one item (a file and its formats, a command
// to type, a path): when every line is at most kWholeLineChars long, the box widens
// rather than break one. Longer lines are prose and wrap as usual.
inline constexpr int kWholeLineChars = 100;
void keepInformativeLinesWhole(QMessageBox& box);

// Alerts shown as QMessageBox on the UI thread. A call from a worker thread is carried
// to the UI thread with a blocking queued call and returns the user's answer; a call
// on the UI thread runs the box directly (a blocking queued call to one's own thread
// would deadlock). Create the object on the UI thread.
class QtAlerts : public QObject, public Alerts {
    Q_OBJECT
public:
    // Runs one alert on the UI thread and returns the index of the button pressed.
    using Presenter = std::function<int(const AlertSpec&)>;

    explicit QtAlerts(QObject* parent = nullptr);

    int show(const AlertSpec& alert) override;

    // Replaces the message box, for tests that answer without a user.
    void setPresenter(Presenter presenter);

    // The application is quitting: the box open now closes with its default answer
    // ("Cancel" where present), and every later alert, from any thread, gets that
    // answer at once without showing anything. UI thread.
    void dismissPending();
    bool dismissed() const { return m_dismissedFlg.load(); }

    // Which answer a dismissed alert gets: "Cancel" where present, else its default.
    static int defaultAnswer(const AlertSpec& alert);

    // The box for an alert: text = title (CR LF as a line break), informative text =
    // message, the buttons as named in order, "Cancel" the default and Esc button
    // when present, the standard icon of the alert's kind. Both texts are plain text,
    // never markup.
    static std::unique_ptr<QMessageBox> makeMessageBox(const AlertSpec& alert, QWidget* parent);

    // Runs the box modally over the active window; the default presenter.
    static int runMessageBox(const AlertSpec& alert);

    // A title with its CR LF (or lone CR) line ends as line breaks.
    static QString titleText(const std::string& title);

private:
    int present(const AlertSpec& alert);

    Presenter m_presenter;
    bool m_defaultPresenterFlg = true;
    QMessageBox* m_pBoxOpen = nullptr;  // the default presenter's box while it runs
    std::atomic<bool> m_dismissedFlg{false};
};

}  // namespace sonnelo
