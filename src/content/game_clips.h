#pragma once
// Every sound of the game. They are synthesised once, when the game is built, into
// WAV files that the game reads as it plays them. Each clip is named as the slot that
// holds it, which is also the name the played-sounds record shows (and its file's).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace rw {

struct GameClips {
    // Played once.
    std::vector<ClipRef> buttonClicks;  // "buttonClick1".. variants, one picked per click
    ClipRef toggleClick;
    ClipRef win;                    // a short rising jingle
    ClipRef lose;                   // a falling sting
    ClipRef coinsSound;             // two coins
    ClipRef failedAction;           // a low double buzz
    ClipRef successfulAction;
    ClipRef positiveActionGeneral;  // a soft chord
    ClipRef positiveCollectible;
    ClipRef missleLaunch;           // a watery whoosh
    ClipRef missleImpact;           // a splash with a thump
    ClipRef enemyAttack;            // the blow that knocks the character down
    ClipRef transitionToFarm;       // a rising sweep with a climbing arpeggio
    ClipRef gatePass;               // a two-note chime for an adding gate
    ClipRef gatePassMultiply;       // a brighter four-note chime for a multiplying gate
    ClipRef blossom;                // a sparkle
    ClipRef waterCollected;         // a droplet's plink
    // Looping.
    ClipRef missleCharge;  // an endlessly rising tone over bubbling water
    ClipRef hover;         // a soft hum
    ClipRef beamEnd;       // water spraying
    ClipRef music;         // eight bars over four chords, stereo

    std::vector<ClipRef> All() const;
    std::vector<ClipRef> Loops() const { return {missleCharge, hover, beamEnd, music}; }
    // The clip of that name, or null.
    ClipRef Find(std::string_view name) const;
};

// Synthesises every clip. Deterministic: the same samples on every run.
GameClips MakeGameClips();
// The clips from the files in `folder` (NAME.wav): headers now, samples on first use.
// A missing or damaged file costs one log line and that clip is made instead; a
// missing folder one line and every clip made.
GameClips LoadGameClips(const std::filesystem::path& folder);
// Writes every clip to `folder` as NAME.wav, making the folder. One line on failure.
std::string WriteGameClips(const GameClips& clips, const std::filesystem::path& folder);

}  // namespace rw
