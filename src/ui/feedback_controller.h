#pragma once
// Feedback on every hit and gain of a run: the value of a crossed gate or a droplet
// floats up from the character; a hit shakes the camera and flashes the screen red;
// a defeated enemy bursts; a won level throws confetti; on the result panel the
// coins fly to the gold counter and it counts up to the new total. Each event also
// plays its short vibration.
//
// It only draws and vibrates: nothing of the game's rules reads what it does, and it
// draws no numbers from the runtime's random source.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "player/run_events.h"

namespace rw {

class Camera;
class CameraController;
class Canvas;
class GameController;
class Image;
class ParticleSystem;
class RectTransform;
class Text;

class FeedbackController : public Component {
public:
    // Laid out on screen canvases, anchored at their top left: the confetti and the
    // coins on `canvas`, the pop-ups on `popupCanvas`; each shown only while busy.
    Ref<Canvas> canvas;
    Ref<GameObject> popupCanvas;
    std::vector<Ref<Text>> popups;  // reused oldest first
    Ref<Image> hitFlash;            // over the whole screen, clear until a hit
    std::vector<Ref<ParticleSystem>> defeatBursts;
    std::vector<Ref<Image>> confetti;
    std::vector<Ref<Image>> coins;
    Ref<RectTransform> coinsFrom;  // the result panel's total
    Ref<RectTransform> coinsTo;    // the gold counter's coin
    Ref<Text> goldText;            // the gold counter

    float popupSeconds = 0.9f;
    float popupRise = 220;  // canvas units
    float flashSeconds = 0.45f;
    float flashAlpha = 0.45f;
    float shakeSeconds = 0.35f;
    float shakeAmplitude = 0.22f;
    float coinsDelay = 1.0f;  // after the level ends: the panel has grown in
    float coinSeconds = 0.6f;
    float coinStagger = 0.07f;
    float confettiSeconds = 2.4f;

    void OnFirstRun() override;
    void LateTick() override;

    // Read-only views for tests.
    int popupsShown() const { return popupsShown_; }
    const std::string& lastPopup() const { return lastPopup_; }
    int burstsPlayed() const { return burstsPlayed_; }
    bool flashing() const { return flashLeft_ > 0; }
    bool confettiFlying() const { return confettiLeft_ > 0; }
    bool coinsFlying() const { return coinsStarted_ && !coinsDone_; }
    bool coinsDone() const { return coinsDone_; }

private:
    struct Popup {
        Vec2 start{0};  // canvas units
        float age = 0;
        bool live = false;
        Color color{1};
    };
    struct Piece {
        Vec2 position{0}, velocity{0};
        float spin = 0, phase = 0;
    };

    void OnRunEvent(const RunEvents::Event& e);
    void ShowPopup(const RunEvents::Event& e);
    void Vibrate(RunEvents::Kind kind);
    void AnimatePopups(float dt);
    void AnimateFlash(float dt);
    void WatchTheEnd(float dt);
    void ThrowConfetti();
    void AnimateConfetti(float dt);
    void AnimateCoins(float dt);
    float Random01();
    Vec2 ToCanvas(Vec3 world);

    Ref<GameController> gameController;
    Ref<CameraController> cameraController;
    Ref<Camera> camera_;
    Ref<GameObject> flashShown_;  // what shows the flash: its canvas
    std::vector<Popup> popupState_;
    std::size_t popupsLive_ = 0;  // of popupState_: most frames show none
    std::vector<Piece> pieces_;
    std::size_t nextPopup_ = 0, nextBurst_ = 0;
    int popupsShown_ = 0, burstsPlayed_ = 0;
    std::string lastPopup_;
    float flashLeft_ = 0;
    float confettiLeft_ = 0;
    double lastBlossomBuzz_ = -1;
    // The end of the level.
    float sinceEnd_ = -1;
    bool confettiThrown_ = false, coinsStarted_ = false, coinsDone_ = false;
    float coinsAge_ = 0;
    int goldBefore_ = 0, goldAfter_ = 0, coinsArrived_ = 0;
    std::uint32_t seed_ = 0x2545F491u;
};

}  // namespace rw
