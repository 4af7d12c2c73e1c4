#pragma once

#include "gui/audition/CAuditionFeed.h"

#include <QAudio>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace sonnelo {

class AudioOutput;

// The one player of the application: one sound at a time on the audio output, fed by a
// CAuditionFeed, for one owner (the controls that started it). It stops when told, when
// the sound ends, and when the output stops by itself.
class CAudition : public QObject {
    Q_OBJECT
public:
    explicit CAudition(AudioOutput& output, QObject* parent = nullptr);
    ~CAudition() override;

    AudioOutput& output() const { return m_output; }
    // Why nothing can be played ("" when the output is there).
    QString unavailableReason() const;

    // Stops what plays, then plays what make gives (opened on the feeder) for owner.
    void play(const QObject* owner, CAuditionFeed::StreamMaker make);
    // The owner whose sound is on (being opened or playing); null when none.
    const QObject* owner() const { return m_owner; }
    bool isActive() const { return m_feed != nullptr; }
    // Frames the output has played since the sound started.
    qint64 playedFrames() const;

    // How often progress() is sent while playing.
    static constexpr int kProgressMs = 50;

public slots:
    void stop();

signals:
    // The output has started on the owner's sound.
    void started();
    void progress(qint64 playedFrames);
    // The sound is off: stopped, ended, or failed (failure says why; "" otherwise).
    void stopped(const QString& failure);

private:
    void startOutput();
    void outputStateChanged(QAudio::State state);
    void finish(const QString& failure);

    AudioOutput& m_output;
    CAuditionFeed* m_feed = nullptr;
    QPointer<const QObject> m_owner;
    PcmFormat m_format;
    QTimer m_progressTimer;
};

}  // namespace sonnelo
