// The enemies in the real main scene: built with each level, steering in every
// phase, gone with their level, and fatal to a character that runs into them.
#include <gtest/gtest.h>

#include "content/assets.h"
#include "content/level_template.h"
#include "content/themes.h"

#include "enemies/enemy.h"
#include "enemies/enemy_body.h"
#include "enemies/orc.h"
#include "platform/animator/animator.h"
#include "support/content_files.h"
#include "support/game_fixture.h"

namespace rw {
namespace {

class EnemiesInTheGame : public test::GameFixture {
protected:
    // Level index 1 made from the showcase level with every kind of enemy.
    void StartOnShowcase() {
        Start([](PreferencesStore& s) {
            s.SetInt("CurrentLevel", 1);
            s.SetInt("MaxAvailableLevel", 1);
        });
        const LevelData showcase = test::LoadContentLevel(test::LevelFile(1, "levels/showcase", "showcase"));
        content::Assets& assets = rt().Service<content::Assets>();
        gc().Levels[1] = content::MakeLevelTemplate({showcase, assets.themes[0], content::MakeThemeMaterials(assets.themes[0])});
        gc().ResetLevelAndCharacter();
        Frames(2);
    }
    std::vector<EnemyBody*> Bodies() { return scene().FindObjectsOfType<EnemyBody>(); }
};

TEST_F(EnemiesInTheGame, EachLevelBringsItsEnemiesAndTakesThemAway) {
    StartOnShowcase();
    EXPECT_EQ(Probe("phase"), "Menu");
    EXPECT_EQ(Probe("enemies.alive"), 4);
    EXPECT_EQ(Probe("enemies.dead"), 0);
    std::set<std::string> kinds;
    for (EnemyBody* b : Bodies()) kinds.insert(b->KindName());
    EXPECT_EQ(kinds.size(), 4u);

    // They steer whatever the phase: the orc runs its stretch behind the menu.
    Orc* orc = scene().FindObjectOfType<Orc>();
    ASSERT_TRUE(orc);
    const Vec3 was = orc->gameObject().position();
    Seconds(1);
    EXPECT_GT(glm::distance(orc->gameObject().position(), was), 1.5f);

    // Clearing the level leaves none behind, the detached bodies included.
    std::vector<Ref<GameObject>> old;
    for (EnemyBody* b : Bodies()) old.emplace_back(&b->gameObject());
    for (Enemy* e : scene().FindObjectsOfType<Enemy>()) old.emplace_back(&e->gameObject());
    ASSERT_EQ(old.size(), 8u);
    gc().ResetLevelAndCharacter();
    EXPECT_TRUE(Bodies().empty());  // put out of action at once
    Frames(1);
    for (const Ref<GameObject>& o : old) EXPECT_FALSE(o);
    EXPECT_EQ(Probe("enemies.alive"), 4);  // the level built again, one frame later
}

TEST_F(EnemiesInTheGame, RunningDownTheMiddleEndsOnAnEnemy) {
    StartOnShowcase();
    Click("StartButton");
    ASSERT_EQ(Probe("phase"), "Active");
    std::set<EnemyBody*> attacked;
    for (int i = 0; i < 60 * 30 && Probe("phase") == "Active"; ++i) {
        Frames(1);
        for (EnemyBody* b : Bodies())
            if (b->gameObject().GetComponent<Animator>()->GetBool("Attack")) attacked.insert(b);
    }
    EXPECT_EQ(Probe("phase"), "End");
    EXPECT_EQ(attacked.size(), 1u);  // the one it ran into
    EXPECT_EQ(Probe("enemies.alive"), 4);
}

}  // namespace
}  // namespace rw
