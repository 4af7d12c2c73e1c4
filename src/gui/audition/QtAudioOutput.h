#pragma once

#include "gui/audition/AudioOutput.h"

#include <QMediaDevices>

#include <memory>

class QAudioSink;

namespace sonnelo {

// The system's default audio output through Qt Multimedia's QAudioSink, in pull mode.
class QtAudioOutput : public AudioOutput {
    Q_OBJECT
public:
    explicit QtAudioOutput(QObject* parent = nullptr);
    ~QtAudioOutput() override;

    QString unavailableReason() const override;
    void start(const QAudioFormat& format, QIODevice* source) override;
    void stop() override;
    QAudio::State state() const override;
    qint64 processedUSecs() const override;

private:
    QMediaDevices* m_devices = nullptr;
    QAudioSink* m_sink = nullptr;
};

}  // namespace sonnelo
