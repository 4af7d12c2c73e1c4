/*
 * Plays a source through one QAudioSink at a time, made anew by each start and dropped by stop.
 * Without a sink the state reads as stopped and the time played as 0.
 */
#include "gui/audition/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioSink>

namespace sonnelo {

QtAudioOutput::QtAudioOutput(QObject* parent)
    : AudioOutput(parent)
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioOutput::availabilityChanged);
}

QtAudioOutput::~QtAudioOutput()
{
    stop();
}

QString QtAudioOutput::unavailableReason() const
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return tr("No audio output: the system offers no sound device.");
    return QString();
}

void QtAudioOutput::start(const QAudioFormat& format, QIODevice* source)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    m_sink = new QAudioSink(device, format, this);
    // Connected before start, so the first change of state is reported too.
    connect(m_sink, &QAudioSink::stateChanged, this, &AudioOutput::stateChanged);
    m_sink->start(source);
}

void QtAudioOutput::stop()
{
    if (!m_sink)
        return;
    QAudioSink* sink = m_sink;
    // Cleared and disconnected before the sink stops, so its last stateChanged is not passed on.
    m_sink = nullptr;
    sink->disconnect(this);
    sink->stop();
    // Deleted later, since stop may be running inside a signal of this very sink.
    sink->deleteLater();
}

QAudio::State QtAudioOutput::state() const
{
    return m_sink ? m_sink->state() : QAudio::StoppedState;
}

qint64 QtAudioOutput::processedUSecs() const
{
    return m_sink ? m_sink->processedUSecs() : 0;
}

}  // namespace sonnelo
