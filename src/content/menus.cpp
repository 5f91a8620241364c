/*
 * Builds the main menu with its panels, the gold badge, the tutorial hints and the end screen as
 * objects in the scene. Each builder makes its widgets, stores pointers to them in a controller
 * and connects button and slider events back to that controller or to the audio player. Little is
 * decided here: what is shown later is up to the controllers and the callbacks. Those callbacks
 * hold plain pointers, so the scene, the controllers and the audio player must live as long as the
 * widgets can fire.
 */
#include "content/menus.h"

#include "audio/audio_player.h"
#include "content/shop_content.h"
#include "content/scene_wiring.h"
#include "content/ui_kit.h"
#include "game/game_controller.h"
#include "ui/level_menu_controller.h"
#include "ui/main_menu_controller.h"
#include "ui/settings_menu_controller.h"

namespace rw::content {

using namespace ui;
namespace pal = ui::palette;

namespace {

// A titled card over a dimming backdrop, hidden until its button opens it.
GameObject& MakePanel(Scene& s, GameObject& canvas, const std::string& name, const std::string& title, Vec2 size) {
    // Child names are made from the panel's name, and callers find the card by that name plus
    // "Card", so a change to the suffix must be made in both places.
    GameObject& panel = MakeFill(s, canvas, name);
    MakeBackdrop(s, panel, name + "Backdrop");
    Image& card = MakeImage(s, panel, name + "Card", kCentre, {0, 0}, size, pal::kCard, 60);
    card.shadow = 28;
    MakeText(s, card.gameObject(), name + "Title", kTop, {0, 110}, {size.x - 120, 120}, title, 84, pal::kInk);
    // Only the panel itself is switched off, so one SetActive(true) on it brings back the
    // backdrop, the card and whatever the caller adds to the card afterwards.
    panel.SetActive(false);
    return panel;
}

void BuildLevelPanel(Scene& s, GameObject& canvas, MainMenuController& mainMenu, AudioPlayer* audio) {
    GameObject& panel = MakePanel(s, canvas, "LevelMenuPanel", "Choose a level", {900, 900});
    GameObject& card = *panel.FindChild("LevelMenuPanelCard");
    LevelMenuController& menu = panel.AddComponent<LevelMenuController>();
    menu.mainMenuController = &mainMenu;

    // The highlight has the same centre and size as LevelPlate below; move or resize the two
    // together.
    menu.levelHighlight = &MakeImage(s, card, "LevelHighlight", kCentre, {0, -40}, {420, 200}, pal::kGold, 40);
    menu.questPanel = &MakeImage(s, card, "QuestPanel", kCentre, {0, 160}, {700, 140}, pal::kWhite, 30);
    Image& plate = MakeImage(s, card, "LevelPlate", kCentre, {0, -40}, {420, 200}, pal::kWater, 100);
    menu.levelNumberText = &MakeText(s, plate.gameObject(), "LevelNumberText", kCentre, {0, 0}, {400, 180}, "Level 1", 80);

    // Positions are the widgets' centres. The arrows at 330 either side, 150 wide, start 255 from
    // the middle, which leaves 45 beside the plate's half width of 210.
    Button& prev = MakeButton(s, card, "PreviousLevelButton", kCentre, {-330, -40}, {150, 150}, "<", pal::kPrimary, 90);
    Button& next = MakeButton(s, card, "NextLevelButton", kCentre, {330, -40}, {150, 150}, ">", pal::kPrimary, 90);
    menu.leftArrowButton = &prev;
    menu.rightArrowButton = &next;
    // The callbacks run long after this function has returned, so they copy a pointer instead of
    // capturing locals by reference.
    LevelMenuController* m = &menu;
    // Press and release are passed on separately, so the controller can tell how long an arrow is
    // held, which a single click event would not show.
    prev.onPointerDown.Add([m] { m->OnPreviousPointerDown(); });
    prev.onPointerUp.Add([m] { m->OnPreviousPointerUp(); });
    next.onPointerDown.Add([m] { m->OnNextPointerDown(); });
    next.onPointerUp.Add([m] { m->OnNextPointerUp(); });

    Button& choose = MakeButton(s, card, "ChooseLevelButton", kBottom, {0, -250}, {520, 150}, "Play this level", pal::kGo, 60);
    menu.chooseButton = &choose;
    choose.onClick.Add([m] { m->OnChooseButtonClicked(); });

    Button& back = MakeButton(s, card, "LevelMenuBackButton", kBottom, {0, -90}, {360, 120}, "Back", pal::kRed, 56);
    GameObject* p = &panel;
    MainMenuController* mm = &mainMenu;
    // The panel is hidden before the main menu is told. Audio may be null, in which case the
    // button still works without a sound.
    back.onClick.Add([p, mm, audio] {
        p->SetActive(false);
        mm->OnBackFromLevelSettingsButtonClicked();
        if (audio) audio->PlayButtonSound();
    });
}

void BuildSettingsPanel(Scene& s, GameObject& canvas, AudioPlayer* audio) {
    GameObject& panel = MakePanel(s, canvas, "SettingsPanel", "Settings", {900, 1320});
    GameObject& card = *panel.FindChild("SettingsPanelCard");
    SettingsMenuController& settings = panel.AddComponent<SettingsMenuController>();

    SettingsMenuController* sm = &settings;
    // A switch: its caption, and the one of its two buttons that offers the change.
    auto onOff = [&](const std::string& name, const std::string& caption, float y, Ref<Button>& onButton,
                     Ref<Button>& offButton, void (SettingsMenuController::*clicked)(bool)) {
        MakeText(s, card, name + "Caption", kTop, {0, y}, {760, 80}, caption, 54, pal::kInk);
        // Both buttons are made at the same spot, 110 below the caption's y, and stored in the
        // controller's two fields, so only one of them is meant to be visible at a time.
        for (bool on : {true, false}) {
            Button& b = MakeButton(s, card, name + (on ? "OnButton" : "OffButton"), kTop, {0, y + 110}, {420, 120},
                                   on ? "Turn on" : "Turn off", on ? pal::kGo : pal::kRed, 56);
            (on ? onButton : offButton) = &b;
            // Everything is captured by value, since the loop variable and the lambda's parameters
            // are gone by the time of a click. "Turn on" passes true to the handler, "Turn off"
            // false.
            b.onClick.Add([sm, audio, clicked, on] {
                (sm->*clicked)(on);
                if (audio) audio->PlayToggleSound();
            });
        }
    };
    onOff("LeftHanded", "Left-handed controls", 270, settings.LeftHandedOn, settings.LeftHandedOff,
          &SettingsMenuController::OnLeftHandedButtonClicked);

    MakeText(s, card, "AudioVolumeCaption", kTop, {0, 540}, {760, 70}, "Sound effects", 50, pal::kInk);
    Slider& sfx = MakeSlider(s, card, "AudioVolumeSlider", kTop, {0, 630}, {680, 90});
    MakeText(s, card, "MusicVolumeCaption", kTop, {0, 740}, {760, 70}, "Music", 50, pal::kInk);
    Slider& music = MakeSlider(s, card, "MusicVolumeSlider", kTop, {0, 830}, {680, 90}, pal::kGo);
    // Without an audio player the sliders are still drawn but drive nothing.
    if (audio) {
        audio->audioSlider = &sfx;
        audio->musicSlider = &music;
        sfx.onValueChanged.Add([audio](float v) { audio->SetAudioVolume(v); });
        music.onValueChanged.Add([audio](float v) { audio->SetMusicVolume(v); });
    }

    onOff("Vibration", "Vibration", 950, settings.VibrationOn, settings.VibrationOff,
          &SettingsMenuController::OnVibrationButtonClicked);

    // On the 1320 high card this button's centre is at 1240 and its top at 1180, which leaves 60
    // below the vibration buttons, centred at 1060 and ending at 1120. A further row needs a
    // taller card.
    Button& back = MakeButton(s, card, "SettingsBackButton", kBottom, {0, -80}, {360, 120}, "Back", pal::kRed, 56);
    GameObject* p = &panel;
    back.onClick.Add([p, audio] {
        p->SetActive(false);
        if (audio) audio->PlayButtonSound();
    });
}

void BuildMainMenu(Scene& s, const MenuRefs& refs) {
    GameObject& canvas = MakeCanvas(s, "MenuCanvas", 10);
    MainMenuController& menu = canvas.AddComponent<MainMenuController>();
    menu.menuCanvas = canvas.GetComponent<Canvas>();
    menu.audioPlayer = refs.audioPlayer;

    MakeText(s, canvas, "TitleText", kTop, {0, 330}, {1000, 220}, "Rainwand", 170, pal::kWhite);
    Image& plate = MakeImage(s, canvas, "LevelNamePlate", kTop, {0, 520}, {520, 130}, {0.10f, 0.16f, 0.35f, 0.55f}, 65);
    menu.levelName = &MakeText(s, plate.gameObject(), "LevelNameText", kCentre, {0, 0}, {500, 120}, "Level 1", 72);

    Button& start = MakeButton(s, canvas, "StartButton", kBottom, {0, -420}, {640, 210}, "PLAY", pal::kGo, 110);
    MainMenuController* m = &menu;
    start.onClick.Add([m] { m->OnStartButtonClicked(); });

    AudioPlayer* audio = refs.audioPlayer;
    // The panel is looked up by name at each click, because the panels are built only after these
    // buttons. They start hidden, hence the true passed to Find. The name is kept as a bare
    // pointer, so pass string literals only.
    auto opener = [&s, audio](const char* panelName) {
        return [&s, audio, panelName] {
            if (GameObject* p = s.Find(panelName, true)) p->SetActive(true);
            if (audio) audio->PlayButtonSound();
        };
    };
    MakeButton(s, canvas, "LevelsButton", kBottom, {-300, -180}, {260, 130}, "Levels", pal::kPrimary, 52)
        .onClick.Add(opener("LevelMenuPanel"));
    MakeButton(s, canvas, "ShopButton", kBottom, {0, -180}, {260, 130}, "Shop", pal::kPrimary, 52)
        .onClick.Add(opener("ShopPanel"));
    MakeButton(s, canvas, "SettingsButton", kBottom, {300, -180}, {260, 130}, "Settings", pal::kPrimary, 48)
        .onClick.Add(opener("SettingsPanel"));

    BuildLevelPanel(s, canvas, menu, audio);
    BuildShopPanel(s, canvas, *refs.gameController, audio);
    BuildSettingsPanel(s, canvas, audio);
}

// The banked gold, top right, over every screen.
void BuildGoldBadge(Scene& s, GameController& gc) {
    GameObject& canvas = MakeCanvas(s, "GoldCanvas", 30);
    Image& badge = MakeImage(s, canvas, "GoldBadge", {1, 0}, {-210, 110}, {340, 110}, {0.10f, 0.16f, 0.35f, 0.6f}, 55);
    // The coin covers 15 to 95 from the badge's left edge. The text box, 220 wide and centred 35
    // right of the middle, covers 95 to 315, so the two meet without overlapping.
    Image& coin = MakeImage(s, badge.gameObject(), "GoldCoin", {0, 0.5f}, {55, 0}, {80, 80}, pal::kGold, 40);
    coin.shade = 0.5f;
    coin.outlineWidth = 5;
    coin.outlineColor = {0.86f, 0.56f, 0.06f, 1};
    gc.goldUpperRightCorner =
        &MakeText(s, badge.gameObject(), "GoldText", kCentre, {35, 0}, {220, 100}, "0", 64, pal::kGold, true, Text::Align::Right);
}

void BuildTutorial(Scene& s, GameController& gc) {
    GameObject& canvas = MakeCanvas(s, "TutorialCanvas", 5);
    TutorialCanvasController& tutorial = canvas.AddComponent<TutorialCanvasController>();
    gc.tutorialCanvas = canvas.GetComponent<Canvas>();
    // Right-handed: steer on the right half, charge on the left; mirrored for the left hand.
    // Low on the screen where the thumbs are, clear of the character.
    auto hint = [&](const std::string& name, float x, const std::string& text, Color color) -> GameObject& {
        // The anchor is a fraction of the canvas: x picks the half, and 0.8 is four fifths of the
        // way down. The colour's own alpha is replaced by 0.85 so the level shows through.
        Image& card = MakeImage(s, canvas, name, {x, 0.8f}, {0, 0}, {460, 300}, {color.r, color.g, color.b, 0.85f}, 50);
        card.shade = 0.4f;
        card.shadow = 16;
        card.outlineWidth = 6;
        card.outlineColor = {1, 1, 1, 0.9f};
        MakeText(s, card.gameObject(), name + "Text", kCentre, {0, 0}, {420, 260}, text, 58);
        return card.gameObject();
    };
    tutorial.move = &hint("MoveHint", 0.75f, "Drag here\nto steer", pal::kWater);
    tutorial.charge = &hint("ChargeHint", 0.25f, "Hold here\nto charge", pal::kPrimary);
    // The left-handed pair takes the same two places with the roles swapped, so just one pair
    // should be active at once. All four are left on here.
    tutorial.moveLeftHanded = &hint("MoveHintLeftHanded", 0.25f, "Drag here\nto steer", pal::kWater);
    tutorial.chargeLeftHanded = &hint("ChargeHintLeftHanded", 0.75f, "Hold here\nto charge", pal::kPrimary);
    MakeText(s, canvas, "TutorialTapText", kBottom, {0, -110}, {1000, 100}, "Tap to start", 80);
    canvas.SetActive(false);
}

void BuildEndScreen(Scene& s, GameController& gc) {
    GameObject& canvas = MakeCanvas(s, "EndgameCanvas", 20);
    gc.engameCanvas = canvas.GetComponent<Canvas>();
    gc.endgameBackground = &MakeBackdrop(s, canvas, "EndgameBackground");

    Image& panel = MakeImage(s, canvas, "EndgameResultPanel", kCentre, {0, 0}, {900, 1150}, pal::kCard, 60);
    panel.shadow = 28;
    GameObject& p = panel.gameObject();
    gc.endgameResultPanel = &p;
    p.SetLocalScale(Vec3(0.3f));  // grows in with a bounce
    // The panel has its own switch besides the canvas, so turning on the canvas alone does not yet
    // show the result.
    p.SetActive(false);

    Image& win = MakeImage(s, p, "WinRibbon", kTop, {0, 10}, {820, 190}, pal::kGo, 40);
    win.shade = 0.5f;
    win.shadow = 12;
    MakeText(s, win.gameObject(), "WinRibbonText", kCentre, {0, 0}, {800, 180}, "Level complete!", 80);
    // Lies exactly over the win ribbon; the controller gets both so that it can show the one that
    // fits the result.
    Image& lost = MakeImage(s, p, "LostRibbon", kTop, {0, 10}, {820, 190}, pal::kRed, 40);
    lost.shade = 0.5f;
    lost.shadow = 12;
    MakeText(s, lost.gameObject(), "LostRibbonText", kCentre, {0, 0}, {800, 180}, "Ouch! Try again", 80);
    gc.winRibbon = &win.gameObject();
    gc.lostRibbon = &lost.gameObject();

    // Returns the number's text, not the caption, for the controller to fill in. The caption box
    // covers x -400 to 100 and the number's box 120 to 380, so long captions and large sums stay
    // apart.
    auto row = [&](const std::string& name, const std::string& caption, float y, Color color) -> Text& {
        MakeText(s, p, name + "Caption", kTop, {-150, y}, {500, 100}, caption, 56, pal::kInk, true, Text::Align::Left);
        return MakeText(s, p, name, kTop, {250, y}, {260, 100}, "0", 72, color, true, Text::Align::Right);
    };
    gc.sessionGoldText = &row("SessionGoldText", "Flowers", 330, pal::kPrimary);
    gc.levelCompletedGoldText = &row("LevelCompletedGoldText", "Level", 450, pal::kPrimary);
    MakeImage(s, p, "TotalRule", kTop, {0, 530}, {700, 8}, {0.85f, 0.80f, 0.72f, 1}, 4);
    gc.totalGoldText = &row("TotalGoldText", "Total", 610, pal::kGold);

    Button& claim = MakeButton(s, p, "ClaimButton", kBottom, {0, -140}, {560, 170}, "Claim", pal::kGo, 84);
    gc.claimButton = &claim;
    GameController* g = &gc;
    claim.onClick.Add([g] { g->OnOkButtonClicked(); });
    // After a loss: the same level again at once, beside the claim.
    Button& retry = MakeButton(s, p, "RetryButton", kBottom, {215, -140}, {400, 170}, "Try again", pal::kPrimary, 66);
    retry.gameObject().SetActive(false);
    ShiftWhileActive& shift = retry.gameObject().AddComponent<ShiftWhileActive>();
    // While the retry button is active, the claim button makes room for it: its width goes from
    // 560 to 400 and its centre to -215. It then covers -415 to -15 and retry 15 to 415, a gap of
    // 30.
    shift.target = &claim.gameObject();
    shift.offset = {-215, 0};
    shift.resize = {-160, 0};
    gc.retryButton = &retry;
    retry.onClick.Add([g] { g->RestartLevel(true); });
    canvas.SetActive(false);
}

}  // namespace

// The game controller is dereferenced, so it must be set and must exist before the menus are
// built. The builders here accept a null audio player.
void BuildMenus(Scene& scene, const MenuRefs& refs) {
    BuildMainMenu(scene, refs);
    BuildGoldBadge(scene, *refs.gameController);
    BuildTutorial(scene, *refs.gameController);
    BuildEndScreen(scene, *refs.gameController);
}

}  // namespace rw::content
