#pragma once

#include "adl/CAdl.h"
#include "platform/Alerts.h"
#include "recorder/RecorderSong.h"
#include "timecode/CTimeCode.h"

#include <cstdint>

namespace sonnelo {

struct ExportContext;
struct ExportedTrack;

// The song's ADL file while an export adds its events: one Cut event per recorder
// file, each written (the file rewritten whole and renamed into place) before the next
// track is copied.
class ExportEditList {
public:
    // Where every event starts on the song's timeline, in samples: at its count 0.
    static constexpr std::uint32_t kEventStartSample = 0;

    ExportEditList(ExportContext& context, const RecorderSong& song);

    // False (an alert said why) when the ADL file can not be used.
    bool open();
    // Adds the Cut event that plays the track's recorder file from the song's start.
    // False when it could not: the file then goes too (a file no event names would look
    // like part of the song), result says EventFailed, and an alert said why.
    bool add(ExportedTrack& result);
    void close();

private:
    // The edit list shows "Error A" itself when it refuses an event: through this, which
    // says instead that the volume went away when that is why.
    class EventAlerts : public Alerts {
    public:
        explicit EventAlerts(ExportContext& context)
            : m_ctx(context)
        { }
        int show(const AlertSpec& alert) override;

    private:
        ExportContext& m_ctx;
    };

    ExportContext& m_ctx;
    EventAlerts m_eventAlerts;
    RecorderSong m_song;
    CAdl m_adl;
    CTimeCode m_zero;
};

}  // namespace sonnelo
