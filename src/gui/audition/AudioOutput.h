#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QObject>
#include <QString>

class QIODevice;

namespace sonnelo {

// The sound device the audition plays on, pulling from a device: the system's default
// output (QtAudioOutput) or, in tests, a fake that pulls when told.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Why nothing can be played now ("" when an output is there).
    virtual QString unavailableReason() const = 0;
    // Starts pulling from source, which stays the caller's and open until stop().
    virtual void start(const QAudioFormat& format, QIODevice* source) = 0;
    virtual void stop() = 0;
    virtual QAudio::State state() const = 0;
    // Microseconds of sound played since start.
    virtual qint64 processedUSecs() const = 0;

signals:
    void stateChanged(QAudio::State state);
    // An output came or went: unavailableReason() may have changed.
    void availabilityChanged();
};

}  // namespace sonnelo
