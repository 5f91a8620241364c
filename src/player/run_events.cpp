/*
 * Looks the hub up anew for each report, so callers keep no reference and need no test.
 */
#include "player/run_events.h"

#include "platform/scene.h"

namespace rw {

void RunEvents::Report(const Scene& scene, Kind kind, Vec3 position, std::string text) {
    if (const RunEvents* events = scene.FindComponent<RunEvents>(RUN_EVENTS_OBJECT_NAME))
        events->Report(Event{kind, position, std::move(text)});
}

}  // namespace rw
