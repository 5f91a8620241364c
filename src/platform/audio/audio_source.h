#pragma once
// A sound source on a scene object: its own clip (played, looped, stopped) and any
// number of overlapping one-shots. Sounds stop when the source stops being active
// and enabled, as when its object is destroyed or the scene reloads.
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/component.h"

namespace rw {

class AudioSource : public Component {
public:
    ClipRef clip;
    bool loop = false;
    bool playOnAwake = false;  // play `clip` each time the source becomes active and enabled

    // 0..1; applies at once to the clip and the one-shots that are playing (a one-shot
    // sounds at this volume times its own scale).
    float volume() const { return volume_; }
    void SetVolume(float volume);

    // Starts `clip` from the beginning, replacing its earlier play; one-shots go on.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Whether `clip`, started by Play, still sounds (one-shots do not count).
    bool isPlaying() const;

    // Plays `oneShot` once at volume × `volumeScale`, over whatever else plays.
    void PlayOneShot(const ClipRef& oneShot, float volumeScale = 1);
    int oneShotsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    AudioOutput& Output() const;
    void DropFinishedOneShots() const;

    float volume_ = 1;
    VoiceId voice_ = 0;
    mutable std::vector<OneShot> oneShots_;
};

}  // namespace rw
