#include "gui/audition/CAudition.h"

#include "gui/audition/AudioOutput.h"

#include <QAudioFormat>

namespace sonnelo {

CAudition::CAudition(AudioOutput& output, QObject* parent)
    : QObject(parent)
    , m_output(output)
{
    m_progressTimer.setInterval(kProgressMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { emit progress(playedFrames()); });
    connect(&m_output, &AudioOutput::stateChanged, this, &CAudition::outputStateChanged);
}

CAudition::~CAudition()
{
    // The output may outlive the player: it lets go of the feed first.
    disconnect(&m_output, nullptr, this, nullptr);
    if (m_feed) {
        m_output.stop();
        delete m_feed;
    }
}

QString CAudition::unavailableReason() const
{
    return m_output.unavailableReason();
}

void CAudition::play(const QObject* owner, CAuditionFeed::StreamMaker make)
{
    stop();
    m_owner = owner;
    m_feed = new CAuditionFeed(std::move(make), this);
    connect(m_feed, &CAuditionFeed::ready, this, &CAudition::startOutput);
    connect(m_feed, &CAuditionFeed::failed, this, &CAudition::finish);
    m_feed->begin();
}

void CAudition::stop()
{
    finish(QString());
}

void CAudition::startOutput()
{
    if (!m_feed)
        return;
    m_format = m_feed->format();
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(m_format.rate));
    format.setChannelCount(m_format.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    m_output.start(format, m_feed);
    m_progressTimer.start();
    emit started();
}

void CAudition::outputStateChanged(QAudio::State state)
{
    if (!m_feed)
        return;
    // Idle before the end is the output waiting for the feeder: it asks again.
    if (state == QAudio::IdleState && m_feed->atEnd())
        finish(m_feed->failure());
    else if (state == QAudio::StoppedState)
        finish(m_feed->atEnd() ? m_feed->failure() : tr("The audio output stopped."));
}

qint64 CAudition::playedFrames() const
{
    if (!m_feed || m_format.rate == 0)
        return 0;
    return m_output.processedUSecs() * static_cast<qint64>(m_format.rate) / 1000000;
}

void CAudition::finish(const QString& failure)
{
    if (!m_feed)
        return;
    CAuditionFeed* feed = m_feed;
    m_feed = nullptr;
    m_owner = nullptr;
    m_progressTimer.stop();
    m_output.stop();
    feed->end();
    // What the feeder posted before it ended (ready, failed) is still queued; it must not
    // reach the next sound's feed.
    disconnect(feed, nullptr, this, nullptr);
    // This may run inside one of the feed's own signals.
    feed->deleteLater();
    emit stopped(failure);
}

}  // namespace sonnelo
