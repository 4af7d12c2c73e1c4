/*
 * Builds one track of the disc list from its four texts, and turns pre-gap text into the stored
 * number through cdplan.
 */
#include "cd/CCdWriterTrackItem.h"

#include "cd/CdTrackPlan.h"

namespace sonnelo {

std::unique_ptr<CCdWriterTrackItem> CCdWriterTrackItem::trackItemWithParam(const std::string& track,
                                                                           const std::string& fileName,
                                                                           const std::string& filePath,
                                                                           const std::string& time)
{
    return std::make_unique<CCdWriterTrackItem>(track, fileName, filePath, time);
}

// The title is derived from the file name here only. A later setFileName() leaves it alone, so the
// two can differ until setTitle() is called.
CCdWriterTrackItem::CCdWriterTrackItem(const std::string& track, const std::string& fileName,
                                       const std::string& filePath, const std::string& time)
    : m_strTrack(track)
    , m_strFileName(fileName)
    , m_strFilePath(filePath)
    , m_strTime(time)
    , m_strTitle(cdplan::titleOfFile(fileName))
{ }

void CCdWriterTrackItem::setPreGapString(const std::string& text)
{
    m_preGap = cdplan::preGapValue(text);
}

}  // namespace sonnelo
