#pragma once
// A level as stored in content/levels/*.json: the path, the rig that carries the
// character, the theme, and what stands along the path. Positions along the path are
// fractions of its length; positions across it are lateral fractions.
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace rw {

enum class EnemyKind { Skeleton, Orc, Bat, Dragon };
const char* EnemyKindName(EnemyKind kind);

struct GateData {
    int value = 0;
    bool multiply = false;
};

struct GatePairData {
    float at = 0.5f;  // fraction of the path
    GateData left, right;
};

// A row of droplets across the path.
struct DropletRowData {
    float at = 0.5f;
    std::vector<float> lambdas;  // 1 is the left mark, 0 the right one
    float height = 0.5f;
    float startTimeOffset = 0;
};

struct EnemyData {
    EnemyKind kind = EnemyKind::Skeleton;
    float at = 0.5f;           // where its follower stands on the path
    int level = 1;
    float startLambda = 0.5f;  // its record's starting fraction (or sweep phase)
    // Orc: how far either way along the path it runs, and how fast.
    float stretch = 8;
    float speed = 3;
    // Bat and dragon: sweeps per second.
    float sweepSpeed = 0.5f;
};

struct RigData {
    float speed = 6;          // follower speed along the path, units per second
    float laneHalfWidth = 2.5f;
    Vec3 cameraOffset{0, 5.5f, -7.5f};       // camera point behind the rig, running forwards
    Vec3 cameraBackOffset{0, 7.0f, -10.0f};  // after a lost run: higher and further back
    float cameraSpread = 1.5f;               // lateral half-distance of the camera edges
};

struct LevelData {
    std::string name;
    int theme = 0;
    std::vector<Vec3> path;   // control points, local to the level root
    float pathWidth = 6;
    RigData rig;
    std::vector<GatePairData> gates;
    std::vector<DropletRowData> droplets;
    std::vector<EnemyData> enemies;
};

struct LevelParse {
    std::optional<LevelData> level;
    std::string error;  // one line; empty when the level is good
};

LevelParse ParseLevel(const std::string& jsonText, const std::string& name);
std::string SerializeLevel(const LevelData& level);  // the inverse, stable formatting

// Reads content/levels/level_00.json ... in order. A missing or bad file is reported
// in one log line and replaced by a plain, playable level so the list stays whole.
std::vector<LevelData> LoadLevels(const std::string& directory, int count);
LevelData FallbackLevel(int index);

}  // namespace rw
