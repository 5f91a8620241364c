// The particle presets: one row a name, and a preset sets what its row says and
// leaves the rest at the particle system's own defaults.
#include "content/particle_presets.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "support/test_runtime.h"

namespace rw::test {
namespace {

using content::ParticlePreset;

TEST(ParticlePresets, EachNameHasOneRowAndAnUnknownNameIsRefused) {
    std::set<std::string> names;
    for (const ParticlePreset& p : content::ParticlePresets()) {
        EXPECT_FALSE(p.name.empty());
        EXPECT_TRUE(names.insert(p.name).second) << p.name << " twice";
        // The lookup must return the table's own entry, which a second row of the same name would
        // also upset.
        EXPECT_EQ(&content::ParticlePresetNamed(p.name), &p);
    }
    // A misspelt name throws, so a typo cannot pass for a preset made of defaults.
    EXPECT_THROW(content::ParticlePresetNamed("Sparkels"), std::logic_error);
}

TEST(ParticlePresets, APresetSetsItsRowAndLeavesTheRestAtTheDefaults) {
    TestRuntime t;
    // Handed to every preset, but expected on the system only where the row brings no look of its
    // own.
    const MaterialRef handed = Material::Make("Handed", {}, Shading::Additive);
    // An untouched system is the yardstick: a field the row leaves unset is compared with this
    // one, so the test follows the defaults if they change.
    const ParticleSystem& plain = t.scene().CreateObject("Plain").AddComponent<ParticleSystem>();
    for (const ParticlePreset& p : content::ParticlePresets()) {
        SCOPED_TRACE(p.name);
        const ParticleSystem& ps = content::AddParticles(t.scene().CreateObject(p.name), p.name, handed);
        if (p.look) {
            ASSERT_NE(ps.material, nullptr);
            EXPECT_EQ(ps.material->name, p.look->name);
            EXPECT_EQ(ps.material->shading, p.look->shading);
            EXPECT_NE(ps.material->mainTexture, nullptr);
        } else {
            EXPECT_EQ(ps.material, handed);
        }
        // A one-shot emits by a single burst alone: its continuous rate must be 0, and it waits to
        // be played. Any other preset loops, with the row's rate or the default.
        if (p.oneShot) {
            EXPECT_FALSE(ps.looping);
            EXPECT_FALSE(ps.playOnAwake);
            ASSERT_EQ(ps.bursts.size(), 1u);
            EXPECT_EQ(ps.bursts[0].count, p.oneShot->count);
            EXPECT_EQ(ps.rateOverTime, 0);
        } else {
            EXPECT_TRUE(ps.looping);
            EXPECT_EQ(ps.rateOverTime, p.rate.value_or(plain.rateOverTime));
            EXPECT_EQ(ps.playOnAwake, p.playOnAwake.value_or(plain.playOnAwake));
        }
        EXPECT_EQ(ps.simulationSpace, p.space.value_or(plain.simulationSpace));
        EXPECT_EQ(ps.startLifetime.max, p.lifetime.value_or(plain.startLifetime).max);
        EXPECT_EQ(ps.startColor, p.color.value_or(plain.startColor));
        EXPECT_EQ(ps.endSize, p.endSize.value_or(plain.endSize));
        EXPECT_EQ(ps.gravity, p.gravity.value_or(plain.gravity));
        // No default is consulted here: a row without colour steps must leave the list empty. Only
        // the number of steps is compared, not their values.
        EXPECT_EQ(ps.colorOverLifetime.size(), p.overLifetime.size());
    }
}

}  // namespace
}  // namespace rw::test
