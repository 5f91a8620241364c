#pragma once
// Levels made for benchmarks, the same in every one that uses them.
#include "level/level_data.h"

namespace rw::bench {

// A 240-unit winding path with 40 enemies of every kind in turn, spread from 8% to
// 94% of its length at every lateral place, of levels 1 to 50: skeletons standing,
// orcs running 4-unit stretches, bats and dragons sweeping at different speeds.
inline LevelData EnemyCrowdLevel() {
    constexpr int kEnemies = 40;
    LevelData l;
    l.name = "enemy crowd";
    l.path = {{0, 0, 0}, {0, 0, 60}, {12, 2, 120}, {0, 3, 180}, {-8, 1, 240}};
    const EnemyKind kinds[] = {EnemyKind::Skeleton, EnemyKind::Orc,
                                        EnemyKind::Bat, EnemyKind::Dragon};
    for (int i = 0; i < kEnemies; ++i) {
        EnemyData e;
        e.kind = kinds[i % 4];
        e.at = 0.08f + 0.86f * static_cast<float>(i) / (kEnemies - 1);
        e.level = 1 + (i * 7) % 50;
        e.startLambda = static_cast<float>((i * 3) % 10) / 9.0f;
        e.stretch = 4;
        e.speed = 2.5f;
        e.sweepSpeed = 0.4f + 0.05f * static_cast<float>(i % 5);
        l.enemies.push_back(e);
    }
    return l;
}

}  // namespace rw::bench
