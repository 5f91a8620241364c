#include "app/game_app.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/browser_app.h"
#include "app/recorder.h"
#include "app/script.h"
#include "content/assets.h"
#include "level/level_data.h"
#include "content/probes.h"
#include "content/scenes.h"
#include "game/game_controller.h"
#include "platform/audio/audio_output.h"
#include "backends/browser_page.h"
#include "backends/mixer_audio.h"
#include "showcase/render_demo.h"
#include "backends/sdl_haptics.h"
#include "backends/sdl_input.h"
#include "backends/system_folders.h"
#include "backends/window_backend.h"
#include "platform/devui.h"
#include "platform/haptics.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/probes.h"
#include "platform/recording.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace rw::app {

namespace {

}  // namespace

// Scripts tap and press through the same queue as the platform's events.
class InputScriptDriver : public ScriptDriver {
public:
    explicit InputScriptDriver(Runtime& rt) : rt_(rt), input_(rt.Service<Input>()) {}
    void Pointer(const std::string& action, Vec2 pixel) override { input_.PointerByName(action, pixel); }
    void Key(const std::string& key, bool down) override { input_.KeyByName(key, down); }
    std::optional<Vec2> WidgetCenter(const std::string& name, std::string& why) override {
        if (!rt_.hasScene()) {
            why = "no scene is loaded";
            return std::nullopt;
        }
        return ::rw::WidgetCenter(rt_.scene(), rt_.screen(), name, why);
    }
    void DevUiPress(const std::string& label) override { rt_.Service<DevUi>().Press(label); }
    bool DevUiPressTaken(const std::string& label) override {
        const auto& taken = rt_.Service<DevUi>().pressesTaken();
        return std::find(taken.begin(), taken.end(), label) != taken.end();
    }

private:
    Runtime& rt_;
    ScriptedInput input_;
};

namespace {

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// SIGINT, SIGTERM and SIGHUP end the game as its quit does, with the quit's save: the
// handler only notes the signal, and the frame loop ends at the next frame. Installed
// before the window's library starts, which then leaves them to us.
volatile std::sig_atomic_t quitSignal = 0;
extern "C" void NoteQuitSignal(int signal) { quitSignal = signal; }
void CatchQuitSignals() {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, NoteQuitSignal);
}

}  // namespace

void InstallServices(Runtime& runtime) {
    InstallRuntimeServices(runtime);
    content::InstallContentServices(runtime);
}

namespace {

// A bad script or level file is refused before anything starts.
bool ReadOptionFile(const char* option, const std::string& path, std::string& text) {
    bool ok = false;
    text = ReadFile(path, ok);
    if (!ok) std::fprintf(stderr, "rainwand: %s: cannot read \"%s\" (see --help)\n", option, path.c_str());
    return ok;
}

bool ReadLevelOption(const Options& o, std::optional<LevelData>& level) {
    if (o.levelFile.empty()) return true;
    std::string text;
    if (!ReadOptionFile("--level", o.levelFile, text)) return false;
    LevelParse parsed = ParseLevel(text, o.levelFile);
    if (!parsed.level) {
        std::fprintf(stderr, "rainwand: --level: %s\n", log::OneLine(parsed.error).c_str());
        return false;
    }
    level = std::move(parsed.level);
    return true;
}

bool ReadScriptOption(const Options& o, std::vector<ScriptStep>& steps, std::optional<ReplayStart>& replay) {
    if (o.scriptFile.empty()) return true;
    std::string text;
    if (!ReadOptionFile("--script", o.scriptFile, text)) return false;
    ScriptParse parsed = ParseScript(text);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "rainwand: %s\n", log::OneLine(parsed.error).c_str());
        return false;
    }
    steps = std::move(parsed.steps);
    replay = std::move(parsed.replay);
    return true;
}

