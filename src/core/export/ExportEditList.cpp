/*
 * Opens a song's ADL file, turns each finished recorder file into an event there, and reports
 * failures unless the volume is lost. open must succeed before add, because it sets the start time
 * that add copies into each event. The export loop stops at the first add that returns false.
 */
#include "export/ExportEditList.h"

#include "export/ExportContext.h"
#include "export/ExportJob.h"
#include "platform/Alerts.h"
#include "transfer/PathMessages.h"

#include <algorithm>
#include <cstring>

namespace sonnelo {

// m_adl is handed the address of m_eventAlerts, so that member has to stay declared before it.
ExportEditList::ExportEditList(ExportContext& context, const RecorderSong& song)
    : m_ctx(context)
    , m_eventAlerts(context)
    , m_song(song)
    , m_adl(&m_eventAlerts)
{ }

int ExportEditList::EventAlerts::show(const AlertSpec& alert)
{
    if (m_ctx.volumeLostUnknown())
        return 0;
    return m_ctx.alerts.show(alert);
}

bool ExportEditList::open()
{
    if (!m_adl.OpenFile(m_song.adlPath().c_str(), false)) {
        if (!m_ctx.volumeLostUnknown())
            m_ctx.alerts.inform("Can not open ADL file !", m_adl.GetErrorReason());
        return false;
    }
    // Every event starts at count kEventStartSample of the song's timeline, in the time
    // format of its sequence start.
    m_zero = m_adl.GetSeqDestStart();
    m_zero = std::uint32_t{kEventStartSample};
    return true;
}

bool ExportEditList::add(ExportedTrack& result)
{
    CAdl::_EVENT event;
    event.entryNo = 0;
    event.eventType = CAdl::kEventCut;
    event.srcType = CAdl::kSourceFile;
    std::memset(event.srcFileName, 0, sizeof event.srcFileName);
    // At most one byte less than the field is copied, so the zeroed last byte still ends a long
    // name.
    std::memcpy(event.srcFileName, result.fileName.data(),
                std::min(result.fileName.size(), sizeof event.srcFileName - 1));
    event.srcCh = 1;
    event.destCh = static_cast<std::uint8_t>(result.track);
    event.srcSt = m_zero;
    event.destSt = m_zero;
    event.destEnd = m_zero;
    // Two bytes make one 16-bit mono sample: 96000 data bytes end the event at 48000.
    event.destEnd = std::uint32_t{result.dataBytes / 2u};
    event.status = 6;
    result.eventAdded = m_adl.AddEvent(event);
    if (result.eventAdded)
        return true;
    // A file no event names would look like part of the song: it goes, and the run ends.
    result.result = TrackExport::EventFailed;
    // Asked before the removal, and the answer then decides whether the alert below is shown.
    const bool lost = m_ctx.volumeLostUnknown();
    m_ctx.removeMadeFile(m_song.file(result.fileName));
    if (!lost)
        m_ctx.alerts.inform("Can not add the event of track " + std::to_string(result.track) + " !",
                            fileMessage(m_song.adlPath()) + "\n" + m_adl.GetErrorReason());
    return false;
}

void ExportEditList::close()
{
    m_adl.CloseFile();
}

}  // namespace sonnelo
