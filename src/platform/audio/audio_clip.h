#pragma once
// A sound clip: 16-bit PCM at 44 100 Hz, mono or stereo, made by code or read from
// a WAV file, in full or on first use.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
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
    // A clip whose name and length are known now and whose samples are made by `load`
    // the first time anything asks for them: a run that plays nothing aloud (the null
    // output only times its voices) never holds them. `load` should give `frames`
    // sample frames; a shorter or longer result is cut or padded with silence, with a
    // log line, so that the length stays what it was said to be. Throws as Create.
    using Loader = std::function<std::vector<std::int16_t>()>;
    static ClipRef CreateOnFirstUse(std::string name, int channels, std::size_t frames, Loader load);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return kAudioSampleRate; }
    // Sample frames (one sample per channel each).
    std::size_t frames() const { return frames_; }
    double length() const { return static_cast<double>(frames()) / kAudioSampleRate; }
    // Loads them first when the clip was made to load on first use. Safe from any thread.
    const std::vector<std::int16_t>& samples() const;
    // Whether the samples are in memory.
    bool loaded() const { return loaded_.load(std::memory_order_acquire); }

private:
    AudioClip(std::string name, int channels, std::size_t frames) : name_(std::move(name)), channels_(channels), frames_(frames) {}

    std::string name_;
    int channels_;
    std::size_t frames_;
    mutable std::vector<std::int16_t> samples_;
    mutable Loader load_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> loaded_{false};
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

// What the header of a WAV file written by WriteWav says.
struct WavInfo {
    int channels = 0;
    std::size_t frames = 0;
};
// Reads and checks the header of `file`: 16-bit PCM at 44 100 Hz, one or two channels,
// as long as the file. On failure `error` gets one line and the result is empty.
WavInfo ReadWavInfo(const std::filesystem::path& file, std::string& error);
// The samples of `file`, which must still match `info`; empty with one line in
// `error` otherwise.
std::vector<std::int16_t> ReadWavSamples(const std::filesystem::path& file, const WavInfo& info, std::string& error);

}  // namespace rw