// Neither the bot nor a replay touches a player's saved game (or the folder it lives
// in): the bot plays on progress of its own unless told which file to use, a replay on
// a copy in memory of the store its recording started from.
PreferencesStore OpenPreferences(const Options& o, const std::optional<ReplayStart>& replay) {
    if (replay) {
        PreferencesStore copy;
        for (const auto& [key, v] : replay->ints) copy.SetInt(key, v);
        for (const auto& [key, v] : replay->floats) copy.SetFloat(key, v);
        return copy;
    }
    if (!o.prefsFile.empty()) return PreferencesStore(o.prefsFile);
    if (!o.autoplay) return PreferencesStore(PreferencesFile());
    return {};
}

}  // namespace

std::unique_ptr<GameSession> GameSession::Start(const Options& o, int& exitCode) {
    exitCode = 0;
    if (o.benchRenderFrames > 0) {
        OffscreenWithoutDisplay();
        exitCode = demo::RunRenderBenchmark(o.benchRenderFrames, o.width, o.height) ? 0 : 1;
        return nullptr;
    }
    std::unique_ptr<GameSession> s(new GameSession);
    s->o_ = o;
    if (!ReadLevelOption(o, s->levelFile_) || !ReadScriptOption(o, s->steps_, s->replay_)) {
        exitCode = 2;
        return nullptr;
    }
    if (s->replay_) {
        // A replay starts where its recording did.
        s->o_.seed = s->replay_->seed;
        s->o_.seedGiven = true;
        s->o_.dt = s->replay_->dt;
        s->o_.width = s->replay_->width;
        s->o_.height = s->replay_->height;
    }
    const Options& opts = s->o_;
    std::string error;
    const std::filesystem::path content = FindContentFolder({content::Assets::SourceContentDir()}, error);
    if (content.empty()) {
        std::fprintf(stderr, "rainwand: %s\n", error.c_str());
        exitCode = 1;
        return nullptr;
    }
    content::Assets::ContentDir() = content.string();
    if (std::error_code ec; std::filesystem::is_directory(content / "sounds", ec))
        content::Assets::SoundsDir() = (content / "sounds").string();

    CatchQuitSignals();
    if (opts.verbose) log::SetDebug(true);
    const std::uint64_t seed = opts.seedGiven ? opts.seed : static_cast<std::uint64_t>(std::random_device{}());
    s->runtime_ = std::make_unique<Runtime>(OpenPreferences(opts, s->replay_), seed);
    s->runtime_->screen() = {opts.width, opts.height};
    InstallServices(*s->runtime_);
    if (!s->StartBackend()) {
        exitCode = 1;
        return nullptr;
    }
    // A windowed session is always recorded, so that the overlay's "Save replay" has
    // something to save; it costs a few bytes a frame.
    const bool shot = !opts.screenshotFile.empty();
    if (!opts.recordFile.empty() || (s->window_ && !shot)) {
        const std::string store = s->runtime_->prefs().file().string();
        s->recorder_ = std::make_unique<SessionRecorder>(*s->runtime_, seed, opts.dt, store, !opts.recordFile.empty());
        GameSession* session = s.get();
        s->runtime_->Service<SessionRecording>().save = [session](std::string& error) {
            const std::filesystem::path file = session->ReplayFileName();
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            return session->recorder_->Write(file.string(), error, SessionRecorder::kSaveSeconds) ? file.string()
                                                                                                  : std::string();
        };
    }
    if (!s->LoadMainScene()) {
        exitCode = 2;
        return nullptr;
    }
    s->driver_ = std::make_unique<InputScriptDriver>(*s->runtime_);
    if (!o.scriptFile.empty()) s->script_ = std::make_unique<ScriptRunner>(std::move(s->steps_), *s->runtime_, *s->driver_, std::cout);
    if (o.autoplay) s->autoplay_ = std::make_unique<Autoplay>(*s->runtime_, o.firstLevel, o.lastLevel, o.randomGates, seed, std::cout);
    if (s->script_ && s->replay_) s->script_->SetFrameTime(opts.dt);
    if (s->script_ && s->recorder_) {
        SessionRecorder* rec = s->recorder_.get();
        s->script_->onDirectStep = [rec](const nlohmann::json& step) { rec->Add(step); };
    }

    // Real time in a window; a fixed step headless and for screenshots, so that they repeat.
    s->realTime_ = s->window_ && !shot;
    s->limit_ = o.frames;
    if (shot && !s->limit_ && !s->script_) s->limit_ = kScreenshotFrames;
    s->wallStart_ = NowSeconds();
    s->last_ = s->wallStart_ - opts.dt;
    return s;
}

