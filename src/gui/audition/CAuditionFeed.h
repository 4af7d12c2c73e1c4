#pragma once

#include "audition/PcmStream.h"

#include <QIODevice>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sonnelo {

// What the audio output pulls from: a feeder thread opens the stream and reads it
// ahead into a bounded buffer, and readData hands out what is there without waiting,
// so neither the UI nor the audio thread ever waits for a file.
class CAuditionFeed : public QIODevice {
    Q_OBJECT
public:
    // Made on the feeder thread; null with the reason when there is nothing to play.
    using StreamMaker = std::function<std::unique_ptr<PcmStream>(std::string& failure)>;

    explicit CAuditionFeed(StreamMaker make, QObject* parent = nullptr);
    ~CAuditionFeed() override;

    // Opens the device and starts the feeder; ready or failed follows.
    void begin();
    // Stops the feeder and waits for it (it ends within one read of the stream).
    void end();

    PcmFormat format() const;
    // Everything the stream gives has been read from the device.
    bool atEnd() const override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Why the stream stopped short ("" when it did not).
    QString failure() const;

    static constexpr std::size_t kReadBytes = 16384;
    // How far the feeder reads ahead: half a second of CD audio.
    static constexpr std::size_t kAheadBytes = 88200;

signals:
    // The stream is open and the first bytes are in (or it is shorter than that).
    void ready();
    // The stream could not be opened.
    void failed(const QString& reason);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void feed();
    // Queued to the UI thread (the feed's own thread).
    void post(std::function<void()> call);

    StreamMaker m_make;
    std::thread m_feeder;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;  // the feeder waits here for the buffer to drain
    std::vector<char> m_buffer;      // read ahead, not yet handed out, from m_nFirst on
    std::size_t m_nFirst = 0;
    PcmFormat m_format;
    bool m_stopFlg = false;
    bool m_doneFlg = false;  // the feeder has read the stream's end
    bool m_readyFlg = false;
    std::string m_strFailure;
};

}  // namespace sonnelo
