/*
 * Play checks the clip, clamps the volume and passes both to the output's own Start, then records
 * what really started. The null output keeps voices in a map and drops the ended ones whenever it
 * is asked about them, so it needs no update call. The deferred output forwards to a null output
 * until HandOver gives it a device, and from then on translates the ids of voices moved across.
 * The functions at the end put an output into the runtime as its service.
 */
#include "platform/audio/audio_output.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/log.h"
#include "platform/runtime.h"

namespace rw {

// One counter serves every output that calls this, and it starts at 1 because 0 means that nothing
// started.
VoiceId AudioOutput::NextVoiceId() {
    static std::atomic<VoiceId> next{1};
    return next++;
}

// NaN is tested first because std::clamp would let it through: its comparisons with NaN are false.
float AudioOutput::ClampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

VoiceId AudioOutput::Play(const ClipRef& clip, float volume, bool loop) {
    if (!clip) {
        log::Warning("audio: asked to play a missing clip");
        return 0;
    }
    // Asks for the stated length, not the samples, so a clip that loads on first use stays
    // unloaded.
    if (clip->frames() == 0) {
        log::Warning("audio: clip \"" + clip->name() + "\" is empty");
        return 0;
    }
    const float clamped = ClampVolume(volume);
    VoiceId id = Start(clip, clamped, loop);
    // A refused start is left out of both lists, which keeps their entries in step.
    if (id) {
        played_.push_back(clip->name());
        playedVolumes_.push_back(clamped);
    }
    return id;
}

NullAudioOutput::NullAudioOutput(Clock clock) : clock_(std::move(clock)) {}

VoiceId NullAudioOutput::Start(const ClipRef& clip, float volume, bool loop) {
    DropEnded();
    VoiceId id = NextVoiceId();
    // With no clock, time stays at 0 and the voice lasts until it is stopped.
    voices_[id] = Voice{id, clip, volume, loop, clock_ ? clock_() : 0.0};
    return id;
}

bool NullAudioOutput::Ended(const Voice& v) const {
    if (v.loop) return false;
    // A 0.5 s clip started at 2.0 ends at 2.5; a clock reading 2.4999999999 already counts.
    const double now = clock_ ? clock_() : 0.0;
    // A frame clock that sums 1/60 s steps lands a hair short of the exact length.
    return now - v.start + 1e-9 >= v.clip->length();
}

void NullAudioOutput::DropEnded() const {
    std::erase_if(voices_, [this](const auto& kv) { return Ended(kv.second); });
}

// The pointer leads into the map and holds only until that voice is erased.
NullAudioOutput::Voice* NullAudioOutput::Live(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    if (Ended(it->second)) {
        voices_.erase(it);
        return nullptr;
    }
    return &it->second;
}

void NullAudioOutput::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Live(voice)) v->volume = ClampVolume(volume);
}

void NullAudioOutput::Stop(VoiceId voice) { voices_.erase(voice); }

std::vector<NullAudioOutput::Voice> NullAudioOutput::Playing() const {
    DropEnded();
    std::vector<Voice> out;
    for (const auto& [id, v] : voices_) out.push_back(v);  // ids rise with each start
    return out;
}

int NullAudioOutput::PlayingCount() const {
    DropEnded();
    return static_cast<int>(voices_.size());
}

DeferredAudioOutput::DeferredAudioOutput(NullAudioOutput::Clock clock)
    : silent_(std::make_unique<NullAudioOutput>(std::move(clock))) {}

// Voices are copied out before the silent output is emptied. If silent voice 5 restarts as 9,
// moved_[5] = 9 lets callers go on using 5. A voice the device refuses gets no entry.
void DeferredAudioOutput::HandOver(std::shared_ptr<AudioOutput> device) {
    if (device_ || !device) return;
    for (const NullAudioOutput::Voice& v : silent_->Playing())
        if (VoiceId id = PlayOn(*device, v.clip, v.volume, v.loop)) moved_[v.id] = id;
    silent_->StopAll();
    device_ = std::move(device);
}

VoiceId DeferredAudioOutput::PlayOn(AudioOutput& out, const ClipRef& clip, float volume, bool loop) {
    const VoiceId id = out.Play(clip, volume, loop);
    out.ClearPlayed();  // what was played is counted here, once
    return id;
}

VoiceId DeferredAudioOutput::OnDevice(VoiceId voice) const {
    auto it = moved_.find(voice);
    return it == moved_.end() ? voice : it->second;
}

VoiceId DeferredAudioOutput::Start(const ClipRef& clip, float volume, bool loop) {
    // A handed-over voice that has ended is forgotten with the next start.
    if (device_) std::erase_if(moved_, [this](const auto& kv) { return !device_->IsPlaying(kv.second); });
    return PlayOn(Current(), clip, volume, loop);
}

void DeferredAudioOutput::Stop(VoiceId voice) {
    // The id is translated before its entry goes; the other way round the device would be asked to
    // stop an id it did not give out.
    Current().Stop(OnDevice(voice));
    moved_.erase(voice);
}

bool DeferredAudioOutput::IsPlaying(VoiceId voice) const { return Current().IsPlaying(OnDevice(voice)); }

void DeferredAudioOutput::StopAll() {
    Current().StopAll();
    moved_.clear();
}

// The clock refers to the runtime, which must outlive it.
NullAudioOutput::Clock RuntimeAudioClock(Runtime& runtime) {
    return [&runtime] { return runtime.time().unscaledTime; };
}

AudioOutput& InstallAudioOutput(Runtime& runtime, std::shared_ptr<AudioOutput> output) {
    // Ids from the old output mean nothing to the new one, so its voices could not be stopped
    // through the service later.
    if (runtime.HasService<AudioOutput>()) runtime.Service<AudioOutput>().StopAll();
    return runtime.AddService<AudioOutput>(std::move(output));
}

void InstallSilentAudio(Runtime& runtime) {
    InstallAudioOutput(runtime, std::make_shared<NullAudioOutput>(RuntimeAudioClock(runtime)));
}

}  // namespace rw
