/*
 * Decouples reading a stream from playing it. The feeder thread makes the stream, then appends
 * blocks to m_buffer while there is room; readData copies from the front and wakes the feeder.
 * Both sides share the buffer, the format and the flags under m_mutex, and signals are queued to
 * the feed's own thread. The order is begin, then ready or failed, then end, which the destructor
 * also calls.
 */
#include "gui/audition/CAuditionFeed.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

CAuditionFeed::CAuditionFeed(StreamMaker make, QObject* parent)
    : QIODevice(parent)
    , m_make(std::move(make))
{ }

CAuditionFeed::~CAuditionFeed()
{
    end();
}

void CAuditionFeed::begin()
{
    // Unbuffered: every read comes to readData, nothing lingers in QIODevice's buffer.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_feeder = std::thread([this] { feed(); });
}

void CAuditionFeed::end()
{
    {
        // Set under the lock, so the feeder cannot test the flag, miss the change and then sleep
        // through the notify.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopFlg = true;
    }
    m_room.notify_all();
    // Not joinable before begin or after an earlier end, so end may be called repeatedly.
    if (m_feeder.joinable())
        m_feeder.join();
}

void CAuditionFeed::post(std::function<void()> call)
{
    // Posted to this object: a call still queued when it is deleted is dropped.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CAuditionFeed::feed()
{
    std::string failure;
    std::unique_ptr<PcmStream> stream = m_make(failure);
    // The reason travels only with failed(); m_strFailure stays empty on this path.
    if (!stream) {
        const QString why = QString::fromStdString(failure);
        post([this, why] { emit failed(why); });
        return;
    }
    {
        // Stored before ready is posted, so a slot on ready can rely on format().
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_format = stream->format();
    }
    std::vector<std::uint8_t> block(kReadBytes);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Room is tested before a read, not after, so the buffer can pass the mark by one
            // block: 88199 bytes held still allow 16384 more, 104583 in all.
            m_room.wait(lock, [this] { return m_stopFlg || m_buffer.size() - m_nFirst < kAheadBytes; });
            if (m_stopFlg)
                return;
        }
        // Read without the lock, so a slow file does not hold up readData.
        const std::size_t n = stream->read(block.data(), block.size());
        bool announce = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // What was handed out goes before the buffer grows.
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nFirst));
            m_nFirst = 0;
            m_buffer.insert(m_buffer.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
            if (n == 0) {
                m_doneFlg = true;
                m_strFailure = stream->failure();
            }
            // Ready goes out once, at 44100 bytes or at the stream's end. With full blocks and
            // nothing taken yet that is the third block: 16384, 32768, 49152.
            announce = !m_readyFlg && (n == 0 || m_buffer.size() >= kAheadBytes / 2);
            m_readyFlg = m_readyFlg || announce;
        }
        if (announce)
            post([this] { emit ready(); });
        else
            post([this] { emit readyRead(); });
        if (n == 0)
            return;
    }
}

PcmFormat CAuditionFeed::format() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

bool CAuditionFeed::atEnd() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_doneFlg && m_nFirst == m_buffer.size();
}

qint64 CAuditionFeed::bytesAvailable() const
{
    std::size_t held = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        held = m_buffer.size() - m_nFirst;
    }
    return static_cast<qint64>(held) + QIODevice::bytesAvailable();
}

QString CAuditionFeed::failure() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromStdString(m_strFailure);
}

qint64 CAuditionFeed::readData(char* data, qint64 maxSize)
{
    std::size_t n = 0;
    bool ended = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        n = std::min<std::size_t>(static_cast<std::size_t>(std::max<qint64>(maxSize, 0)),
                                  m_buffer.size() - m_nFirst);
        std::memcpy(data, m_buffer.data() + m_nFirst, n);
        // Only the index moves here; the feeder erases the consumed bytes before its next append,
        // which keeps this call short.
        m_nFirst += n;
        ended = n == 0 && m_doneFlg;
    }
    m_room.notify_all();
    // Nothing yet is not the end: the output asks again.
    return ended ? -1 : static_cast<qint64>(n);
}

}  // namespace sonnelo
