#pragma once

#include "gui/shell/CProgressWindow.h"

#include <QMetaObject>
#include <QShowEvent>
#include <QThread>

#include <atomic>
#include <functional>
#include <utility>

namespace sonnelo::test {

// A progress window that does to the panel what a user could do once a run has begun:
// atShow runs as the window shows, before the worker starts; atFirstAmount on the UI
// thread at the first amount the job reports, while the job waits for it.
class MidRunWindow : public CProgressWindow {
public:
    MidRunWindow(std::function<void()> atShow, std::function<void()> atFirstAmount)
        : m_atShow(std::move(atShow))
        , m_atFirstAmount(std::move(atFirstAmount))
    { }

    void setProgressValue(double value) override
    {
        if (QThread::currentThread() != thread() && !m_midRunFlg.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { m_atFirstAmount(); }, Qt::BlockingQueuedConnection);
        CProgressWindow::setProgressValue(value);
    }

    // Both steps ran, the first before the worker started.
    bool stepsRan() const { return m_shownFlg && m_midRunFlg.load(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        if (!m_shownFlg && !isRunning()) {
            m_shownFlg = true;
            m_atShow();
        }
        CProgressWindow::showEvent(event);
    }

private:
    std::function<void()> m_atShow;
    std::function<void()> m_atFirstAmount;
    bool m_shownFlg = false;
    std::atomic<bool> m_midRunFlg{false};
};

}  // namespace sonnelo::test
