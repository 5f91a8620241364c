/*
 * Registers named probes through which a scripted run reads the game's state and writes its saved
 * preferences. Each reader looks up what it needs at the moment it is asked, so probes can be
 * registered before a scene exists and go on working when the scene changes. Where the scene or an
 * object is missing, the scene-based readers answer null. "prefs." and "ui." stand for families of
 * names: the rest of the name says what to read, and a predicate passed along with them tells
 * which names are valid. TypeOf and UiSuffix serve both those predicates and the readers, which
 * keeps the two in agreement.
 */
#include "content/probes.h"

#include "content/enemy_probes.h"
#include "content/run_probes.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "audio/audio_player.h"
#include "game/game_controller.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace rw::content {

using nlohmann::json;

namespace {

// Looked up afresh on each call, so that no pointer is kept across a change of scene. Callers must
// handle null, which covers no scene, no such object and no such component.
GameController* Controller(Runtime& rt) {
    if (!rt.hasScene()) return nullptr;
    GameObject* o = rt.scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME);
    return o ? o->GetComponent<GameController>() : nullptr;
}

// The type each saved key is read and written with.
enum class KeyType { Int, Float, Unknown };
// Reading, writing and name checking of "prefs." all go through this function, so a newly saved
// key has to be added here before scripts can reach it.
KeyType TypeOf(const std::string& key) {
    using namespace game;
    for (const char* k : {CURRENT_LEVEL_PREF_KEY, MAX_AVAILABLE_LEVEL_PREF_KEY, GOLD_PREF_KEY, LEFT_HANDED_PREF_KEY})
        if (key == k) return KeyType::Int;
    for (const char* k : {AUDIO_VOLUME_PREF_KEY, MUSIC_VOLUME_PREF_KEY})
        if (key == k) return KeyType::Float;
    // Matches a prefix followed by a tile index in plain decimal. With a large enough
    // NUMBER_OF_PLACEMENTS, "7" and "12" match, while "", "07", "-1" and "100" do not. At most two
    // digits are accepted, so more than 100 placements would need a change here.
    auto tile = [&](const std::string& prefix) {
        // Searching backwards from position 0 can match just at the start, which makes this a
        // "starts with" test.
        if (key.rfind(prefix, 0) != 0) return false;
        std::string n = key.substr(prefix.size());
        if (n.empty() || n.size() > 2 || (n.size() > 1 && n[0] == '0')) return false;
        for (char c : n)
            if (c < '0' || c > '9') return false;
        // Cannot throw: by now `n` is one or two digits.
        return std::stoi(n) < NUMBER_OF_PLACEMENTS;
    };
    if (tile(PLACEMENT_FLOWER_INDEX_KEY)) return KeyType::Int;
    if (tile(PLACEMENT_FLOWER_SCALE_KEY)) return KeyType::Float;
    return KeyType::Unknown;
}

// What a "ui." probe reads, by its ending; null for a name with no NAME or no known ending.
const char* UiSuffix(const std::string& probe) {
    // The 3 is the length of "ui.", and the strict comparison demands at least one character of
    // name. "ui.a.text" has 9 characters against 3 + 5 and passes; "ui..text" has 8 and is
    // refused. The result points at a string literal, so it stays valid.
    for (const char* s : {".text", ".visible", ".scale", ".rect"})
        if (probe.size() > 3 + std::strlen(s) && probe.ends_with(s)) return s;
    return nullptr;
}

// "ui.NAME.text" -> NAME; the name itself may hold dots.
std::string WidgetName(const std::string& probe, const char* suffix) {
    // Takes off the 3 characters of "ui." and the suffix: "ui.Shop.Gold.text" has 17, so 17 - 3 -
    // 5 leaves the 9 of "Shop.Gold". The suffix must not be null.
    return probe.substr(3, probe.size() - 3 - std::string(suffix).size());
}

}  // namespace

