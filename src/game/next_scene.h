#pragma once
// What one life of the main scene asks of the next, beyond the saved progress: a
// runtime service, since it outlives the scene that sets it.
namespace rw {

struct NextSceneRequest {
    // Start the run at once (try again, restart): the main menu presses its own
    // start button as soon as the level is built.
    bool startRun = false;
};

}  // namespace rw
