/*
 * Connects the game to the page through emscripten: the main loop, page visibility, and the test
 * hooks that page scripts call by exported name. Handlers live in function-local statics, because
 * the browser calls plain C functions that cannot carry captured state. The game registers a
 * handler first, and the exported functions then look it up at each call, so a call that comes too
 * early finds an empty one and is answered or ignored.
 */
#include "backends/browser_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <utility>

namespace rw::browser {

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};
// Outlives the stack of RunMainLoop's caller, which is unwound while the loop goes on.
Loop& TheLoop() {
    static Loop loop;
    return loop;
}

std::function<void(bool)>& HiddenHandler() {
    static std::function<void(bool)> handler;
    return handler;
}

using Answerer = std::function<std::string(const std::string&)>;
Answerer& ProbeHandler() {
    static Answerer handler;
    return handler;
}
Answerer& WidgetHandler() {
    static Answerer handler;
    return handler;
}

// The last answer, alive until the next call.
const char* Answer(const Answerer& handler, const char* name) {
    static std::string answer;
    // A missing handler or a null name still gives valid JSON, so the caller can parse every
    // answer the same way.
    answer = handler && name ? handler(name) : R"({"error": "the game has not started"})";
    return answer.c_str();
}

// Ends the loop when `frame` returns false or is empty. The browser's loop is cancelled first,
// then `frame` is dropped along with what it captured. `finished` is moved out of its slot before
// it is called, so it cannot run twice and nothing here touches the slot afterwards.
void LoopFrame() {
    Loop& loop = TheLoop();
    if (loop.frame && loop.frame()) return;
    emscripten_cancel_main_loop();
    loop.frame = nullptr;
    if (auto finished = std::exchange(loop.finished, nullptr)) finished();
}

}  // namespace

bool InPage() {
    return EM_ASM_INT({ return typeof document !== 'undefined' && !!document.getElementById('canvas'); }) != 0;
}

bool CanvasCssSize(int& width, int& height) {
    double w = 0, h = 0;
    // A canvas under one pixel counts as not laid out yet, and width and height are then left as
    // they were.
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 || h < 1) return false;
    // Adding a half rounds to the nearest pixel: 539.6 becomes 540, where the bare cast would give
    // 539.
    width = static_cast<int>(w + 0.5);
    height = static_cast<int>(h + 0.5);
    return true;
}

void RunMainLoop(std::function<bool()> frame, std::function<void()> finished) {
    // Stored before the loop is set, since nothing after that call runs.
    TheLoop() = {std::move(frame), std::move(finished)};
    // 0 frames per second: the browser's animation frames, in step with the display.
    // This does not return: main() unwinds and the runtime stays alive for the loop.
    emscripten_set_main_loop(LoopFrame, 0, true);
}

void OnPageHidden(std::function<void(bool hidden)> onHidden) { HiddenHandler() = std::move(onHidden); }

void SaveUserFolder() {
    // Does nothing on a page that has not defined the hook.
    EM_ASM({ if (Module.rainwandSaveUserFolder) Module.rainwandSaveUserFolder(); });
}

void FirstFrameShown() {
    EM_ASM({ if (Module.rainwandFirstFrame) Module.rainwandFirstFrame(); });
}

void OnProbe(std::function<std::string(const std::string& name)> answer) { ProbeHandler() = std::move(answer); }
void OnWidget(std::function<std::string(const std::string& name)> answer) { WidgetHandler() = std::move(answer); }

}  // namespace rw::browser

// Called by the page's visibilitychange, pagehide and pageshow listeners (web/pre.js).
extern "C" EMSCRIPTEN_KEEPALIVE void rainwand_page_hidden(int hidden) {
    // Starts as shown, so a first report of "shown" is dropped. Several listeners can report the
    // same change, and just the first of them gets through.
    static int last = 0;
    if (hidden == last) return;
    last = hidden;
    if (auto& handler = rw::browser::HiddenHandler()) handler(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* rainwand_probe(const char* name) {
    return rw::browser::Answer(rw::browser::ProbeHandler(), name);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* rainwand_widget(const char* name) {
    return rw::browser::Answer(rw::browser::WidgetHandler(), name);
}
#endif
