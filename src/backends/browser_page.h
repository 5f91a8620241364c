#pragma once
// The page that hosts the browser build: its canvas, its main loop, its going hidden
// and shown, and the per-user folder kept in IndexedDB. Only in the emscripten build.
#ifdef __EMSCRIPTEN__
#include <functional>
#include <string>

namespace rw::browser {

// Whether the game runs in a web page (a document with the canvas), not in node.
bool InPage();

// The canvas's size in CSS pixels as the page lays it out; the drawable is that times
// the device pixel ratio. False when the page has not sized it.
bool CanvasCssSize(int& width, int& height);

// Runs `frame` once per animation frame until it returns false, then `finished`
// once. Never returns: the caller's stack is unwound and the browser calls the
// frames from then on, so what they use must outlive it.
void RunMainLoop(std::function<bool()> frame, std::function<void()> finished);

// `onHidden(true)` when the page goes hidden (tab switched, phone locked, page
// closed), `onHidden(false)` when it is shown again; never twice the same in a row.
void OnPageHidden(std::function<void(bool hidden)> onHidden);

// Writes the per-user folder to IndexedDB now (the page also does so after every
// file written there; this is for the moment before the page may be closed).
void SaveUserFolder();

// Tells the page that the first frame is on the screen (the loading bar goes).
void FirstFrameShown();

// The page's hook for tests, exported as rainwand_probe(name) and
// rainwand_widget(name): each returns the handler's answer (JSON text).
void OnProbe(std::function<std::string(const std::string& name)> answer);
void OnWidget(std::function<std::string(const std::string& name)> answer);

}  // namespace rw::browser
#endif
