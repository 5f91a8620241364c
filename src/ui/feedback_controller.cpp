/*
 * Turns run events and the end of a level into effects: floating texts, vibration, a screen flash
 * with camera shake, particle bursts, confetti and coins flying to the gold counter. Event
 * handlers only start an effect by filling in state such as ages and time left; LateTick then
 * advances that state each frame and writes it to the scene objects. Texts, confetti and coins
 * come from lists of existing objects that are switched on and off, never created here. OnFirstRun
 * has to come first, since it subscribes to the events and sizes the popup state to match its
 * list.
 */
#include "ui/feedback_controller.h"

#include <algorithm>
#include <cmath>

#include "game/game_controller.h"
#include "game/saved_progress.h"
#include "platform/camera.h"
#include "platform/haptics.h"
#include "platform/object.h"
#include "platform/render/particles.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "player/camera_controller.h"
#include "ui/settings_menu_controller.h"

namespace rw {

namespace {

constexpr Color kGain{0.45f, 1.0f, 0.45f, 1};
constexpr Color kLoss{1.0f, 0.42f, 0.40f, 1};
constexpr Color kTimes{1.0f, 0.85f, 0.25f, 1};
constexpr Color kDroplet{0.55f, 0.85f, 1.0f, 1};

RectTransform* RectOf(Component* c) { return c ? c->gameObject().GetComponent<RectTransform>() : nullptr; }

// Does nothing for a null component or one without a RectTransform, so callers need not check.
void PlaceAt(Component* c, Vec2 canvasPoint) {
    if (RectTransform* r = RectOf(c)) r->anchoredPosition = canvasPoint;
}

// Falls back to the canvas origin when the transform yields no rectangle.
Vec2 CentreOf(const RectTransform& r, const Screen& screen) {
    std::optional<Rect> rect = r.CanvasRect(screen);
    return rect ? rect->center() : Vec2(0);
}

// Eases in and out: 0.25 gives about 0.16, 0.5 gives 0.5. It doesn't clamp, so callers must keep t
// within 0 to 1.
float Smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

void FeedbackController::OnFirstRun() {
    Scene& s = scene();
    gameController = s.FindComponent<GameController>(GameController::GAME_CONTROLLER_OBJECT_NAME);
    SettingsMenuController::ApplyVibration(runtime());
    // A main camera without a CameraController is accepted: hits then flash and vibrate but don't
    // shake.
    if (Camera* cam = Camera::Main(s)) cameraController = cam->gameObject().GetComponent<CameraController>();
    if (RunEvents* events = s.FindComponent<RunEvents>(RunEvents::RUN_EVENTS_OBJECT_NAME))
        events->Listen([this](const RunEvents::Event& e) { OnRunEvent(e); });
    // Entry i here belongs to popups[i]. AnimatePopups indexes popups by the size of this list, so
    // popups must not shrink afterwards.
    popupState_.assign(popups.size(), Popup{});
    popupsLive_ = 0;
    for (auto& p : popups)
        if (p) p->gameObject().SetActive(false);
    // The flash's whole root canvas is hidden, not just the image; AnimateFlash switches the same
    // object back on.
    if (hitFlash)
        if (Canvas* root = Canvas::RootOf(hitFlash->gameObject())) root->gameObject().SetActive(false);
    if (canvas) canvas->gameObject().SetActive(false);
    if (popupCanvas) popupCanvas->SetActive(false);
    for (auto& c : confetti)
        if (c) c->gameObject().SetActive(false);
    for (auto& c : coins)
        if (c) c->gameObject().SetActive(false);
}

void FeedbackController::OnRunEvent(const RunEvents::Event& e) {
    using Kind = RunEvents::Kind;
    Vibrate(e.kind);
    switch (e.kind) {
        case Kind::Gate:
        case Kind::Droplet: ShowPopup(e); break;
        case Kind::Hit:
            // A second hit during a flash restarts it at full length instead of adding to it.
            flashLeft_ = flashSeconds;
            if (cameraController) cameraController->Shake(shakeSeconds, shakeAmplitude);
            break;
        case Kind::EnemyDefeated:
            if (!defeatBursts.empty()) {
                // Bursts are taken in turn, so defeats close together can show at once. The index
                // moves on even past an empty slot, which would otherwise block the later ones.
                if (ParticleSystem* ps = defeatBursts[nextBurst_ % defeatBursts.size()].get()) {
                    ps->gameObject().SetPosition(e.position + axis::up * 0.8f);
                    ps->Play();
                    ++burstsPlayed_;
                }
                ++nextBurst_;
            }
            break;
        case Kind::MissileLaunch:
        case Kind::Blossom: break;
    }
}

// Short and light for what is gained, longer and full for a hit. Blossoms come many
// at once at the farm: one pulse for those of a tenth of a second.
void FeedbackController::Vibrate(RunEvents::Kind kind) {
    Haptics& haptics = runtime().Service<Haptics>();
    using Kind = RunEvents::Kind;
    switch (kind) {
        case Kind::Gate: haptics.Play("gate", 25, 0.5f); break;
        case Kind::Droplet: haptics.Play("droplet", 15, 0.3f); break;
        case Kind::MissileLaunch: haptics.Play("launch", 30, 0.6f); break;
        case Kind::Hit: haptics.Play("hit", 120, 1.0f); break;
        case Kind::Blossom: {
            const double now = time().time;
            // A negative time means no pulse has been played yet. Skipped blossoms leave the
            // stored time alone, so a steady stream still pulses about every tenth of a second.
            if (lastBlossomBuzz_ >= 0 && now - lastBlossomBuzz_ < 0.1) break;
            lastBlossomBuzz_ = now;
            haptics.Play("blossom", 40, 0.7f);
            break;
        }
        case Kind::EnemyDefeated: break;
    }
}

void FeedbackController::ShowPopup(const RunEvents::Event& e) {
    if (popups.empty()) return;
    // Slots are reused in a ring: when every text is in use, the one shown longest ago is taken
    // over.
    const std::size_t i = nextPopup_++ % popups.size();
    Text* t = popups[i].get();
    if (!t) return;
    // A droplet is coloured by its kind, anything else by the start of its text: "-5" is a loss,
    // "+5" a gain, and "x2" falls through to the last colour.
    Color c = e.kind == RunEvents::Kind::Droplet ? kDroplet
              : e.text.rfind("-", 0) == 0        ? kLoss
              : e.text.rfind("+", 0) == 0        ? kGain
                                                 : kTimes;
    // Starts over the character's head (above its water label) and rises on the
    // screen from there, whatever the camera does meanwhile.
    if (!popupState_[i].live) ++popupsLive_;
    popupState_[i] = Popup{ToCanvas(e.position + axis::up * 3.1f), 0, true, c};
    t->SetText(e.text);
    t->color = c;
    t->gameObject().SetActive(true);
    ++popupsShown_;
    lastPopup_ = e.text;
}

// Screen pixels divided by the canvas scale give canvas units: at scale 2, pixel 600 becomes 300.
// Without a camera or canvas the result is the origin.
Vec2 FeedbackController::ToCanvas(Vec3 world) {
    if (!camera_) camera_ = Camera::Main(scene());
    Camera* cam = camera_.get();
    if (!cam || !canvas) return Vec2(0);
    const Screen& screen = runtime().screen();
    const Vec3 p = cam->WorldToScreenPoint(world, screen.width, screen.height);
    const float k = canvas->ScaleFactor(screen);
    return k > 0 ? Vec2(p.x, p.y) / k : Vec2(p.x, p.y);
}

// WatchTheEnd runs before the confetti and coin steps, so what it starts is placed in the same
// frame. The canvases are switched last, from the updated state, so they appear with their content
// in position and go off in the frame the last effect ends.
void FeedbackController::LateTick() {
    const float dt = time().deltaTime;
    if (popupsLive_ > 0) AnimatePopups(dt);
    AnimateFlash(dt);
    WatchTheEnd(dt);
    AnimateConfetti(dt);
    AnimateCoins(dt);
    if (canvas) {
        const bool busy = confettiLeft_ > 0 || coinsFlying();
        if (canvas->gameObject().activeSelf() != busy) canvas->gameObject().SetActive(busy);
    }
    if (popupCanvas) {
        const bool busy = popupsLive_ > 0;
        if (popupCanvas->activeSelf() != busy) popupCanvas->SetActive(busy);
    }
}

void FeedbackController::AnimatePopups(float dt) {
    for (std::size_t i = 0; i < popupState_.size(); ++i) {
        Popup& p = popupState_[i];
        if (!p.live) continue;
        Text* t = popups[i].get();
        p.age += dt;
        // A text object that has gone also ends its popup, which keeps the live count right.
        if (!t || p.age >= popupSeconds) {
            p.live = false;
            --popupsLive_;
            if (t) t->gameObject().SetActive(false);
            continue;
        }
        const float f = p.age / popupSeconds;
        // Rising as it fades; a quick pop in at the start.
        Vec2 at = p.start - Vec2(0, popupRise * Smooth(f));
        PlaceAt(t, at);
        const float grow = f < 0.15f ? 0.6f + 0.4f * (f / 0.15f) * 1.15f : 1.0f + 0.15f * std::max(0.0f, 1 - (f - 0.15f) * 4);
        t->gameObject().SetLocalScale(Vec3(grow, grow, 1));
        t->color = p.color;
        // Opaque for the first 60 percent of its life, then a linear fade: at f = 0.8 alpha is
        // 0.5.
        t->color.a = f < 0.6f ? 1 : 1 - (f - 0.6f) / 0.4f;
    }
}

void FeedbackController::AnimateFlash(float dt) {
    if (!hitFlash) return;
    const bool on = flashLeft_ > 0;
    // The flash has a canvas of its own, shown only while it fades.
    if (!flashShown_) {
        Canvas* root = Canvas::RootOf(hitFlash->gameObject());
        // Looked up once and kept; with no root canvas the image's own object is switched instead.
        flashShown_ = root ? &root->gameObject() : &hitFlash->gameObject();
    }
    if (flashShown_->activeSelf() != on) flashShown_->SetActive(on);
    if (!on) return;
    // Alpha is set before the time is taken off, so a new flash starts at the full flashAlpha.
    // flashLeft_ is above zero here, and as it starts from flashSeconds, a zero flashSeconds never
    // reaches this division.
    hitFlash->color.a = flashAlpha * flashLeft_ / flashSeconds;
    flashLeft_ -= dt;
}

// The end of a level: confetti over a won level's ribbon, then the coins of the total
// fly to the counter.
void FeedbackController::WatchTheEnd(float dt) {
    if (!gameController || gameController->CurrentGameState != GameState::End) return;
    // A negative sinceEnd_ marks the first frame of the end state. Nothing here makes it negative
    // again, so confetti and the gold figures are set up once.
    if (sinceEnd_ < 0) {
        sinceEnd_ = 0;
        // The active ribbon is the sign of a won level. It decides only the confetti; the coins
        // depend on the gold.
        const bool won = gameController->winRibbon && gameController->winRibbon->activeSelf();
        if (won) ThrowConfetti();
        goldBefore_ = runtime().prefs().GetInt(GameController::GOLD_PREF_KEY, 0);
        goldAfter_ = game::AddGold(goldBefore_, gameController->TotalGold());  // as the claim will bank it
        return;
    }
    sinceEnd_ += dt;
    if (!coinsStarted_ && sinceEnd_ >= coinsDelay) {
        coinsStarted_ = true;
        coinsAge_ = 0;
        coinsArrived_ = 0;
        // With no gold gained or no coin images the flight counts as finished at once, and the
        // counter text is left as it is.
        coinsDone_ = goldAfter_ == goldBefore_ || coins.empty();
    }
}

void FeedbackController::ThrowConfetti() {
    if (confetti.empty() || !canvas) return;
    const Rect area = canvas->CanvasRect(runtime().screen());
    pieces_.assign(confetti.size(), Piece{});
    for (std::size_t i = 0; i < confetti.size(); ++i) {
        Piece& p = pieces_[i];
        const bool left = i % 2 == 0;
        // From both upper corners of the panel, up and inwards.
        p.position = {area.center().x + (left ? -300.0f : 300.0f), area.min.y + area.size().y * 0.30f};
        // Canvas y grows downwards, so a negative y velocity goes up. A left piece with a random
        // value of 0.5 gets angle -0.425, which gives about 0.41 of its speed to the right and
        // 0.91 upwards.
        const float angle = (left ? -1.0f : 1.0f) * (0.15f + 0.55f * Random01());
        const float speed = 900 + 900 * Random01();
        p.velocity = {-std::sin(angle) * speed, -std::cos(angle) * speed};
        p.spin = 6 + 10 * Random01();
        p.phase = 6.28f * Random01();
        if (Image* c = confetti[i].get()) c->gameObject().SetActive(true);
    }
    confettiLeft_ = confettiSeconds;
    confettiThrown_ = true;
}

void FeedbackController::AnimateConfetti(float dt) {
    if (confettiLeft_ <= 0) return;
    confettiLeft_ -= dt;
    // The frame in which the time runs out still passes through the loop, to hide every piece.
    const bool over = confettiLeft_ <= 0;
    for (std::size_t i = 0; i < pieces_.size() && i < confetti.size(); ++i) {
        Image* c = confetti[i].get();
        if (!c) continue;
        if (over) {
            c->gameObject().SetActive(false);
            continue;
        }
        Piece& p = pieces_[i];
        p.velocity.y += 1500 * dt;
        // Exponential damping depends on elapsed time, not frame count: two steps of 1/60 second
        // slow a piece as much as one of 1/30.
        p.velocity *= std::exp(-1.6f * dt);  // air
        p.position += p.velocity * dt;
        p.phase += p.spin * dt;
        PlaceAt(c, p.position);
        // Tumbling: its width turns through zero as it flips over.
        c->gameObject().SetLocalScale(Vec3(std::cos(p.phase), 1, 1));
        // Full alpha until the last half second, then a fade: 0.25 seconds left gives 0.5.
        c->color.a = std::min(1.0f, confettiLeft_ / 0.5f);
    }
}

void FeedbackController::AnimateCoins(float dt) {
    if (!coinsStarted_ || coinsDone_) return;
    coinsAge_ += dt;
    const Screen& screen = runtime().screen();
    // Both ends are read again each frame, so the coins follow if the layout moves.
    const Vec2 from = coinsFrom ? CentreOf(*coinsFrom, screen) : Vec2(0);
    const Vec2 to = coinsTo ? CentreOf(*coinsTo, screen) : Vec2(0);
    int arrived = 0;
    for (std::size_t i = 0; i < coins.size(); ++i) {
        Image* c = coins[i].get();
        if (!c) continue;
        // Each coin starts coinStagger after the one before. With a stagger of 0.1 and a flight of
        // 0.5 seconds, coin 3 leaves at 0.3 and lands at 0.8; below 0 it is still waiting, from 1
        // on it has landed.
        const float t = (coinsAge_ - coinStagger * static_cast<float>(i)) / coinSeconds;
        const bool flying = t > 0 && t < 1;
        // Landed coins are counted afresh each frame, so a long frame in which several land is
        // still right.
        if (t >= 1) ++arrived;
        if (c->gameObject().activeSelf() != flying) c->gameObject().SetActive(flying);
        if (!flying) continue;
        const float e = Smooth(t);
        // A little arc to the side of the straight line.
        const Vec2 side = Vec2(-(to - from).y, (to - from).x) * 0.18f * std::sin(e * 3.14159f) *
                          (i % 2 == 0 ? 1.0f : -1.0f);
        PlaceAt(c, from + (to - from) * e + side);
        const float size = 1.0f - 0.35f * e;
        c->gameObject().SetLocalScale(Vec3(size, size, 1));
    }
    if (arrived != coinsArrived_ && goldText) {
        coinsArrived_ = arrived;
        // The counter rises by each landed coin's share, in whole numbers: from 100 to 150 with 8
        // coins, 3 landed show 100 + 150 / 8 = 118. The product is taken in long long so that
        // large totals don't overflow.
        const long long shown =
            goldBefore_ + (static_cast<long long>(goldAfter_) - goldBefore_) * arrived / static_cast<long long>(coins.size());
        goldText->SetText(std::to_string(arrived >= static_cast<int>(coins.size()) ? goldAfter_ : shown));
    }
    if (arrived >= static_cast<int>(coins.size())) coinsDone_ = true;
}

float FeedbackController::Random01() {
    // xorshift32: the confetti's own numbers, so that the runtime's stay as they were.
    seed_ ^= seed_ << 13;
    // Shifts and xors turn a zero seed into zero again, so seed_ must start as something else.
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result can be 0 but
    // never reaches 1.
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

}  // namespace rw
