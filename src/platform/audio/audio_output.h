#pragma once
// Where sound goes: voices started from clips, each with its own volume, played once
// or looping until stopped. The runtime holds one output as a service; sources talk
// to it. The null output plays silently on a clock (headless runs and tests); the
// mixer output in backends/ plays through the speaker.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace rw {

class Runtime;

// A started sound. 0 is never a voice; ids are unique across outputs, so an id from
// a replaced output never names a voice of the new one.
using VoiceId = std::uint64_t;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts `clip` at `volume` (clamped to 0..1), once or looping until stopped.
    // Returns 0, with one log line, for a missing or empty clip or when the output
    // cannot play it.
    VoiceId Play(const ClipRef& clip, float volume, bool loop);
    // Unknown or finished voices are ignored.
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void StopAll() = 0;
    virtual int PlayingCount() const = 0;

    // Names of the clips started, oldest first.
    const std::vector<std::string>& played() const { return played_; }
    // The volume each of them started at, after clamping, in the same order.
    const std::vector<float>& playedVolumes() const { return playedVolumes_; }
    void ClearPlayed() {
        played_.clear();
        playedVolumes_.clear();
    }

    // Volumes reach the output clamped to 0..1; anything not a number is silence.
    static float ClampVolume(float volume);

protected:
    // `clip` is present and not empty, `volume` already clamped.
    virtual VoiceId Start(const ClipRef& clip, float volume, bool loop) = 0;
    static VoiceId NextVoiceId();

private:
    std::vector<std::string> played_;
    std::vector<float> playedVolumes_;
};

// Plays nothing, but keeps every voice for exactly as long as its clip would sound,
// measured on the clock it is given.
class NullAudioOutput final : public AudioOutput {
public:
    using Clock = std::function<double()>;  // seconds
    explicit NullAudioOutput(Clock clock);

    struct Voice {
        VoiceId id = 0;
        ClipRef clip;
        float volume = 0;
        bool loop = false;
        double start = 0;
    };
    // The voice if it is still playing.
    const Voice* Find(VoiceId voice) const { return Live(voice); }
    // Every voice still playing, oldest first.
    std::vector<Voice> Playing() const;

    void SetVolume(VoiceId voice, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override { return Find(voice) != nullptr; }
    void StopAll() override { voices_.clear(); }
    int PlayingCount() const override;

protected:
    VoiceId Start(const ClipRef& clip, float volume, bool loop) override;

private:
    Voice* Live(VoiceId voice) const;  // drops the voice if it has ended
    bool Ended(const Voice& v) const;
    void DropEnded() const;

    Clock clock_;
    mutable std::map<VoiceId, Voice> voices_;
};

// Plays silently, timed as the null output times its voices, until a device is handed
// to it; then every voice still sounding starts over on the device from its beginning
// at its volume and loop (the player heard none of it yet), keeping its id, and
// everything after plays there. The device opens after the first frame is shown.
class DeferredAudioOutput final : public AudioOutput {
public:
    explicit DeferredAudioOutput(NullAudioOutput::Clock clock);

    // Once only; later calls are ignored.
    void HandOver(std::shared_ptr<AudioOutput> device);
    bool handedOver() const { return device_ != nullptr; }

    void SetVolume(VoiceId voice, float volume) override { Current().SetVolume(OnDevice(voice), volume); }
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void StopAll() override;
    int PlayingCount() const override { return Current().PlayingCount(); }

protected:
    VoiceId Start(const ClipRef& clip, float volume, bool loop) override;

private:
    static VoiceId PlayOn(AudioOutput& out, const ClipRef& clip, float volume, bool loop);
    AudioOutput& Current() const { return device_ ? *device_ : static_cast<AudioOutput&>(*silent_); }
    // The device's id of a voice handed over, else the id itself (ids are unique
    // across outputs, so the two kinds never meet).
    VoiceId OnDevice(VoiceId voice) const;

    std::unique_ptr<NullAudioOutput> silent_;
    std::shared_ptr<AudioOutput> device_;
    mutable std::map<VoiceId, VoiceId> moved_;  // only the voices handed over
};

// The runtime's clock for sound: unscaled time, since a speaker goes on playing
// while the game's time scale is 0. Headless runs advance it by their fixed step.
NullAudioOutput::Clock RuntimeAudioClock(Runtime& runtime);

// Makes `output` the runtime's audio output, replacing any earlier one.
AudioOutput& InstallAudioOutput(Runtime& runtime, std::shared_ptr<AudioOutput> output);
// A silent output on the runtime's clock, until the app opens a sound device.
void InstallSilentAudio(Runtime& runtime);

}  // namespace rw
