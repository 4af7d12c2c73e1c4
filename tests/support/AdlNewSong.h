/*
 * Takes a CAdl writer through one complete project file, from CreateFile to CloseFile, in a fixed
 * order: version, project, sequence, sixteen tracks, two memories, tempo map, and an event list
 * that gets no events. One running flag gathers the results, so the caller receives a single
 * answer for the whole sequence.
 */
#pragma once

#include "adl/CAdl.h"

#include <cstring>
#include <string>

// Builds a new song's project file with the writer calls and values the export makes
// for a song at a given sample-rate code and rate index.
namespace adltest {

using sonnelo::CAdl;
using sonnelo::CTimeCode;

inline bool WriteNewSong(CAdl& adl, const std::string& path, const char* songName, const char* date,
                         std::uint16_t rateCode, std::uint8_t rateIndex)
{
    CTimeCode zero;
    // The rate index travels in this value, which later serves as the sequence's destStart and as
    // both memories' locateTime.
    zero.SetWord(0, 2, rateIndex);

    bool ok = adl.CreateFile(path.c_str());
    // The call stands left of && so that it runs even after an earlier step failed, while ok stays
    // false to the end.
    ok = adl.CreateVersion() && ok;

    CAdl::_PROJECT project;
    // strcpy checks no lengths: songName and date must fit their fields together with the
    // terminating null.
    std::strcpy(project.title, songName);
    std::strcpy(project.originator, "TALMER CO.");
    std::strcpy(project.createDate, date);
    std::strcpy(project.notes, " ");
    std::strcpy(project.clientData, " ");
    ok = adl.WriteProject(project, 31) && ok;

    CAdl::_SEQUENCE sequence;
    sequence.sampleRate = rateCode;
    sequence.frameRate = 2;
    sequence.adlLevel = 1;
    sequence.clean = false;
    sequence.destStart = zero;
    ok = adl.WriteSequence(sequence, 0x274) && ok;

    ok = adl.CreateTrackList() && ok;
    for (int t = 1; t <= 16; ++t) {
        CAdl::_TRACK track;
        track.no = static_cast<std::uint16_t>(t);
        std::strcpy(track.name, " ");
        ok = adl.AddTrack(track) && ok;
    }

    ok = adl.CreateMemList() && ok;
    for (const char* name : {"IN", "OUT"}) {
        CAdl::_MEMORY memory;
        std::strcpy(memory.name, name);
        memory.locateTime = zero;
        ok = adl.AddMemory(memory) && ok;
    }

    CAdl::_TEMPOMAP tempoMap;
    tempoMap.offset = 2;
    std::strcpy(tempoMap.signature[0], "0001Bar");
    std::strcpy(tempoMap.signature[1], "4/4Beat");
    std::strcpy(tempoMap.tempo[0], "0001Bar");
    std::strcpy(tempoMap.tempo[1], "1Beat");
    std::strcpy(tempoMap.tempo[2], "120.0BPS");
    ok = adl.WriteTempoMap(tempoMap, 7) && ok;

    ok = adl.CreateEventList() && ok;
    ok = adl.CloseFile() && ok;
    return ok;
}

}  // namespace adltest
