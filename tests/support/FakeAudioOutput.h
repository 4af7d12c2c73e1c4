#pragma once

#include "gui/audition/AudioOutput.h"
#include "support/QtTestWait.h"

#include <QApplication>
#include <QByteArray>
#include <QIODevice>

#include <chrono>

namespace sonnelo::test {

// An audio output that plays nothing: it remembers how it was started and pulls from
// its source only when a test tells it to, going idle at the source's end as a sink does.
class FakeAudioOutput : public AudioOutput {
public:
    QString reason;  // unavailableReason(): "" is an output that is there
    QAudioFormat format;
    int starts = 0;
    int stops = 0;

    QString unavailableReason() const override { return reason; }
    void start(const QAudioFormat& f, QIODevice* source) override
    {
        format = f;
        m_source = source;
        m_nBytes = 0;
        m_state = QAudio::ActiveState;
        ++starts;
        emit stateChanged(m_state);
    }
    void stop() override
    {
        if (!m_source)
            return;
        m_source = nullptr;
        m_state = QAudio::StoppedState;
        ++stops;
    }
    QAudio::State state() const override { return m_state; }
    qint64 processedUSecs() const override
    {
        const int frameBytes = format.bytesPerFrame();
        return frameBytes == 0 || format.sampleRate() == 0
                   ? 0
                   : m_nBytes / frameBytes * 1000000 / format.sampleRate();
    }
    bool pulling() const { return m_source != nullptr; }

    // Runs events until the output has been started; false when it never is.
    bool waitForStart()
    {
        return processUntil([this] { return m_source != nullptr; });
    }

    // Pulls up to n bytes, waiting for the feeder as the audio thread would (events run
    // meanwhile); at the source's end the output goes idle. Fewer bytes only at the end
    // or when stopped.
    QByteArray pull(qint64 n)
    {
        QByteArray got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_source && got.size() < n && std::chrono::steady_clock::now() < deadline) {
            const QByteArray more = m_source->read(std::min<qint64>(n - got.size(), 65536));
            got += more;
            m_nBytes += more.size();
            if (!more.isEmpty())
                continue;
            if (m_source->atEnd()) {
                m_state = QAudio::IdleState;
                emit stateChanged(m_state);
                break;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return got;
    }
    QByteArray pullToEnd() { return pull(qint64{1} << 40); }

private:
    QIODevice* m_source = nullptr;
    QAudio::State m_state = QAudio::StoppedState;
    qint64 m_nBytes = 0;
};

}  // namespace sonnelo::test
