#pragma once
// Levels made for benchmarks, the same in every one that uses them.
#include "level/level_data.h"

namespace rw::bench {

// A 240-unit winding path with 40 enemies of every kind in turn, spread from 8% to
// 94% of its length at every lateral place, of levels 1 to 50: skeletons standing,
// orcs running 4-unit stretches, bats and dragons sweeping at different speeds.
// `kEnemies` other than 40 keeps that spacing on a path as many times longer, or with
// `wider` that density on a path as many times wider.
inline LevelData EnemyCrowdLevel(int kEnemies = 40, bool wider = false) {
    const float scale = static_cast<float>(kEnemies) / 40;
    LevelData l;
    l.name = "enemy crowd";
    l.path = {{0, 0, 0}, {0, 0, 60}, {12, 2, 120}, {0, 3, 180}, {-8, 1, 240}};
    // Lateral places: ten across the lane, or as many times ten across a wider one.
    int across = 10;
    const float along = wider ? 1 : scale;
    if (wider) {
        l.pathWidth *= scale;
        l.rig.laneHalfWidth *= scale;
        across = static_cast<int>(10 * scale);
    } else {
        for (int k = 1; k < static_cast<int>(scale); ++k)
            for (int i = 1; i <= 4; ++i) l.path.push_back(l.path[i] + Vec3(0, 0, 240 * k));
    }
    const EnemyKind kinds[] = {EnemyKind::Skeleton, EnemyKind::Orc,
                                        EnemyKind::Bat, EnemyKind::Dragon};
    for (int i = 0; i < kEnemies; ++i) {
        EnemyData e;
        e.kind = kinds[i % 4];
        // The first at the same distance from the start, the rest as far apart as on the 240 units.
        e.at = (0.08f + 0.86f * along * static_cast<float>(i) / static_cast<float>(kEnemies - 1)) / along;
        e.level = 1 + (i * 7) % 50;
        e.startLambda = static_cast<float>((i * 3) % across) / static_cast<float>(across - 1);
        e.stretch = 4;
        e.speed = 2.5f;
        // Sweeps as fast across the path as on the narrow one, not as often.
        e.sweepSpeed = (0.4f + 0.05f * static_cast<float>(i % 5)) * (wider ? 1 / scale : 1);
        l.enemies.push_back(e);
    }
    return l;
}

}  // namespace rw::bench
