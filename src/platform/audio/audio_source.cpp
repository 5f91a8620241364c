/*
 * Plays sounds for a scene object through the runtime's audio output, holding nothing but voice
 * ids. One id belongs to the clip, with 0 for none, and a list holds the one-shots with their
 * scales. The output does not report endings, so the source asks it about each one-shot and prunes
 * the list when it is next used. Disabling the source stops both kinds.
 */
#include "platform/audio/audio_source.h"

#include "platform/log.h"
#include "platform/object.h"
#include "platform/runtime.h"

namespace rw {

// Looked up on each use, so a replaced output is picked up.
AudioOutput& AudioSource::Output() const { return runtime().Service<AudioOutput>(); }

void AudioSource::SetVolume(float volume) {
    volume_ = AudioOutput::ClampVolume(volume);
    if (!voice_ && oneShots_.empty()) return;
    AudioOutput& out = Output();
    if (voice_) out.SetVolume(voice_, volume_);
    DropFinishedOneShots();
    for (const OneShot& s : oneShots_) out.SetVolume(s.voice, volume_ * s.scale);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        log::Warning("audio source on \"" + gameObject().name() + "\" is not active; nothing plays");
        return;
    }
    if (!clip) {
        log::Warning("audio source on \"" + gameObject().name() + "\" has no clip to play");
        return;
    }
    AudioOutput& out = Output();
    // Once voice_ is overwritten, nothing here could stop the earlier voice.
    if (voice_) out.Stop(voice_);
    voice_ = out.Play(clip, volume_, loop);
}

void AudioSource::Stop() {
    // A source that has started nothing returns before it needs an output.
    if (!voice_ && oneShots_.empty()) return;
    AudioOutput& out = Output();
    if (voice_) out.Stop(voice_);
    voice_ = 0;
    for (const OneShot& s : oneShots_) out.Stop(s.voice);
    oneShots_.clear();
}

// voice_ keeps its id after the clip has run out, so the output has to be asked.
bool AudioSource::isPlaying() const { return voice_ && Output().IsPlaying(voice_); }

void AudioSource::PlayOneShot(const ClipRef& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        log::Warning("audio source on \"" + gameObject().name() + "\" is not active; nothing plays");
        return;
    }
    DropFinishedOneShots();
    // The scale is kept unclamped: at volume 0.5 and scale 3 the voice starts at 1, and
    // SetVolume(0.2) then asks for 0.6.
    if (VoiceId v = Output().Play(oneShot, volume_ * volumeScale, false)) oneShots_.push_back({v, volumeScale});
}

int AudioSource::oneShotsPlaying() const {
    DropFinishedOneShots();
    return static_cast<int>(oneShots_.size());
}

void AudioSource::DropFinishedOneShots() const {
    if (oneShots_.empty()) return;
    AudioOutput& out = Output();
    std::erase_if(oneShots_, [&out](const OneShot& s) { return !out.IsPlaying(s.voice); });
}

void AudioSource::OnEnable() {
    // Testing the clip here spares a source without one the warning in Play.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace rw
