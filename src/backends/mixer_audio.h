#pragma once
// Sound through SDL's audio device, mixed here: every voice on a channel of its own.
// Loops (music, hum, charge, spray) get channels that effects never take, so a burst
// of one-shots cannot silence them; when every effect channel is busy the oldest
// effect yields. (A mixing library would bring a dozen decoders' shared libraries
// that a start must load, for clips the game decodes itself.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/made.h"

namespace rw {

// One channel's place in its clip, in the device's format.
struct MixVoice {
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0, at = 0;
    int volume = 0;  // 0 - 128
    bool loop = false, playing = false;
};
constexpr int kMixMaxVolume = 128;

// Adds every playing voice, channel by channel, into `stream` (silence first), each
// at its volume with SDL's clipping; a loop starts again where it ends, anything else
// stops playing.
void MixVoices(MixVoice* voices, int count, std::uint8_t* stream, int bytes, std::uint16_t format);

class MixerAudioOutput final : public AudioOutput {
public:
    static constexpr int kChannels = 32;
    static constexpr int kLoopChannels = 8;  // channels 0..7 are kept for looping voices

    // Opens the sound device (SDL_AUDIODRIVER chooses the driver). Fails when none can
    // be opened or the mixer is already open.
    static Made<MixerAudioOutput> Open();
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void StopAll() override;
    int PlayingCount() const override;

    // The device's format as opened.
    int deviceFrequency() const { return frequency_; }
    int deviceChannels() const { return channels_; }
    // The volume (0 - 128) a channel plays at, or -1 when it plays nothing.
    int ChannelVolume(int channel) const;

protected:
    VoiceId Start(const ClipRef& clip, float volume, bool loop) override;

private:
    MixerAudioOutput(std::uint32_t device, int frequency, int channels, unsigned short format)
        : device_(device), frequency_(frequency), channels_(channels), format_(format) {}
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    struct Chunk {
        std::weak_ptr<const AudioClip> clip;
        std::vector<std::uint8_t> pcm;  // in the device's format
    };
    struct Channel {
        VoiceId voice = 0;
        ClipRef clip;  // keeps the clip, and so its chunk, while the channel may play it
        bool loop = false;
        unsigned long long started = 0;
    };

    const Chunk* ChunkFor(const ClipRef& clip);
    bool Playing(int channel) const;  // with the device locked
    void Halt(int channel);           // with the device locked
    int FreeChannel(bool loop);
    int ChannelOf(VoiceId voice) const;

    std::uint32_t device_;
    int frequency_;
    int channels_;
    unsigned short format_;
    std::map<const AudioClip*, Chunk> chunks_;
    std::array<Channel, kChannels> slots_{};
    std::array<MixVoice, kChannels> voices_{};  // shared with the device's thread, under its lock
    unsigned long long starts_ = 0;
};

// The mixer if a device opens; otherwise one log line and a null output on `clock`.
std::shared_ptr<AudioOutput> OpenAudioOutput(NullAudioOutput::Clock clock);

}  // namespace rw
