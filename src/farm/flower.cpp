/*
 * Turns water into growth and growth into gold. Water only notes the dose of the frame; LateTick
 * spends it, raising the scale from 1 towards MaxGrowthScale, reporting blossoms to the game
 * controller and starting again from 1. Water beyond a blossom goes back to the beam.
 */
#include "farm/flower.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/audio_player.h"
#include "farm/water_beam.h"
#include "game/game_controller.h"
#include "platform/object.h"
#include "platform/render/particles.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace rw {

void Flower::OnFirstRun() {
    gameController = scene().FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    audioPlayer = scene().FindComponent<AudioPlayer>(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME);
    waterBeam = scene().FindComponent<WaterBeam>(WaterBeam::WATER_BEAM_OBJECT_NAME);
    psCooldown = audioPlayer ? audioPlayer->blossomCooldown : 0.25f;
    psTimer = 0;
    // The water that takes a flower from size 1 to its blossom: (5 - 1) / 0.2 = 20 with the
    // defaults.
    fullBlossomWaterDose = (MaxGrowthScale - 1) / waterToGrowthConversionRatio;
}

void Flower::Water(float dose) {
    // Replaces the dose, so of two calls in one frame the last one counts.
    waterDose = dose;
    wateredThisFrame = true;
}

void Flower::SetScale(float scale) {
    GrowthScale = scale;
    if (flowerMesh) flowerMesh->SetLocalScale(Vec3(scale));
}

void Flower::LateTick() {
    if (psTimer > 0) psTimer -= time().deltaTime;
    if (wateredThisFrame) {
        if (waterDose >= fullBlossomWaterDose) {
            // A dose worth whole blossoms counts them at once.
            // (bounded before the conversion: a dose set by hand may be any size)
            const double whole = std::floor(static_cast<double>(waterDose) / fullBlossomWaterDose);
            int t = static_cast<int>(std::min(whole, static_cast<double>(std::numeric_limits<int>::max())));
            if (gameController) gameController->FlowerBlossomed(FlowerIndex, t);
            // Of a dose of 45 at 20 a blossom, two are counted and 5 is left to grow with.
            waterDose -= fullBlossomWaterDose * static_cast<float>(t);
            blossomedThisFrame = true;
        }
        GrowthScale += waterDose * waterToGrowthConversionRatio;
        if (GrowthScale >= MaxGrowthScale) {
            // At ratio 0.2, overshooting 5 to 5.1 returns 0.5 water.
            if (waterBeam) waterBeam->water += (GrowthScale - MaxGrowthScale) / waterToGrowthConversionRatio;
            GrowthScale = 1;
            if (gameController) gameController->FlowerBlossomed(FlowerIndex, 1);
            blossomedThisFrame = true;
        }
        if (flowerMesh) flowerMesh->SetLocalScale(Vec3(GrowthScale));
        if (blossomedThisFrame) PlayPS();
    }
    blossomedThisFrame = false;
    wateredThisFrame = false;
}

void Flower::PlayPS() {
    // The cooldown limits the particles only; the sound is asked for on every call.
    if (psTimer <= 0) {
        if (BlossomPS) BlossomPS->Play();
        psTimer = psCooldown;
    }
    if (audioPlayer) audioPlayer->PlayBlossomSound();
}

}  // namespace rw
