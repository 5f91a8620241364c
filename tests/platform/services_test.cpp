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

// Look-ups are remembered: each must still find the service its runtime holds now.
TEST(Services, ALookUpFindsTheServiceItsRuntimeHoldsNow) {
    struct Named {
        int id;
    };
    Runtime a, b;
    a.AddService(std::make_shared<Named>(Named{1}));
    b.AddService(std::make_shared<Named>(Named{2}));
    for (int i = 0; i < 2; ++i) {  // asked in turn
        EXPECT_EQ(a.Service<Named>().id, 1);
        EXPECT_EQ(b.Service<Named>().id, 2);
    }
    a.AddService(std::make_shared<Named>(Named{3}));  // replaced
    EXPECT_EQ(a.Service<Named>().id, 3);
    for (int id = 4; id < 7; ++id) {  // a runtime in the place of one gone, perhaps at its address
        auto c = std::make_unique<Runtime>();
        c->AddService(std::make_shared<Named>(Named{id}));
        EXPECT_EQ(c->Service<Named>().id, id);
    }
}

}  // namespace
}  // namespace rw