GameSession::~GameSession() = default;

// "Save replay" writes beside the --record file, else in a "replays" folder beside
// the preferences, one new file a press.
std::filesystem::path GameSession::ReplayFileName() const {
    std::filesystem::path dir = !o_.recordFile.empty() ? std::filesystem::path(o_.recordFile).parent_path()
                                : !runtime_->prefs().file().empty() ? runtime_->prefs().file().parent_path() / "replays"
                                                                    : std::filesystem::path();
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::filesystem::path file = dir / ("replay-" + std::to_string(stamp) + ".json");
    for (int n = 2; std::filesystem::exists(file); ++n) file = dir / ("replay-" + std::to_string(stamp) + "-" + std::to_string(n) + ".json");
    return file;
}

// A screenshot draws even with --headless; it takes no real time and plays no sound.
bool GameSession::StartBackend() {
    Runtime& runtime = *runtime_;
    const bool shot = !o_.screenshotFile.empty();
    if (!shot && o_.headless) {
        runtime.SetBackend(std::make_unique<HeadlessBackend>());
        return true;
    }
    if (shot) OffscreenWithoutDisplay();
    WindowSettings ws;
    ws.width = o_.width;
    ws.height = o_.height;
    ws.renderScale = o_.renderScale;
    ws.programCache = ProgramCacheFolder();
    auto made = WindowBackend::Create(ws);
    if (!made) {
        std::fprintf(stderr, "rainwand: %s\n", made.error.c_str());
        return false;
    }
    window_ = made.object.get();
    window_->pacingOn = !shot;
    runtime.SetBackend(std::move(made.object));
    ConnectSdlInput(*window_, runtime.Service<Input>());
    // The sound device and its library wait until the first frame is shown.
    if (!shot) {
        soundToOpen_ = std::make_shared<DeferredAudioOutput>(RuntimeAudioClock(runtime));
        InstallAudioOutput(runtime, soundToOpen_);
    }
    if (!shot)
        if (auto device = OpenSdlHaptics()) runtime.Service<Haptics>().SetDevice(std::move(device));
    return true;
}

bool GameSession::LoadMainScene() {
    Runtime& runtime = *runtime_;
    if (levelFile_) {
        const int at = GameController::WithinLevels(runtime.prefs().GetInt(GameController::CURRENT_LEVEL_PREF_KEY, 0));
        runtime.Service<content::Assets>().ReplaceLevel(at, std::move(*levelFile_));
        levelFile_.reset();
    }
    content::RegisterScenes(runtime);
    content::RegisterGameProbes(runtime);
    if (replay_ && replay_->start) {
        // A replay of a session's last minute: the runtime as it was before the frame
        // that loaded the scene, and that load still to come in the first frame.
        const ReplayContinuation& c = *replay_->start;
        if (!runtime.HasScene(c.scene)) {
            std::fprintf(stderr, "rainwand: script: the replay starts in a scene \"%s\" this game does not have\n",
                         c.scene.c_str());
            return false;
        }
        runtime.time() = c.time;
        runtime.SetFixedAccumulator(c.accumulator);
        runtime.random().SetState(c.random);
        runtime.Service<Input>().Restore(c.input);
        runtime.LoadScene(c.scene);
        return true;
    }
    runtime.LoadSceneNow(content::MAIN_SCENE);
    return true;
}

