// rainwand: plays in a window, or runs headless with a fixed frame time.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "content/scenes.h"
#include "platform/log.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    using namespace rw;
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "rainwand: %s\n", parsed.error.c_str());
        return 2;
    }
    const app::Options& o = parsed.options;
    if (o.help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }

    std::filesystem::path prefsFile = o.prefsFile.empty() ? PreferencesStore::DefaultFile()
                                                          : std::filesystem::path(o.prefsFile);
    std::uint64_t seed = o.seedGiven ? o.seed : static_cast<std::uint64_t>(std::random_device{}());
    Runtime runtime(PreferencesStore(prefsFile), seed);
    content::RegisterScenes(runtime);
    runtime.LoadSceneNow(content::MAIN_SCENE);

    if (!o.headless) {
        std::fprintf(stderr, "rainwand: the window is not built yet; run with --headless\n");
        return 1;
    }
    long long frames = 0;
    while (!runtime.quitRequested() && (!o.frames || frames < *o.frames)) {
        runtime.Frame(o.dt);
        ++frames;
    }
    if (!runtime.quitRequested()) runtime.Quit();
    std::printf("{\"frames\": %lld, \"gameSeconds\": %.3f}\n", frames, runtime.time().time);
    return 0;
}
