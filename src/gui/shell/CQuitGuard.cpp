/*
 * Handles requests to quit while a job runs. Key presses arrive through an application-wide event
 * filter, window closes through confirmQuit or an X11 native filter, and signals through a pipe
 * read by the event loop. The two filters only queue askAndQuit, which asks through confirmQuit,
 * while a signal goes straight to quitNow. Two flags tie these paths together: one keeps a second
 * question from opening over the first, the other marks a quit under way so that later requests do
 * not start another.
 */
#include "gui/shell/CQuitGuard.h"

#include "gui/shell/CWorkRunner.h"
#include "gui/shell/QtAlerts.h"
#include "platform/Alerts.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#ifdef SONNELO_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace sonnelo {

namespace {

// The self-pipe: the handler's only work is one write to its end.
int g_signalPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int sig)
{
    // A signal can land between a failed call and the code that reads errno, so errno is put back.
    // write is async-signal-safe, and the pipe is non-blocking, so a full pipe drops the byte
    // instead of hanging the interrupted thread.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = saved;
}

bool isQuitKey(const QKeyEvent* key)
{
    const QKeyCombination pressed = key->keyCombination();
    if (pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Q))
        return true;
    // One key press can match only a one-chord binding, so longer sequences are passed over.
    for (const QKeySequence& sequence : QKeySequence::keyBindings(QKeySequence::Quit)) {
        if (sequence.count() == 1 && sequence[0] == pressed)
            return true;
    }
    return false;
}

#ifdef SONNELO_HAVE_XCB
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // This waits for the server's reply, which the caller has to free; a failed request gives no
    // reply and ends as XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// WM_DELETE_WINDOW for one window, heard before Qt drops it for a window behind a modal one.
class WindowCloseFilter final : public QAbstractNativeEventFilter {
public:
    WindowCloseFilter(xcb_connection_t* connection, QWidget* window, std::function<bool()> handle)
        : m_protocols(internAtom(connection, "WM_PROTOCOLS"))
        , m_deleteWindow(internAtom(connection, "WM_DELETE_WINDOW"))
        , m_window(window)
        , m_handle(std::move(handle))
    { }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as a window manager's close is;
        // masking it turns 161 back into 33, the client message type.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_deleteWindow ||
            client->window != static_cast<xcb_window_t>(m_window->winId()))
            return false;
        return m_handle();
    }

private:
    xcb_atom_t m_protocols;
    xcb_atom_t m_deleteWindow;
    QWidget* m_window;
    std::function<bool()> m_handle;
};
#endif

}  // namespace

CQuitGuard::CQuitGuard(QObject* parent)
    : QObject(parent)
    , m_exit([](int status) { QCoreApplication::exit(status); })
{
    // Ctrl+Q in the progress window or in a job's question reaches no menu: a modal
    // window blocks the main window's shortcuts.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CQuitGuard::~CQuitGuard()
{
    if (m_windowCloseFilter)
        QCoreApplication::instance()->removeNativeEventFilter(m_windowCloseFilter.get());
    if (m_notifierSignal) {
        // The handlers stay, writing to a pipe nobody reads: restore the defaults.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        // The ends are closed only after both handlers are gone, so a new signal does not write to
        // a closed or reused descriptor.
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

void CQuitGuard::addRunner(CWorkRunner* runner)
{
    if (runner)
        m_runners.push_back(runner);
}

void CQuitGuard::setAlerts(Alerts* alerts, QtAlerts* qtAlerts)
{
    m_pAlerts = alerts;
    m_pQtAlerts = qtAlerts;
}

bool CQuitGuard::jobRunning() const
{
    for (const CWorkRunner* runner : m_runners) {
        if (runner->isRunning())
            return true;
    }
    return false;
}

bool CQuitGuard::confirmQuit()
{
    if (m_quittingFlg || !jobRunning())
        return true;
    // The open question decides; a second request is refused meanwhile.
    if (m_askingFlg)
        return false;
    // With no alerts set there is nowhere to ask, and the job is stopped without a question.
    if (m_pAlerts) {
        m_askingFlg = true;
        const int answer = m_pAlerts->show(AlertSpec{kQuestion,
                                                     "The job stops and cleans up before Sonnelo quits.",
                                                     {"Cancel", kStopAndQuit},
                                                     0,
                                                     AlertKind::Question});
        m_askingFlg = false;
        // 1 is the index of "Stop and Quit" in the button list; any other answer keeps the job.
        if (answer != 1)
            return false;
        // The job may have ended while the question was open; nothing to stop then.
        if (!jobRunning())
            return true;
    }
    quitNow(0);
    return true;
}

void CQuitGuard::quitNow(int status)
{
    // Set before the runners are stopped, so a request arriving meanwhile neither asks nor starts
    // a second quit.
    m_quittingFlg = true;
    for (CWorkRunner* runner : m_runners) {
        if (runner->isRunning())
            runner->stopForQuit(status);
    }
    // The runners are stopped first, so a job released from its question finds its cancel already
    // raised.
    if (m_pQtAlerts)
        m_pQtAlerts->dismissPending();
    m_exit(status);
}

void CQuitGuard::askAndQuit()
{
    // This runs later from the event loop: the job may have ended since the key or the close was
    // seen, and the request is then dropped.
    if (!jobRunning() || m_quittingFlg)
        return;
    // confirmQuit is also true when the job ended while the question was open. It has not called
    // quitNow in that case, so the flag is still false and the quit is made here.
    if (confirmQuit() && !m_quittingFlg)
        quitNow(0);
    if (m_quittingFlg)
        emit quitting();
}

bool CQuitGuard::eventFilter(QObject* watched, QEvent* event)
{
    // With no job running the key is passed on, so the menu's own shortcut can work. The type is
    // tested first because the cast is valid only for key events.
    if (event->type() == QEvent::KeyPress && !m_askingFlg && jobRunning() &&
        isQuitKey(static_cast<QKeyEvent*>(event))) {
        // Asked from the event loop, not from inside this filter.
        QMetaObject::invokeMethod(this, &CQuitGuard::askAndQuit, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CQuitGuard::watchWindowClose(QWidget* window)
{
#ifdef SONNELO_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // On a platform other than X11 the interface is null and no filter is installed.
    if (m_windowCloseFilter || !window || !x11 || !x11->connection())
        return;
    // Only while a job runs behind its modal window; any other close Qt delivers itself.
    m_windowCloseFilter = std::make_unique<WindowCloseFilter>(x11->connection(), window, [this] {
        if (!jobRunning() || m_askingFlg || m_quittingFlg)
            return false;
        QMetaObject::invokeMethod(this, &CQuitGuard::askAndQuit, Qt::QueuedConnection);
        return true;
    });
    QCoreApplication::instance()->installNativeEventFilter(m_windowCloseFilter.get());
#else
    (void)window;
#endif
}

void CQuitGuard::installSignalHandlers()
{
    if (m_notifierSignal || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The reader is in place before the handlers are, so the first signal already has someone to
    // wake.
    m_notifierSignal = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifierSignal, &QSocketNotifier::activated, this, &CQuitGuard::signalArrived);
    struct sigaction action { };
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the signal instead of failing with EINTR in
    // code that knows nothing of it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void CQuitGuard::signalArrived()
{
    unsigned char number = 0;
    if (::read(g_signalPipe[0], &number, 1) != 1 || m_quittingFlg)
        return;
    emit quitting();
    // SIGTERM, 15, ends with status 143 and SIGHUP, 1, with 129, as shells report a death by
    // signal.
    quitNow(128 + number);
}

}  // namespace sonnelo
