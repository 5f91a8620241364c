#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace rw {

ClipRef AudioClip::Create(std::string name, int channels, std::vector<std::int16_t> samples) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("audio clip \"" + name + "\": " + std::to_string(channels) +
                                    " channels (1 or 2 expected)");
    if (channels == 2 && samples.size() % 2 != 0)
        throw std::invalid_argument("audio clip \"" + name + "\": stereo with an odd number of samples");
    return ClipRef(new AudioClip(std::move(name), channels, std::move(samples)));
}

ClipLevels MeasureLevels(const AudioClip& clip) {
    ClipLevels l;
    const auto& s = clip.samples();
    if (s.empty()) return l;
    double sumSq = 0;
    int peak = 0;
    for (std::int16_t v : s) {
        int a = std::abs(static_cast<int>(v));
        peak = std::max(peak, a);
        sumSq += static_cast<double>(v) * v;
        if (a >= 32767) ++l.fullScale;
    }
    l.peak = peak / 32768.0;
    l.rms = std::sqrt(sumSq / static_cast<double>(s.size())) / 32768.0;
    return l;
}

namespace {
void PutU32(std::vector<char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU16(std::vector<char>& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}
void PutTag(std::vector<char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
}  // namespace

std::string WriteWav(const AudioClip& clip, const std::filesystem::path& file) {
    const auto& s = clip.samples();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 2);
    const std::uint16_t channels = static_cast<std::uint16_t>(clip.channels());
    std::vector<char> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    PutU32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    PutU32(b, 16);
    PutU16(b, 1);  // PCM
    PutU16(b, channels);
    PutU32(b, kAudioSampleRate);
    PutU32(b, kAudioSampleRate * channels * 2);
    PutU16(b, static_cast<std::uint16_t>(channels * 2));
    PutU16(b, 16);
    PutTag(b, "data");
    PutU32(b, dataBytes);
    // WAV is little-endian, as are the machines we ship on; write byte by byte anyway.
    for (std::int16_t v : s) PutU16(b, static_cast<std::uint16_t>(v));

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write \"" + file.string() + "\": " + std::strerror(errno);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    out.flush();
    if (!out) return "cannot write \"" + file.string() + "\": " + std::strerror(errno);
    return {};
}

}  // namespace rw