bool GameSession::Step() {
    Runtime& runtime = *runtime_;
    if (runtime.quitRequested() || quitSignal != 0 || (limit_ && frames_ >= *limit_)) return false;
    if (soundToOpen_ && frames_ > 0) {
        // Without a device the game goes on silently, as it has so far.
        if (std::shared_ptr<AudioOutput> device = OpenSoundDevice()) soundToOpen_->HandOver(std::move(device));
        soundToOpen_.reset();
    }
    double dt = o_.dt;
    if (realTime_) {
        const double now = NowSeconds();
        dt = now - last_;
        last_ = now;
    }
    if (script_) {
        ScriptRunner::Status s = script_->Advance(dt);
        if (s == ScriptRunner::Status::Failed) {
            std::fprintf(stderr, "rainwand: %s\n", log::OneLine(script_->message()).c_str());
            exitCode_ = script_->exitCode();
            return false;
        }
        if (s == ScriptRunner::Status::Done) return false;
    }
    if (autoplay_ && !autoplay_->BeforeFrame()) return false;
    // A replay's frame times are those it was recorded with, whatever the clock says.
    if (script_ && script_->frameTime()) dt = *script_->frameTime();
    if (recorder_) recorder_->BeforeFrame(dt);
    runtime.Frame(dt);
    if (recorder_) recorder_->AfterFrame();
    ++frames_;
    return true;
}

int GameSession::Finish() {
    Runtime& runtime = *runtime_;
    if (recorder_ && !o_.recordFile.empty()) {
        // Whatever ended the session, what it did so far is kept.
        std::string error;
        if (!recorder_->Write(o_.recordFile, error)) {
            std::fprintf(stderr, "rainwand: --record: %s\n", error.c_str());
            if (exitCode_ == 0) exitCode_ = 1;
        }
    }
    if (exitCode_ != 0) return exitCode_;  // a failed script step ends without the quit
    const bool shot = !o_.screenshotFile.empty();
    if (shot && !window_->SaveScreenshot(o_.screenshotFile)) return 1;
    if (!runtime.quitRequested()) runtime.Quit();
    if (autoplay_) {
        nlohmann::ordered_json total{{"levels", autoplay_->played()},
                                     {"won", autoplay_->won()},
                                     {"gameSeconds", std::round(runtime.time().time * 100) / 100},
                                     {"wallSeconds", std::round((NowSeconds() - wallStart_) * 1000) / 1000},
                                     {"frames", frames_}};
        auto mb = [](long kb) { return std::round(static_cast<double>(kb) / 102.4) / 10; };
        if (long kb = memory::PeakResidentKilobytes(); kb > 0) total["peakResidentMB"] = mb(kb);
        // What the process holds at each level's menu, from the first level to the last.
        const std::vector<long>& held = autoplay_->residentAtLevels();
        if (held.size() > 1 && held.front() > 0) total["residentGrowthMB"] = mb(held.back() - held.front());
        std::printf("%s\n", total.dump().c_str());
        return 0;
    }
    if (!script_ && !window_) std::printf("{\"frames\": %lld, \"gameSeconds\": %.3f}\n", frames_, runtime.time().time);
    if (shot) std::printf("%s\n", nlohmann::json{{"screenshot", o_.screenshotFile}, {"frames", frames_}}.dump().c_str());
    return 0;
}

int RunGame(const Options& o) {
#ifdef __EMSCRIPTEN__
    // In a page the browser runs the frames; in node (headless runs) this loop does.
    if (browser::InPage()) return RunInPage(o);
#endif
    int exitCode = 0;
    std::unique_ptr<GameSession> session = GameSession::Start(o, exitCode);
    if (!session) return exitCode;
    while (session->Step()) {
    }
    const int code = session->Finish();
#if !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
    // What is worth keeping is written by now: the save and the preferences (synced to
    // the disk), a recording, a screenshot. Taking the scene, the GL context with every
    // program the driver compiled and the window apart only delays the end, when the
    // system frees a dying process at once. The sanitizers' build takes it all apart,
    // for its leak check.
    session->runtime().Service<AudioOutput>().StopAll();
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(code);
#endif
    return code;
}

}  // namespace rw::app
