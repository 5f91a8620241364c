#pragma once
// The session's recording as the developer tools reach it: the start-up sets `save`
// when the session is being recorded; without one there is nothing to save.
#include <functional>
#include <string>

namespace rw {

struct SessionRecording {
    // Writes the replay of the session so far; the file's name, or empty with the
    // reason in `error`.
    std::function<std::string(std::string& error)> save;
};

}  // namespace rw
