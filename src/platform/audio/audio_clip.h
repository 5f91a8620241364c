#pragma once
// A sound clip: 16-bit PCM at 44 100 Hz, mono or stereo, made by code at start-up.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rw {

inline constexpr int kAudioSampleRate = 44100;

class AudioClip;
// Clips are shared: content holds them, sources and playing voices keep them alive.
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // `samples` are interleaved when `channels` is 2. Throws std::invalid_argument
    // (one line naming the clip) for a channel count other than 1 or 2, or a stereo
    // buffer with an odd number of samples.
    static ClipRef Create(std::string name, int channels, std::vector<std::int16_t> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return kAudioSampleRate; }
    // Sample frames (one sample per channel each).
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    double length() const { return static_cast<double>(frames()) / kAudioSampleRate; }
    const std::vector<std::int16_t>& samples() const { return samples_; }

private:
    AudioClip(std::string name, int channels, std::vector<std::int16_t> samples)
        : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {}

    std::string name_;
    int channels_;
    std::vector<std::int16_t> samples_;
};

// Levels of a clip over every channel, as fractions of full scale.
struct ClipLevels {
    double peak = 0;
    double rms = 0;
    std::size_t fullScale = 0;  // samples at ±32767 or -32768: clipped
};
ClipLevels MeasureLevels(const AudioClip& clip);

// Writes a 16-bit PCM WAV file. Returns an empty string on success, otherwise one
// line saying what went wrong.
std::string WriteWav(const AudioClip& clip, const std::filesystem::path& file);

}  // namespace rw
