#pragma once
// Every service of the runtime, made in one place at start: the services that outlive
// scenes (input, probes, the developer overlay, the session's recording, the SDK
// stand-ins, a silent sound output) and the factories of the per-scene systems (UI, tweens, physics, lighting).
// The app adds its content on top (app::InstallServices); tests start from this
// (test::TestRuntime). Afterwards runtime.Service<T>() and scene.System<T>() reach
// them, and fail loudly on one that was never installed.

namespace rw {

class Runtime;

void InstallRuntimeServices(Runtime& runtime);

}  // namespace rw
