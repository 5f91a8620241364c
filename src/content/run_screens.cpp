#include "content/run_screens.h"

#include <string>

#include "audio/audio_player.h"
#include "content/ui_kit.h"
#include "game/game_controller.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/texture.h"
#include "player/run_events.h"
#include "ui/feedback_controller.h"
#include "ui/hints_controller.h"
#include "ui/pause_menu_controller.h"
#include "ui/run_hud_controller.h"

namespace rw::content {

using namespace ui;
namespace pal = ui::palette;

namespace {

constexpr Color kPlate{0.10f, 0.16f, 0.35f, 0.6f};

// The bar across the top: a track, a fill from its left, the level's number in a
// disc at each end.
void BuildProgressBar(Scene& s, GameObject& canvas, RunHudController& hud) {
    constexpr float kWidth = 640, kHeight = 40, kDisc = 92;
    GameObject& bar = MakeBox(s, canvas, "LevelProgressBar", kTop, {0, 250}, {kWidth + 2 * kDisc, kDisc});
    hud.bar = &bar;
    Image& track = MakeImage(s, bar, "LevelProgressTrack", kCentre, {0, 0}, {kWidth + 40, kHeight}, kPlate, kHeight / 2);
    track.outlineWidth = 4;
    track.outlineColor = {1, 1, 1, 0.85f};
    Image& fill = MakeImage(s, track.gameObject(), "LevelProgressFill", {0, 0.5f}, {0, 0}, {kHeight, kHeight - 12},
                            pal::kWater, (kHeight - 12) / 2);
    fill.shade = -0.4f;
    RectTransform* r = fill.gameObject().GetComponent<RectTransform>();
    r->pivot = {0, 0.5f};
    r->anchoredPosition = {6, 0};
    hud.fill = r;
    hud.fillWidth = kWidth + 40 - 12;
    hud.fillMinWidth = kHeight - 12;
    auto disc = [&](const std::string& name, float x, Color color) -> Text& {
        Image& d = MakeImage(s, bar, name + "Disc", {x, 0.5f}, {0, 0}, {kDisc, kDisc}, color, kDisc / 2);
        d.shade = 0.5f;
        d.outlineWidth = 5;
        d.outlineColor = {1, 1, 1, 0.95f};
        return MakeText(s, d.gameObject(), name, kCentre, {0, 0}, {kDisc - 12, kDisc - 16}, "1", 48);
    };
    hud.levelText = &disc("LevelProgressLevelText", 0.06f, pal::kWater);
    hud.nextLevelText = &disc("LevelProgressNextText", 0.94f, pal::kGo);
}

void BuildPause(Scene& s, GameController& gc, AudioPlayer* audio, GameObject& hudCanvas) {
    // A picture that the pause controller watches for taps rather than a Button: a
    // run then has no live button for the UI to follow the steering finger over.
    Image& pauseButton = MakeImage(s, hudCanvas, "PauseButton", kTopLeft, {105, 110}, {130, 110}, kPlate, 55);
    pauseButton.shade = 0.6f;
    pauseButton.shadow = 9;
    // Two bars: the sign for pause.
    for (float x : {-17.0f, 17.0f}) {
        Image& bar = MakeImage(s, pauseButton.gameObject(), x < 0 ? "PauseBarLeft" : "PauseBarRight", kCentre, {x, 0},
                               {20, 56}, pal::kWhite, 6);
        bar.shadow = 3;
    }
    pauseButton.gameObject().SetActive(false);

    // The controller stands apart from its canvas, which is shown only while paused.
    PauseMenuController& pause = s.CreateObject("PauseMenu").AddComponent<PauseMenuController>();
    GameObject& canvas = MakeCanvas(s, "PauseCanvas", 40);
    pause.pauseButton = &pauseButton.gameObject();
    pause.audioPlayer = audio;
    GameObject& panel = MakeFill(s, canvas, "PausePanel");
    MakeBackdrop(s, panel, "PausePanelBackdrop");
    Image& card = MakeImage(s, panel, "PausePanelCard", kCentre, {0, 0}, {800, 900}, pal::kCard, 60);
    card.shadow = 28;
    MakeText(s, card.gameObject(), "PausePanelTitle", kTop, {0, 120}, {680, 130}, "Paused", 96, pal::kInk);
    GameObject& c = card.gameObject();
    Button& resume = MakeButton(s, c, "ResumeButton", kTop, {0, 330}, {560, 170}, "Resume", pal::kGo, 80);
    Button& restart = MakeButton(s, c, "RestartButton", kTop, {0, 530}, {560, 150}, "Restart", pal::kPrimary, 64);
    Button& menu = MakeButton(s, c, "PauseMenuButton", kTop, {0, 720}, {560, 150}, "Menu", pal::kWater, 64);
    PauseMenuController* p = &pause;
    resume.onClick.Add([p] { p->Resume(); });
    restart.onClick.Add([p] { p->Restart(); });
    menu.onClick.Add([p] { p->BackToMenu(); });
    pause.pausePanel = &canvas;
    canvas.SetActive(false);
}

void BuildHints(Scene& s) {
    // Shown only while a hint is: an idle canvas costs the pointer's look-ups nothing.
    HintsController& hints = s.CreateObject("Hints").AddComponent<HintsController>();
    GameObject& canvas = MakeCanvas(s, "HintsCanvas", 14);
    hints.canvas = &canvas;

    // Over the middle of the farm, where the watering view shows it.
    GameObject& farm = MakeBox(s, canvas, "FarmHint", kCentre, {0, 80}, {700, 520});
    Image& plate = MakeImage(s, farm, "FarmHintPlate", kTop, {0, 70}, {620, 130}, {0.12f, 0.45f, 0.95f, 0.9f}, 65);
    plate.shadow = 14;
    plate.outlineWidth = 5;
    MakeText(s, plate.gameObject(), "FarmHintText", kCentre, {0, 0}, {580, 110}, "Hold to water", 72);
    // A pointing hand (a text glyph), pressing down on the farm.
    GameObject& holder = MakeBox(s, farm, "FarmHintHandHolder", kTop, {0, 330}, {240, 240});
    Image& touch = MakeImage(s, holder, "FarmHintTouch", kTop, {0, 20}, {90, 90}, {1, 1, 1, 0.55f}, 45);
    touch.outlineWidth = 6;
    touch.outlineColor = {1, 1, 1, 0.9f};
    GameObject& hand = MakeBox(s, holder, "FarmHintHand", kCentre, {0, 0}, {240, 240});
    MakeText(s, hand, "FarmHintHandGlyph", kCentre, {-14, 20}, {240, 240}, "\xE2\x98\x9D", 200, pal::kWhite, true);
    hints.farmHint = &farm;
    hints.farmHand = &hand;
    farm.SetActive(false);

    // Low on the screen, clear of the path ahead.
    Image& enemy = MakeImage(s, canvas, "EnemyHint", kBottom, {0, -330}, {960, 260}, {0.93f, 0.30f, 0.32f, 0.9f}, 50);
    enemy.shade = 0.4f;
    enemy.shadow = 16;
    enemy.outlineWidth = 6;
    enemy.outlineColor = {1, 1, 1, 0.9f};
    MakeText(s, enemy.gameObject(), "EnemyHintText", kCentre, {0, 0}, {900, 230},
             "A missile beats an enemy\nof its level or lower.\nIts level = water spent + 1", 54);
    hints.enemyHint = &enemy.gameObject();
    enemy.gameObject().SetActive(false);
}

void BuildFeedback(Scene& s, GameController& gc) {
    // Its canvases are shown only while something plays on them.
    FeedbackController& fb = s.CreateObject("Feedback").AddComponent<FeedbackController>();
    // The pop-ups on a canvas of their own, the end's confetti and coins on another,
    // so that showing one shows few objects.
    GameObject& canvas = MakeCanvas(s, "FeedbackCanvas", 25);
    GameObject& popupCanvas = MakeCanvas(s, "PopupCanvas", 25);
    fb.canvas = canvas.GetComponent<Canvas>();
    fb.popupCanvas = &popupCanvas;

    // Over the run, under the result panel that the hit brings up.
    GameObject& flashCanvas = MakeCanvas(s, "HitFlashCanvas", 8);
    Image& flash = MakeFill(s, flashCanvas, "HitFlash").AddComponent<Image>();
    flash.color = {0.95f, 0.10f, 0.08f, 0};
    fb.hitFlash = &flash;

    for (int i = 0; i < 6; ++i)
        fb.popups.push_back(&MakeText(s, popupCanvas, "Popup" + std::to_string(i), kTopLeft, {0, 0}, {460, 160}, "", 124));

    const Color colours[] = {pal::kGold, pal::kRed, pal::kGo, pal::kWater, pal::kPrimary, {0.75f, 0.45f, 0.95f, 1}};
    for (int i = 0; i < 48; ++i) {
        Image& piece = MakeImage(s, canvas, "Confetti" + std::to_string(i), kTopLeft, {0, 0},
                                 {i % 3 == 0 ? 30.0f : 22.0f, i % 3 == 0 ? 16.0f : 34.0f}, colours[i % 6], 4);
        fb.confetti.push_back(&piece);
    }
    for (int i = 0; i < 8; ++i) {
        Image& coin = MakeImage(s, canvas, "FlyingCoin" + std::to_string(i), kTopLeft, {0, 0}, {70, 70}, pal::kGold, 35);
        coin.shade = 0.5f;
        coin.outlineWidth = 5;
        coin.outlineColor = {0.86f, 0.56f, 0.06f, 1};
        fb.coins.push_back(&coin);
    }
    if (GameObject* total = s.Find("TotalGoldText", true)) fb.coinsFrom = total->GetComponent<RectTransform>();
    if (GameObject* coin = s.Find("GoldCoin", true)) fb.coinsTo = coin->GetComponent<RectTransform>();
    fb.goldText = gc.goldUpperRightCorner;

    // A defeated enemy's burst: a few reused so that defeats close together each show.
    for (int i = 0; i < 3; ++i) {
        GameObject& o = s.CreateObject("DefeatBurst" + std::to_string(i));
        ParticleSystem& ps = o.AddComponent<ParticleSystem>();
        ps.material = Material::Make("Defeat Burst", Color{1, 1, 1, 1}, Shading::Additive, textures::SoftDot(64, 0.35f));
        ps.playOnAwake = false;
        ps.simulationSpace = ParticleSystem::Space::World;
        ps.SetOneShotBurst(40, 0.5f, 0.6f);
        ps.startSpeed = {4.0f, 9.0f};
        ps.startLifetime = {0.35f, 0.7f};
        ps.startSize = {0.3f, 0.7f};
        ps.endSize = 0.1f;
        ps.startColor = Color{1.0f, 0.95f, 0.55f, 1};
        ps.startColor2 = Color{0.55f, 0.85f, 1.0f, 1};
        ps.drag = 2.0f;
        ps.gravity = 0.5f;
        ps.colorOverLifetime = {{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}};
        fb.defeatBursts.push_back(&ps);
    }
}

}  // namespace

void BuildRunScreens(Scene& s, GameController& gc, AudioPlayer* audio) {
    s.CreateObject(RunEvents::RUN_EVENTS_OBJECT_NAME).AddComponent<RunEvents>();
    GameObject& hud = MakeCanvas(s, "RunHudCanvas", 12);
    RunHudController& controller = hud.AddComponent<RunHudController>();
    BuildProgressBar(s, hud, controller);
    BuildPause(s, gc, audio, hud);
    BuildHints(s);
    BuildFeedback(s, gc);
}

}  // namespace rw::content
