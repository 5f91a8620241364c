/*
 * Holds the clips and sources that the play methods draw on, most of them public so that they can
 * be assigned from outside. The play methods return at once: delays and fades run as coroutines,
 * and Tick counts down the one cooldown. Sources, sliders and clips may be left unset, as the
 * methods test for them before use.
 */
#pragma once
// The one sound component of the game: sound effects as overlapping one-shots on
// one source, the background music on another, and the two saved volumes.
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace rw {

class AudioSource;
class Slider;

class AudioPlayer : public Component {
public:
    static constexpr const char* AUDIO_PLAYER_OBJECT_NAME = "AudioPlayer";
    static constexpr const char* AUDIO_VOLUME_PREF_KEY = "AudioVolume";
    static constexpr const char* MUSIC_VOLUME_PREF_KEY = "MusicVolume";

    // Assigned from outside, unlike audioSource, which OnCreate looks up on the component's own
    // object.
    Ref<AudioSource> musicSource;
    std::vector<ClipRef> buttonClicks;
    ClipRef win;
    ClipRef lose;
    ClipRef positiveCollectible;
    ClipRef toggleClick;
    ClipRef coinsSound;
    ClipRef successfulAction;
    ClipRef failedAction;
    ClipRef missleLaunch;
    ClipRef missleImpact;
    ClipRef enemyAttack;
    ClipRef transitionToFarm;
    ClipRef gatePass;
    ClipRef blossom;
    ClipRef waterCollected;
    ClipRef positiveActionGeneral;
    // Written once, in OnCreate. Later volume changes made through the setters do not move the
    // sliders.
    Ref<Slider> audioSlider;
    Ref<Slider> musicSlider;
    // Least time in seconds between two blossom sounds.
    float blossomCooldown = 0.25f;

    float AudioVolume() const { return audioVolume; }
    float MusicVolume() const { return musicVolume; }

    // The volume is a factor on top of the effects volume. Both distances count only when
    // distanceDropoff is true, and they must be in the same unit.
    void PlayClip(const ClipRef& audioClip, float volume = 1, float delayInSeconds = 0, bool distanceDropoff = false,
                  float distance = 0, float maxDistance = 20);
    void PlayRandomClip(const std::vector<ClipRef>& audioClips, float volume = 1, float delayInSeconds = 0,
                        bool distanceDropoff = false, float distance = 0, float maxDistance = 20);
    void PlayButtonSound();
    void PlayCoinsSound();
    void PlayToggleSound();
    void PlayBlossomSound();
    void SetAudioVolume(float value);
    void SetMusicVolume(float value);
    void SetMusic(bool on);

    void OnCreate() override;
    void Tick() override;

private:
    Routine MusicFadeIn();
    Routine MusicFadeOut();
    Routine PlaySoundAfterDelay(ClipRef audioClip, float volume, float delayInSeconds);

    Ref<AudioSource> audioSource;
    float audioVolume = 1;
    float musicVolume = 0.25f;
    // Seconds until PlayBlossomSound is heard again; zero or less means it is ready.
    float blossomTimer = 0;
};

}  // namespace rw
