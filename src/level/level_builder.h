#pragma once
// The level builder: makes the sixty level files from a seed and its lists (the
// foundation, themes with weights, enemy kinds, enemies for gate pairs, the gate and
// the droplet). Nothing in the running game uses it; tools/levelgen runs it.
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_data.h"

namespace rw {

class LevelBuilder {
public:
    static constexpr const char* LEVEL_BUILDER_OBJECT_NAME = "LevelBuilder";
    static constexpr float LAMBDA_MIN = 0.3f;
    static constexpr float LAMBDA_MAX = 0.7f;
    static constexpr float FOLLOWER_POSITION_MIN = 0.2f;
    static constexpr float FOLLOWER_POSITION_MAX = 0.9f;
    static constexpr float SPLINE_LENGTH_MIN = 30.0f;
    static constexpr float SPLINE_LENGTH_MAX = 170.0f;
    // Of the harmful colliders at size 1, to lay out passes that only a missile opens.
    static constexpr float SKELETON_RADIUS = 0.42f;
    static constexpr float CHARACTER_RADIUS = 0.4f;

    // What levels are built from.
    std::string foundation = "Foundation";
    std::vector<int> levelSettings{0, 1, 2, 3, 4, 5};           // theme indices
    std::vector<int> levelSettingsWeights{4, 3, 2, 2, 2, 1};    // how often each is picked
    std::vector<EnemyKind> enemies{EnemyKind::Skeleton, EnemyKind::Orc,
                                            EnemyKind::Bat, EnemyKind::Dragon};
    std::vector<EnemyKind> enemiesForDuo{EnemyKind::Skeleton, EnemyKind::Bat};
    std::string gate = "Gate";
    std::string waterDroplet = "WaterDroplet";
    int currentLevelIndex = 0;
    std::uint64_t seed = 20261223;

    // How hard a level is: 0 for the gentlest, rising in a sawtooth after the
    // teaching levels (each peak a little higher, an easy level after each peak).
    static float Difficulty(int index);
    // Where a level stands in the cycles of four after the teaching levels: 0 and 1
    // build up, 2 is the peak, 3 the easy level after it; -1 for a teaching level.
    static int CycleStep(int index);
    // What the level teaches or leans on.
    enum class Focus { Steering, Gates, Multiply, Missiles, Orc, Rest, Bat, Dragon, Mixed };
    static Focus FocusOf(int index);
    // How much a level asks of a careful player, read from the level itself: the
    // strongest enemy that player must shoot as a share of the water they hold on
    // meeting it. Such a player takes the better gate of every pair and one droplet of
    // each row, and shoots every enemy (of two side by side, the weaker); 0 for a
    // level without enemies.
    static float Challenge(const LevelData& level);

    // Builds level `currentLevelIndex`; the same seed and index give the same level.
    LevelData Build() const;
    std::vector<LevelData> BuildAll(int count) const;

private:
    // With `fewer` gates and enemies than the level would have; `fits` tells whether its
    // content found room on the path. A narrow pass asks at least `askAtLeast` of the
    // careful player's water.
    LevelData Build(int fewer, bool& fits, float askAtLeast) const;
};

}  // namespace rw
