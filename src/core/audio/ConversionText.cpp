/*
 * Builds the one-line description of a conversion from small texts for the channels and the sample
 * format, each usable alone.
 */
#include "audio/ConversionText.h"

namespace sonnelo {

std::string channelsText(std::uint16_t channels)
{
    if (channels == 1)
        return "mono";
    if (channels == 2)
        return "stereo";
    return std::to_string(channels) + " channels";
}

std::string sampleFormatText(const AudioFormat& format)
{
    switch (format.sample) {
    case SampleFormat::Float:
        return "32-bit float";
    case SampleFormat::Double:
        return "64-bit float";
    case SampleFormat::Other:
        return format.encoding.empty() ? "unknown encoding" : format.encoding;
    // The remaining formats are named by their width alone, so a width of 24 gives "24-bit".
    default:
        return std::to_string(bitsOf(format.sample)) + "-bit";
    }
}

std::string conversionText(const std::string& fileName, const AudioFormat& source, const AudioTarget& target)
{
    const std::string from = std::to_string(source.rate) + " Hz " + sampleFormatText(source);
    // Tested first, because the texts below always show an arrow and a target.
    if (!needsConversion(source, target))
        return fileName + ": " + from + " " + channelsText(source.channels) + ", no conversion";
    std::string to = std::to_string(target.rate) + " Hz 16-bit";
    // With equal channel counts neither side names them; otherwise both do, as in "44100 Hz 16-bit
    // mono → 44100 Hz 16-bit stereo".
    if (source.channels == target.channels)
        return fileName + ": " + from + " \u2192 " + to;
    return fileName + ": " + from + " " + channelsText(source.channels) + " \u2192 " + to + " " +
           channelsText(target.channels);
}

}  // namespace sonnelo
