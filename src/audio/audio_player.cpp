/*
 * Plays sound effects as one-shots on a source found on the component's own object and ramps a
 * separate music source with coroutines. OnCreate loads the stored volumes, finds the effects
 * source and starts the music fade, so an effect asked for before it runs has no source to play
 * on. Effects are scaled by audioVolume at the moment they play, while music takes its level
 * directly from musicVolume. Both volume setters write to the preferences at once.
 */
#include "audio/audio_player.h"

#include "platform/audio/audio_source.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/ui/widgets.h"

namespace rw {

void AudioPlayer::OnCreate() {
    PreferencesStore& prefs = runtime().prefs();
    audioVolume = prefs.GetFloat(AUDIO_VOLUME_PREF_KEY, 1.0f);
    musicVolume = prefs.GetFloat(MUSIC_VOLUME_PREF_KEY, 0.25f);
    // The sliders show the stored values; only a player's move stores new ones.
    if (audioSlider) audioSlider->SetValueWithoutNotify(audioVolume);
    if (musicSlider) musicSlider->SetValueWithoutNotify(musicVolume);
    audioSource = gameObject().GetComponent<AudioSource>();
    // Started after musicVolume is loaded, since the fade takes its target and its speed from it.
    StartRoutine(MusicFadeIn());
    blossomTimer = 0;
}

void AudioPlayer::Tick() {
    if (blossomTimer > 0) blossomTimer -= time().deltaTime;
}

// Dropoff is linear: volume 1 at distance 5 of 20 gives 1 * 15 / 20 = 0.75, and beyond 20 it gives
// 0. A maxDistance of 0 plays nothing, which also keeps the division from a zero divisor.
void AudioPlayer::PlayClip(const ClipRef& clip, float volume, float delay, bool dropoff, float distance,
                           float maxDistance) {
    if (dropoff) {
        if (maxDistance == 0) return;
        volume = distance > maxDistance ? 0.0f : volume * (maxDistance - distance) / maxDistance;
    }
    if (delay != 0) {
        StartRoutine(PlaySoundAfterDelay(clip, volume, delay));
        return;
    }
    if (audioSource && clip) audioSource->PlayOneShot(clip, volume * audioVolume);
}

void AudioPlayer::PlayRandomClip(const std::vector<ClipRef>& clips, float volume, float delay, bool dropoff,
                                 float distance, float maxDistance) {
    if (clips.empty()) return;
    // The result indexes the list unchecked, so this relies on Range leaving out its upper bound.
    int i = runtime().random().Range(0, static_cast<int>(clips.size()));
    PlayClip(clips[i], volume, delay, dropoff, distance, maxDistance);
}

// Takes the clip by value, because the routine outlives the call and a reference could dangle by
// the time the wait ends. The source is tested again after the wait, as it may have gone
// meanwhile.
Routine AudioPlayer::PlaySoundAfterDelay(ClipRef clip, float volume, float delay) {
    if (!audioSource) co_return;
    co_await WaitSeconds{delay};
    // The effects volume of the moment it plays, not of the call.
    if (audioSource && clip) audioSource->PlayOneShot(clip, volume * audioVolume);
}

void AudioPlayer::PlayButtonSound() {
    if (buttonClicks.empty()) return;
    int i = runtime().random().Range(0, static_cast<int>(buttonClicks.size()));
    if (audioSource && buttonClicks[i]) audioSource->PlayOneShot(buttonClicks[i], audioVolume);
}

void AudioPlayer::PlayCoinsSound() {
    if (audioSource && coinsSound) audioSource->PlayOneShot(coinsSound, audioVolume);
}

void AudioPlayer::PlayToggleSound() {
    if (audioSource && toggleClick) audioSource->PlayOneShot(toggleClick, audioVolume);
}

// Calls that come while the timer set by the last one is still running are dropped, not queued.
// With the default of 0.25 seconds that allows about four sounds a second.
void AudioPlayer::PlayBlossomSound() {
    if (blossomTimer > 0) return;
    if (audioSource && blossom) audioSource->PlayOneShot(blossom, audioVolume);
    blossomTimer = blossomCooldown;
}

void AudioPlayer::SetAudioVolume(float value) {
    audioVolume = value;
    runtime().prefs().SetFloat(AUDIO_VOLUME_PREF_KEY, value);
}

void AudioPlayer::SetMusicVolume(float value) {
    musicVolume = value;
    runtime().prefs().SetFloat(MUSIC_VOLUME_PREF_KEY, value);
    if (musicSource) musicSource->SetVolume(value);
}

void AudioPlayer::SetMusic(bool on) {
    if (on) {
        if (musicSource) musicSource->Play();
    } else {
        StartRoutine(MusicFadeOut());
    }
}

// Raises the volume by a quarter of the target per second: for 0.25 that is 0.0625 a second. The
// last step is clamped to the target. It does not start playback, it just moves the volume.
Routine AudioPlayer::MusicFadeIn() {
    if (musicSource) musicSource->SetVolume(0);
    co_await NextFrame{};
    if (musicVolume == 0) co_return;
    float currentVolume = 0;
    const float speed = musicVolume * 0.25f;  // always four seconds, whatever the target
    while (currentVolume < musicVolume) {
        currentVolume += time().deltaTime * speed;
        if (currentVolume >= musicVolume) currentVolume = musicVolume;
        if (musicSource) musicSource->SetVolume(currentVolume);
        co_await NextFrame{};
    }
}

// The timer is both the seconds left and the fraction of the volume: half a second in, a volume of
// 0.25 has come down to 0.125.
Routine AudioPlayer::MusicFadeOut() {
    float timer = 1;
    while (timer > 0) {
        if (musicSource) musicSource->SetVolume(musicVolume * timer);
        timer -= time().deltaTime;
        co_await NextFrame{};
    }
    if (musicSource) {
        musicSource->Stop();
        // Restored once stopped, because SetMusic(true) plays without a fade and would otherwise
        // start at the faded level.
        musicSource->SetVolume(musicVolume);
    }
}

}  // namespace rw
