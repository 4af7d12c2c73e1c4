/*
 * Words the sentence about adding tracks to an existing song: the chosen tracks are intersected
 * with the held ones, and only a non-empty overlap goes on to be written as runs.
 */
#include "export/ExportQuestion.h"

#include <algorithm>
#include <iterator>

namespace sonnelo::exportquestion {

std::string trackNumbersText(const std::vector<int>& tracks)
{
    // Runs of three neighbouring tracks or more as ranges, the others one by one; the
    // last joined with "and".
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < tracks.size();) {
        std::size_t j = i;
        while (j + 1 < tracks.size() && tracks[j + 1] == tracks[j] + 1)
            ++j;
        // Tracks 1, 2, 3, 5 give j = 2 for i = 0, so "1–3", then 5 alone; a pair stops at j = i +
        // 1 and stays two entries.
        if (j >= i + 2) {
            runs.push_back(std::to_string(tracks[i]) + "\u2013" + std::to_string(tracks[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k)
                runs.push_back(std::to_string(tracks[k]));
        }
        i = j + 1;
    }
    std::string s;
    for (std::size_t k = 0; k < runs.size(); ++k)
        s += (k == 0 ? "" : k + 1 == runs.size() ? " and " : ", ") + runs[k];
    // Counts tracks, not runs: 1–4 is a single run but still plural.
    return (tracks.size() == 1 ? "track " : "tracks ") + s;
}

std::string addedTracksText(const std::string& song, const std::vector<int>& tracks,
                            std::uint32_t startSeconds, const std::vector<int>& held)
{
    std::vector<int> over;
    // Needs both lists sorted ascending, else shared tracks can be missed.
    std::set_intersection(tracks.begin(), tracks.end(), held.begin(), held.end(), std::back_inserter(over));
    const bool one = tracks.size() == 1;
    std::string text =
        std::to_string(tracks.size()) + (one ? " track is added to " : " tracks are added to ") + song +
        (one ? "; its event starts at " : "; their events start at ") + minutesSecondsText(startSeconds);
    if (over.empty())
        return text + (one ? ", on a track that holds nothing yet." : ", on tracks that hold nothing yet.");
    // The last verb agrees with the overlap, not with the chosen tracks.
    return text + (one ? " and plays over what " : " and play over what ") + trackNumbersText(over) +
           (over.size() == 1 ? " holds there." : " hold there.");
}

}  // namespace sonnelo::exportquestion
