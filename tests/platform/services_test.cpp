#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/probes.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/tween/tweens.h"
#include "support/checks.h"

namespace rw {
namespace {

// Nothing is made on first use: a look-up of a service or a scene system that start-up
// never installed throws, after one log line that names it.
TEST(Services, AMissingServiceOrSystemFailsLoudlyByName) {
    test::LogCapture log;
    Runtime bare;
    bare.RegisterScene("Bare", [](Scene&) {});
    bare.LoadSceneNow("Bare");
    struct Case {
        std::function<void()> lookUp;
        const char* named;
    };
    const Case cases[] = {
        {[&] { bare.Service<Input>(); }, "no service rw::Input"},
        {[&] { bare.Service<Probes>(); }, "no service rw::Probes"},
        {[&] { bare.scene().System<PhysicsWorld>(); }, "no scene system rw::PhysicsWorld"},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        try {
            c.lookUp();
            ADD_FAILURE() << c.named << ": no throw";
        } catch (const MissingService& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        ASSERT_EQ(log.lines.size(), 1u) << c.named;
        EXPECT_NE(log.lines[0].find(c.named), std::string::npos) << log.lines[0];
        EXPECT_EQ(log.lines[0].find('\n'), std::string::npos);
    }
    EXPECT_FALSE(bare.HasService<Input>());  // and the look-ups made none

    // Once installed at start, the same look-ups find them, in every scene after.
    InstallRuntimeServices(bare);
    EXPECT_TRUE(bare.HasService<Input>());
    bare.LoadSceneNow("Bare");
    EXPECT_TRUE(bare.scene().HasSystem<PhysicsWorld>());
    EXPECT_TRUE(bare.scene().HasSystem<Tweens>());
}

}  // namespace
}  // namespace rw
