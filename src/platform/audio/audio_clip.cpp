/*
 * Turns sample buffers into shared clips, measures them, and carries them to and from WAV files
 * with a 44-byte header. A clip gets its samples at creation or from a loader that samples() runs
 * on the first request; both ways fill samples_ before setting loaded_, so a reader that sees the
 * flag also sees the data. Reading a file takes two steps: ReadWavInfo checks the header and gives
 * the length, then ReadWavSamples takes that result, checks the file again and reads the data.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/log.h"

namespace rw {

namespace {
void CheckChannels(const std::string& name, int channels) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("audio clip \"" + name + "\": " + std::to_string(channels) +
                                    " channels (1 or 2 expected)");
}
}  // namespace

ClipRef AudioClip::Create(std::string name, int channels, std::vector<std::int16_t> samples) {
    CheckChannels(name, channels);
    // Five stereo samples would make 2 frames and leave one over, so the size would no longer be
    // frames times channels.
    if (channels == 2 && samples.size() % 2 != 0)
        throw std::invalid_argument("audio clip \"" + name + "\": stereo with an odd number of samples");
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    // The constructor is private, so std::make_shared cannot reach it.
    auto* c = new AudioClip(std::move(name), channels, frames);
    c->samples_ = std::move(samples);
    // Without this, samples() would go on to call load_, which is empty for a clip made here.
    c->loaded_.store(true, std::memory_order_release);
    return ClipRef(c);
}

ClipRef AudioClip::CreateOnFirstUse(std::string name, int channels, std::size_t frames, Loader load) {
    CheckChannels(name, channels);
    auto* c = new AudioClip(std::move(name), channels, frames);
    c->load_ = std::move(load);
    return ClipRef(c);
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    // The acquire load pairs with the release store below, so a loaded clip is read without a
    // lock. Threads that arrive earlier meet in call_once, where one runs the loader and the rest
    // wait. If the loader throws, the flag stays unset and load_ is still there, so the next call
    // tries again.
    if (!loaded()) {
        std::call_once(once_, [this] {
            samples_ = load_();
            // Frees whatever the loader captured.
            load_ = nullptr;
            // For 100 stereo frames this is 200: a result of 150 samples gains 50 zeros, one of
            // 260 loses its last 60.
            const std::size_t want = frames_ * static_cast<std::size_t>(channels_);
            if (samples_.size() != want) {
                log::Error("audio clip \"" + name_ + "\": " + std::to_string(samples_.size()) + " samples loaded, " +
                           std::to_string(want) + " expected");
                samples_.resize(want, 0);
            }
            loaded_.store(true, std::memory_order_release);
        });
    }
    return samples_;
}

// Loads the clip if need be. Dividing by 32768 makes a sample of -32768 a peak of exactly 1, while
// 32767 stays just below it. An empty clip gives zeros, which also avoids dividing by its size.
ClipLevels MeasureLevels(const AudioClip& clip) {
    ClipLevels l;
    const auto& s = clip.samples();
    if (s.empty()) return l;
    double sumSq = 0;
    int peak = 0;
    for (std::int16_t v : s) {
        // The magnitude of -32768 does not fit in 16 bits, so it is taken as an int.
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
// Lowest byte first: 44100 (0xAC44) becomes 44 AC 00 00.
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
    // The RIFF size leaves out its own 8 bytes of tag and length: 44 - 8 = 36, plus the data.
    PutU32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    PutU32(b, 16);
    PutU16(b, 1);  // PCM
    PutU16(b, channels);
    PutU32(b, kAudioSampleRate);
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo.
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
    // Pushes out buffered bytes so that a late failure, such as a full disk, shows in the test
    // below rather than going unreported in the destructor.
    out.flush();
    if (!out) return "cannot write \"" + file.string() + "\": " + std::strerror(errno);
    return {};
}

namespace {
constexpr std::size_t kWavHeader = 44;
std::uint32_t U32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24; }
std::uint16_t U16(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }
}  // namespace

WavInfo ReadWavInfo(const std::filesystem::path& file, std::string& error) {
    const std::string where = "sound file \"" + file.string() + "\": ";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = where + std::strerror(errno);
        return {};
    }
    unsigned char h[kWavHeader];
    if (!in.read(reinterpret_cast<char*>(h), kWavHeader)) {
        error = where + "shorter than a WAV header";
        return {};
    }
    const int channels = U16(h + 22);
    const std::uint32_t dataBytes = U32(h + 40);
    // Accepts just the layout WriteWav produces: a file with another chunk before "data" is
    // refused even if its samples would suit.
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || U32(h + 16) != 16 ||
        U16(h + 20) != 1 || U32(h + 24) != kAudioSampleRate || U16(h + 34) != 16 || std::memcmp(h + 36, "data", 4) != 0 ||
        (channels != 1 && channels != 2)) {
        error = where + "not 16-bit PCM at 44100 Hz in one or two channels";
        return {};
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // A stereo frame takes 4 bytes, so 400 data bytes need a file of 444 and give 100 frames. A
    // file with no samples is refused.
    if (ec || size != kWavHeader + dataBytes || dataBytes % (2u * channels) != 0 || dataBytes == 0) {
        error = where + "its length does not match its header";
        return {};
    }
    return {channels, dataBytes / (2u * channels)};
}

// The header is checked again because the caller may have sized a clip from `info` long before
// this runs.
std::vector<std::int16_t> ReadWavSamples(const std::filesystem::path& file, const WavInfo& info, std::string& error) {
    std::string again;
    WavInfo now = ReadWavInfo(file, again);
    if (!again.empty() || now.channels != info.channels || now.frames != info.frames) {
        error = again.empty() ? "sound file \"" + file.string() + "\": changed since it was first read" : again;
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    in.seekg(kWavHeader);
    // The file's samples are little-endian: on such a machine they are read in place
    // (the music is megabytes, read as the menu's first frame is made).
    std::vector<std::int16_t> s(info.frames * info.channels);
    // A failed open or seek also ends up here, since the stream then refuses the read.
    if (!in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2))) {
        error = "sound file \"" + file.string() + "\": cannot be read to its end";
        return {};
    }
    if constexpr (std::endian::native != std::endian::little)
        for (std::int16_t& v : s) v = static_cast<std::int16_t>(U16(reinterpret_cast<const unsigned char*>(&v)));
    return s;
}

}  // namespace rw
