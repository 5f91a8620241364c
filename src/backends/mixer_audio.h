#pragma once
// Sound through SDL2_mixer: every voice on a channel of its own. Loops (music, hum,
// charge, spray) get channels that effects never take, so a burst of one-shots
// cannot silence them; when every effect channel is busy the oldest effect yields.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/made.h"

struct Mix_Chunk;

namespace rw {

class MixerAudioOutput final : public AudioOutput {
public:
    static constexpr int kChannels = 32;
    static constexpr int kLoopChannels = 8;  // channels 0..7 are kept for looping voices

    // Loads SDL2_mixer (once) and opens the sound device (SDL_AUDIODRIVER chooses the
    // driver). Fails when either cannot be had or the mixer is already open.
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

protected:
    VoiceId Start(const ClipRef& clip, float volume, bool loop) override;

private:
    MixerAudioOutput(int frequency, int channels, unsigned short format)
        : frequency_(frequency), channels_(channels), format_(format) {}

    struct Chunk {
        std::weak_ptr<const AudioClip> clip;
        std::vector<unsigned char> pcm;  // converted to the device's format, if the clip was not in it
                                         // (the chunk points into it, else into the clip)
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        VoiceId voice = 0;
        ClipRef clip;  // keeps the clip, and so its chunk, while the channel may play it
        bool loop = false;
        unsigned long long started = 0;
    };

    Mix_Chunk* ChunkFor(const ClipRef& clip);
    int FreeChannel(bool loop);
    int ChannelOf(VoiceId voice) const;

    int frequency_;
    int channels_;
    unsigned short format_;
    std::map<const AudioClip*, Chunk> chunks_;
    std::array<Channel, kChannels> slots_{};
    unsigned long long starts_ = 0;
};

// The mixer if its library loads and a device opens; otherwise one log line and null.
std::shared_ptr<AudioOutput> OpenSoundDevice();

}  // namespace rw