void RegisterGameProbes(Runtime& rt) {
    RegisterRunProbes(rt);
    RegisterEnemyProbes(rt);
    Probes& p = rt.Service<Probes>();
    // The probes below capture this pointer, so the runtime must outlive them.
    Runtime* r = &rt;
    p.Add("phase", [r](const std::string&) -> json {
        GameController* gc = Controller(*r);
        return gc ? json(GameStateName(gc->CurrentGameState)) : json(nullptr);
    });
    // Read from the saved preferences rather than from the controller, so it answers without a
    // scene too, with 0 when nothing is saved.
    p.Add("level", [r](const std::string&) { return json(r->prefs().GetInt(game::CURRENT_LEVEL_PREF_KEY, 0)); });
    p.Add("gold.flower", [r](const std::string&) -> json {
        GameController* gc = Controller(*r);
        return gc ? json(gc->FlowerGold()) : json(nullptr);
    });
    p.Add("gold.total", [r](const std::string&) -> json {
        GameController* gc = Controller(*r);
        return gc ? json(gc->TotalGold()) : json(nullptr);
    });
    p.Add("fps.target", [r](const std::string&) { return json(r->pacing().targetFrameRate); });
    p.Add("timeScale", [r](const std::string&) { return ProbeFloat(r->time().timeScale); });
    p.Add("music.volume", [r](const std::string&) -> json {
        if (!r->hasScene()) return nullptr;
        GameObject* o = r->scene().Find(AudioPlayer::AUDIO_PLAYER_OBJECT_NAME);
        AudioPlayer* a = o ? o->GetComponent<AudioPlayer>() : nullptr;
        return a && a->musicSource ? ProbeFloat(a->musicSource->volume()) : json(nullptr);
    });
    p.Add("sounds.played", [r](const std::string&) { return json(r->Service<AudioOutput>().played()); });
    p.Add("sounds.volumes", [r](const std::string&) {
        const AudioOutput& out = r->Service<AudioOutput>();
        json list = json::array();
        // Stops at the end of the shorter list, so a clip without a matching volume is left out
        // instead of reading past the end.
        for (std::size_t i = 0; i < out.played().size() && i < out.playedVolumes().size(); ++i)
            list.push_back({{"clip", out.played()[i]}, {"volume", ProbeFloat(out.playedVolumes()[i])}});
        return list;
    });

    p.Add(
        "prefs.",
        [r](const std::string& name) -> json {
            // 6 is the length of "prefs.".
            const std::string key = name.substr(6);
            PreferencesStore& s = r->prefs();
            // Checked first so that a key never saved reads as null and can be told from a saved
            // 0.
            if (!s.HasKey(key)) return nullptr;
            switch (TypeOf(key)) {
                case KeyType::Int: return s.GetInt(key, 0);
                case KeyType::Float: return ProbeFloat(s.GetFloat(key, 0));
                case KeyType::Unknown: return nullptr;
            }
            return nullptr;
        },
        [r](const std::string& name, const json& v) -> std::string {
            const std::string key = name.substr(6);
            // A writer returns an empty string on success and otherwise the message to show; a
            // refused value leaves the store unchanged.
            switch (TypeOf(key)) {
                case KeyType::Int:
                    // 3.0 and true are refused, as JSON does not hold them as integers. The range
                    // is tested on the wide type before narrowing, so 2147483648 gives an error
                    // and not a wrapped negative number.
                    if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
                        return "\"" + name + "\" takes a 32-bit integer";
                    r->prefs().SetInt(key, v.get<int>());
                    return "";
                case KeyType::Float:
                    if (!IsFloat(v)) return "\"" + name + "\" takes a number";
                    r->prefs().SetFloat(key, v.get<float>());
                    return "";
                case KeyType::Unknown: break;
            }
            return "\"" + key + "\" is not a key the game saves";
        },
        [](const std::string& name) { return TypeOf(name.substr(6)) != KeyType::Unknown; });

    // "ui.NAME.text", ".visible", ".scale" and ".rect": null while the scene has no
    // such object (and a rectangle while it is not on a shown screen canvas).
    p.Add(
        "ui.",
        [r](const std::string& name) -> json {
            // Relies on the predicate at the end of this registration to keep out names without a
            // known ending, since a null suffix cannot be used below.
            const char* suffix = UiSuffix(name);
            if (!r->hasScene()) return nullptr;
            GameObject* o = r->scene().Find(WidgetName(name, suffix), true);
            if (!o) return nullptr;
            // Made a string_view so that the comparisons below look at the text and not at the
            // pointers.
            const std::string_view what = suffix;
            if (what == ".visible") return o->activeInHierarchy();
            if (what == ".scale") {
                const Vec3 s = o->localScale();
                return json::array({ProbeFloat(s.x), ProbeFloat(s.y), ProbeFloat(s.z)});
            }
            if (what == ".rect") {
                auto placed = PlaceOnCanvas(*o, r->screen());
                if (!placed || placed->canvas->renderMode != Canvas::RenderMode::ScreenSpace) return nullptr;
                const Rect& px = placed->pixelRect;
                // Position and then size, not two corners: a rectangle from (100, 50) to (300, 90)
                // reads as [100, 50, 200, 40].
                return json::array({ProbeFloat(px.min.x), ProbeFloat(px.min.y), ProbeFloat(px.size().x), ProbeFloat(px.size().y)});
            }
            // What is left is ".text". The object's own text comes first, then one found among its
            // children, so a button can be asked by its own name for its label.
            Text* t = o->GetComponent<Text>();
            if (!t) t = o->GetComponentInChildren<Text>(true);
            return t ? json(t->text) : json(nullptr);
        },
        {}, [](const std::string& name) { return UiSuffix(name) != nullptr; });
}

}  // namespace rw::content
