/*
 * Registers the runtime's services and per-scene system factories in one pass. The order matters
 * where one part builds on another: input goes in ahead of the UI system.
 */
#include "platform/services.h"

#include <memory>

#include "platform/audio/audio_output.h"
#include "platform/devui.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/probes.h"
#include "platform/recording.h"
#include "platform/render/scene_lighting.h"
#include "platform/runtime.h"
#include "platform/sdk/sdk.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"

namespace rw {

void InstallRuntimeServices(Runtime& runtime) {
    Input::Install(runtime);
    runtime.AddService(std::make_shared<Probes>());
    runtime.AddService(std::make_shared<DevUi>());
    runtime.AddService(std::make_shared<SessionRecording>());  // empty until a recording starts
    // Adds the shared call log first, then the two SDKs that point to it.
    InstallSdks(runtime);
    InstallSilentAudio(runtime);
    UiSystem::Install(runtime);  // on the Input above
    InstallTweens(runtime);
    InstallPhysics(runtime);
    InstallRendering(runtime);
}

}  // namespace rw
