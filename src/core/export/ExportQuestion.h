#pragma once

#include "timecode/ClockText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonnelo {

// What the question before an export into an existing song says will happen: the new
// files and events are added, and each event plays over what its track holds there.
namespace exportquestion {

// "4 tracks are added to Band; their events start at 0:00 and play over what tracks
// 1–4 hold there." (one track: "1 track is added ...; its event starts ... and plays
// over what track 3 holds there."). Only the tracks among them that the song's events
// already play on are named; none: "...start at 0:00, on tracks that hold nothing yet."
// tracks and held: ascending track numbers.
std::string addedTracksText(const std::string& song, const std::vector<int>& tracks,
                            std::uint32_t startSeconds, const std::vector<int>& held);

// "track 3", "tracks 1 and 2", "tracks 1–4", "tracks 1, 3 and 5", "tracks 1–3 and 5".
std::string trackNumbersText(const std::vector<int>& tracks);

// "0:00", "3:07", "61:40": as every short length the product shows.
using sonnelo::minutesSecondsText;

}  // namespace exportquestion

}  // namespace sonnelo
