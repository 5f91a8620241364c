#pragma once
// The real main scene on a headless runtime, with its own preferences file, driven
// through the real input path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "platform/ui/ui_system.h"

namespace rw::test {

// The headless backend with the tests looking on: what only shows (particles) is
// worked out, as it is when a window draws it.
struct LookingBackend : HeadlessBackend {
    bool Shows() const override { return true; }
};

class GameFixture : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("rw-game-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        prefsFile_ = dir_ / "preferences.json";
    }
    void TearDown() override {
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Seeds the store file, then starts the game on it.
    void Start(const std::function<void(PreferencesStore&)>& seed = {}) {
        if (seed) {
            PreferencesStore s(prefsFile_);
            seed(s);
            ASSERT_TRUE(s.Save());
        }
        rt_ = std::make_unique<Runtime>(PreferencesStore(prefsFile_), 5);
        rt_->SetBackend(std::make_unique<LookingBackend>());  // records the developer overlay
        app::InstallServices(*rt_);
        content::RegisterScenes(*rt_);
        content::RegisterGameProbes(*rt_);
        rt_->LoadSceneNow(content::MAIN_SCENE);
        Frames(2);
    }

    Runtime& rt() { return *rt_; }
    Scene& scene() { return rt_->scene(); }
    GameController& gc() {
        return *scene().Find(GameController::GAME_CONTROLLER_OBJECT_NAME)->GetComponent<GameController>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt_->Frame(kDt);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::ceil(s / kDt - 1e-9))); }
    // A tap at a widget's centre: press, a frame, release, a frame.
    void Click(const std::string& name) {
        std::string why;
        auto c = WidgetCenter(scene(), rt_->screen(), name, why);
        ASSERT_TRUE(c) << why;
        ScriptedInput in(rt_->Service<Input>());
        in.PointerDown(*c);
        Frames(1);
        in.PointerUp(*c);
        Frames(1);
    }
    void Press(const std::string& name) {
        std::string why;
        auto c = WidgetCenter(scene(), rt_->screen(), name, why);
        ASSERT_TRUE(c) << why;
        held_ = *c;
        ScriptedInput(rt_->Service<Input>()).PointerDown(*c);
    }
    void Release() { ScriptedInput(rt_->Service<Input>()).PointerUp(held_); }
    nlohmann::json Probe(const std::string& name) { return *rt_->Service<Probes>().Get(name); }
    std::string Label(const std::string& name) { return Probe("ui." + name + ".text").get<std::string>(); }
    bool Visible(const std::string& name) { return Probe("ui." + name + ".visible").get<bool>(); }
    PreferencesStore SavedStore() { return PreferencesStore(prefsFile_); }

    std::filesystem::path dir_, prefsFile_;
    std::unique_ptr<Runtime> rt_;
    Vec2 held_{0};
};

}  // namespace rw::test
