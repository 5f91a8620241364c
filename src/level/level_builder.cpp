#include "level/level_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "level/water_droplet.h"
#include "rules/charge.h"

namespace rw {


namespace {

constexpr float kStartWater = 10;  // the character's water when a run starts

// A small, fully specified generator: the same numbers on every platform and
// library, so a seed always writes the same files.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Float(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) / 16777216.0f; }
    int Int(int lo, int hiInclusive) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hiInclusive - lo + 1)); }
    bool Chance(float p) { return Float(0, 1) < p; }

private:
    std::uint64_t state_;
};

float Round2(float v) { return std::round(v * 100.0f) / 100.0f; }
float Round3(float v) { return std::round(v * 1000.0f) / 1000.0f; }

// The kinds of things a level lays along its path, in the order a player meets them.
struct Event {
    enum class Kind { Droplets, Gate, Enemy };
};

}  // namespace

LevelBuilder::Focus LevelBuilder::FocusOf(int index) {
    static const Focus intro[] = {Focus::Steering, Focus::Gates, Focus::Multiply, Focus::Missiles, Focus::Orc,
                                  Focus::Rest,     Focus::Bat,   Focus::Rest,     Focus::Dragon};
    if (index >= 0 && index < static_cast<int>(std::size(intro))) return intro[index];
    return Focus::Mixed;
}

float LevelBuilder::Difficulty(int index) {
    if (index < 9) {
        static const float intro[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.1f, 0.25f, 0.15f, 0.3f};
        return intro[index];
    }
    // Cycles of four after the teaching levels: build up, peak, then an easy level.
    const int cycle = (index - 9) / 4, step = CycleStep(index);
    const float base = 0.3f + 0.03f * static_cast<float>(cycle);
    static const float shape[] = {0.05f, 0.12f, 0.25f, -0.12f};
    return std::clamp(base + shape[step], 0.0f, 1.0f);
}

float LevelBuilder::Challenge(const LevelData& level) {
    // What the careful player meets, in order along the path; enemies side by side
    // (the narrow pass) are one meeting, passed by shooting the weaker.
    struct Meeting {
        float at;
        const DropletRowData* droplets = nullptr;
        const GatePairData* gates = nullptr;
        int enemy = 0;  // the level to shoot
    };
    std::vector<Meeting> path;
    for (const DropletRowData& d : level.droplets) path.push_back({d.at, &d});
    for (const GatePairData& g : level.gates) path.push_back({g.at, nullptr, &g});
    for (const EnemyData& e : level.enemies) {
        auto beside = std::find_if(path.begin(), path.end(),
                                   [&](const Meeting& m) { return m.enemy > 0 && std::fabs(m.at - e.at) < 1e-4f; });
        if (beside != path.end())
            beside->enemy = std::min(beside->enemy, std::max(e.level, 1));
        else
            path.push_back({e.at, nullptr, nullptr, std::max(e.level, 1)});
    }
    std::stable_sort(path.begin(), path.end(), [](const Meeting& a, const Meeting& b) { return a.at < b.at; });
    float water = kStartWater, most = 0;
    for (const Meeting& m : path) {
        if (m.droplets && !m.droplets->lambdas.empty()) water += WaterDroplet::WATER_DROPLET_VALUE;
        if (m.gates) {
            auto through = [&](const GateData& g) { return g.multiply ? water * g.value : water + g.value; };
            water = std::max(through(m.gates->left), through(m.gates->right));
        }
        if (m.enemy > 0) {
            most = std::max(most, static_cast<float>(m.enemy) / water);
            water = std::max(1.0f, water - static_cast<float>(m.enemy));
        }
    }
    return most;
}

int LevelBuilder::CycleStep(int index) { return index < 9 ? -1 : (index - 9) % 4; }

LevelData LevelBuilder::Build() const {
    // A peak asks a little more than the peak before it.
    float askAtLeast = 0;
    if (CycleStep(currentLevelIndex) == 2 && currentLevelIndex >= 13) {
        LevelBuilder before = *this;
        before.currentLevelIndex = currentLevelIndex - 4;
        askAtLeast = Challenge(before.Build()) + 0.005f;
    }
    // A level whose content needs more room than the longest path gives leaves out
    // gates and enemies until it fits: squeezed together they could not be played.
    bool fits = false;
    for (int fewer = 0; fewer < 8; ++fewer) {
        LevelData l = Build(fewer, fits, askAtLeast);
        if (fits || fewer == 7) return l;
    }
    return {};
}

namespace {

using Focus = LevelBuilder::Focus;

// Each thing along the path with the room a player needs before it, in world units.
struct Placed {
    float room;
    std::size_t enemy = SIZE_MAX, gate = SIZE_MAX, droplets = SIZE_MAX;
};

// What the steps of one build share: the level so far, what is placed along its path, and
// the water a careful player holds after the last of it.
struct Draft {
    const LevelBuilder& b;
    Rng rng;
    Focus focus;
    float d;  // difficulty
    LevelData l;
    std::vector<Placed> placed;
    float water = kStartWater;

    // An enemy asks for the run-up and the charge of a missile strong enough for it.
    float Runway(const EnemyData& e) const {
        const float speed = l.rig.speed;
        const float charge = 1.0f + rules::SecondsToSpend(static_cast<float>(std::max(e.level - 1, 0)));
        // An orc runs at the character over its stretch while the missile charges.
        if (e.kind == EnemyKind::Orc) return (speed + e.speed) * charge + e.stretch + 9.0f;
        return speed * charge + 9.0f;
    }
    void PlaceEnemy(const EnemyData& e, float room) {
        l.enemies.push_back(e);
        placed.push_back({room, l.enemies.size() - 1});
    }
};

// Theme by weight.
void PickTheme(Draft& s) {
    int total = 0;
    for (int w : s.b.levelSettingsWeights) total += std::max(w, 0);
    int pick = total > 0 ? s.rng.Int(0, total - 1) : 0;
    for (std::size_t t = 0; t < s.b.levelSettings.size() && t < s.b.levelSettingsWeights.size(); ++t) {
        pick -= std::max(s.b.levelSettingsWeights[t], 0);
        if (pick < 0) {
            s.l.theme = s.b.levelSettings[t];
            return;
        }
    }
}

// What stands along the path, by focus.
struct Contents {
    int droplets = 3, gates = 0, enemies = 0;
    std::vector<EnemyKind> kinds;
};
Contents ContentsFor(Draft& s, int fewer) {
    Contents c;
    switch (s.focus) {
        case Focus::Steering: c.droplets = 5; break;
        case Focus::Gates: c.droplets = 3; c.gates = 2; break;
        case Focus::Multiply: c.droplets = 3; c.gates = 2; break;
        case Focus::Missiles: c.gates = 1; c.enemies = 1; c.kinds = {EnemyKind::Skeleton}; break;
        case Focus::Orc: c.gates = 1; c.enemies = 1; c.kinds = {EnemyKind::Orc}; break;
        case Focus::Bat: c.gates = 1; c.enemies = 1; c.kinds = {EnemyKind::Bat}; break;
        case Focus::Dragon: c.gates = 1; c.enemies = 1; c.kinds = {EnemyKind::Dragon}; break;
        case Focus::Rest: c.droplets = 4; c.gates = 2; c.enemies = 1; c.kinds = {EnemyKind::Skeleton}; break;
        case Focus::Mixed:
            c.droplets = 2 + s.rng.Int(0, 2);
            c.gates = std::max(1, 2 + static_cast<int>(std::round(2 * s.d)) + s.rng.Int(0, 1) - fewer / 2);
            c.enemies = std::max(1, 2 + static_cast<int>(std::round(3 * s.d)) - (fewer + 1) / 2);
            c.kinds = s.b.enemies;
            break;
    }
    return c;
}

// Droplets early, then gates and enemies in turn, so every enemy has a gate before it.
std::vector<Event::Kind> Order(const Contents& c) {
    std::vector<Event::Kind> order;
    int dl = c.droplets, gl = c.gates, el = c.enemies;
    while (dl + gl + el > 0) {
        if (dl > 0) order.push_back(Event::Kind::Droplets), --dl;
        if (gl > 0) order.push_back(Event::Kind::Gate), --gl;
        if (el > 0) order.push_back(Event::Kind::Enemy), --el;
    }
    return order;
}

void PlaceDroplets(Draft& s) {
    DropletRowData row;
    const int n = s.rng.Int(1, 3);
    static const float spots[] = {0.3f, 0.5f, 0.7f};
    int first = s.rng.Int(0, 3 - n);
    for (int k = 0; k < n; ++k) row.lambdas.push_back(spots[first + k]);
    row.height = 0.6f;
    row.startTimeOffset = Round2(s.rng.Float(0, 0.8f));
    s.l.droplets.push_back(row);
    s.placed.push_back({5, SIZE_MAX, SIZE_MAX, s.l.droplets.size() - 1});
    s.water += WaterDroplet::WATER_DROPLET_VALUE;  // side by side: one of the row is caught
}

void PlaceGate(Draft& s) {
    Rng& rng = s.rng;
    const float d = s.d;
    GatePairData g;
    // A good and a worse choice; later levels make the worse one tempting.
    GateData good, worse;
    bool multiplyGood = (s.focus != Focus::Gates) && (s.water >= 8 ? rng.Chance(0.6f) : rng.Chance(0.2f));
    if (multiplyGood) {
        good = {rng.Int(2, d > 0.5f ? 4 : 3), true};
        float gain = s.water * static_cast<float>(good.value - 1);
        int add = std::max(1, static_cast<int>(gain * rng.Float(0.3f, 0.4f + 0.5f * d)));
        worse = {std::min(add, 200), false};
    } else {
        good = {5 * rng.Int(2, 4 + static_cast<int>(8 * d)), false};
        worse = rng.Chance(0.5f) ? GateData{std::max(1, good.value / 2 - 5 * rng.Int(0, 1)), false}
                                 : GateData{2, s.water < good.value ? true : false};
        if (worse.multiply && s.water * 2 >= s.water + good.value) worse = {good.value / 3, false};
    }
    bool goodLeft = rng.Chance(0.5f);
    g.left = goodLeft ? good : worse;
    g.right = goodLeft ? worse : good;
    // Harder levels guard the better gate: shoot the guard or settle for less.
    const std::vector<EnemyKind>& duo = s.b.enemiesForDuo;
    if (s.focus == Focus::Mixed && !duo.empty() && rng.Chance(0.1f + 0.4f * d)) {
        EnemyData guard;
        guard.kind = duo[rng.Int(0, static_cast<int>(duo.size()) - 1)];
        guard.startLambda = goodLeft ? LevelBuilder::LAMBDA_MIN : LevelBuilder::LAMBDA_MAX;
        guard.level = std::max(1, static_cast<int>(std::round(s.water * (0.2f + 0.3f * d))));
        guard.sweepSpeed = Round2(0.4f + 0.3f * d);
        s.PlaceEnemy(guard, s.Runway(guard));
        s.water = std::max(1.0f, s.water - static_cast<float>(guard.level));
    }
    s.l.gates.push_back(g);
    // Clear of the enemy before it, an orc all along its run.
    float room = 8;
    if (!s.placed.empty() && s.placed.back().enemy != SIZE_MAX) {
        const EnemyData& before = s.l.enemies[s.placed.back().enemy];
        room = 3.5f + (before.kind == EnemyKind::Orc ? before.stretch : 0.0f);
    }
    s.placed.push_back({room, SIZE_MAX, s.l.gates.size() - 1});
    // With its guard shot first, the other gate of a guarded pair may be the
    // better one now: a careful player takes whichever gives more.
    auto through = [&](const GateData& gd) { return gd.multiply ? s.water * gd.value : s.water + gd.value; };
    s.water = std::max(through(good), through(worse));
}

void PlaceEnemy(Draft& s, EnemyKind kind) {
    const float d = s.d;
    EnemyData en;
    en.kind = kind;
    en.startLambda = Round2(s.rng.Float(LevelBuilder::LAMBDA_MIN, LevelBuilder::LAMBDA_MAX));
    const float share = 0.2f + 0.4f * d;  // of the water the careful player holds
    en.level = std::max(1, static_cast<int>(std::round(s.water * share)));
    en.speed = Round2(2.0f + 2.0f * d);
    en.stretch = Round2(5.0f + 4.0f * d);
    en.sweepSpeed = Round2(0.4f + 0.3f * d);
    s.PlaceEnemy(en, s.Runway(en));
    s.water = std::max(1.0f, s.water - static_cast<float>(en.level));
}

// A narrow pass held by two skeletons side by side: no way past but through one of them,
// and the weaker asks for the water that good gate choices bring.
void PlaceNarrowPass(Draft& s, float askAtLeast) {
    // Rounded up, the pass asks at least its share; at a peak, more than the peak
    // before asked (rounding there may have taken it past this one's share).
    const float share = std::max(0.5f + 0.4f * s.d, askAtLeast);
    const int weaker = std::max(1, static_cast<int>(std::ceil(s.water * share)));
    // Not so much bigger that it blocks the way a missile opens beside it.
    const int stronger = static_cast<int>(std::round(static_cast<float>(weaker) * s.rng.Float(1.2f, 1.5f)));
    const bool weakLeft = s.rng.Chance(0.5f);
    EnemyData weak;
    weak.level = weaker;
    for (int k = 0; k < 2; ++k) {
        EnemyData en;
        en.kind = EnemyKind::Skeleton;
        en.startLambda = k == 0 ? LevelBuilder::LAMBDA_MIN : LevelBuilder::LAMBDA_MAX;
        en.level = (k == 0) == weakLeft ? weaker : stronger;
        // and room to step into the gap the missile opens
        s.PlaceEnemy(en, k == 0 ? s.Runway(weak) + 4 : 0.0f);
    }
    // Narrow enough that the weaker blocks the way along the edge beside it.
    const float reach = LevelBuilder::SKELETON_RADIUS * (1 + static_cast<float>(weaker) / 100) + LevelBuilder::CHARACTER_RADIUS;
    const float half = std::clamp(0.9f * reach / (2 * LevelBuilder::LAMBDA_MIN), 1.2f, s.l.rig.laneHalfWidth);
    s.l.rig.laneHalfWidth = Round2(half);
    s.l.pathWidth = Round2(2 * half + 1);
}

constexpr float kSpan = LevelBuilder::FOLLOWER_POSITION_MAX - LevelBuilder::FOLLOWER_POSITION_MIN;

float RoomNeeded(const Draft& s) {
    float room = 4;
    for (const Placed& p : s.placed) room += p.room;
    return room;
}

// The path is as long as its content needs, between the authoring bounds; the content
// keeps to 0.2 .. 0.9 of it.
float PathLength(Draft& s, int index) {
    const float natural = 40.0f + 1.5f * static_cast<float>(index) + 20.0f * s.d + s.rng.Float(-5, 5);
    return std::clamp(std::max(natural, RoomNeeded(s) / kSpan), LevelBuilder::SPLINE_LENGTH_MIN,
                      LevelBuilder::SPLINE_LENGTH_MAX);
}

// The path: segments of 18 to 26 units that turn gently and climb now and then.
void LayPath(Draft& s, float length) {
    Rng& rng = s.rng;
    Vec3 p{0, 0, 0};
    float heading = 0;  // degrees about the vertical, 0 = +z
    s.l.path.push_back(p);
    float walked = 0;
    while (walked < length - 1) {
        float seg = std::min(rng.Float(18, 26), length - walked);
        if (length - walked - seg < 8) seg = length - walked;  // no stub at the end
        heading = std::clamp(heading + rng.Float(-28, 28), -40.0f, 40.0f);
        float rise = rng.Chance(0.45f) ? rng.Float(0.3f, 1.2f) : 0.0f;
        float rad = heading * 3.14159265f / 180.0f;
        p += Vec3{std::sin(rad) * seg, rise, std::cos(rad) * seg};
        p = {Round2(p.x), Round2(p.y), Round2(p.z)};
        s.l.path.push_back(p);
        walked += seg;
    }
}

// Spread the spare room evenly; a level too full for the longest path is squeezed.
void Spread(Draft& s, float length) {
    const float scale = kSpan * length / RoomNeeded(s);
    float at = LevelBuilder::FOLLOWER_POSITION_MIN;
    for (const Placed& pl : s.placed) {
        at += pl.room * scale / length;
        const float where = Round3(std::clamp(at, LevelBuilder::FOLLOWER_POSITION_MIN, LevelBuilder::FOLLOWER_POSITION_MAX));
        if (pl.enemy != SIZE_MAX) s.l.enemies[pl.enemy].at = where;
        if (pl.gate != SIZE_MAX) s.l.gates[pl.gate].at = where;
        if (pl.droplets != SIZE_MAX) s.l.droplets[pl.droplets].at = where;
    }
}

}  // namespace

LevelData LevelBuilder::Build(int fewer, bool& fits, float askAtLeast) const {
    const int i = currentLevelIndex;
    Draft s{*this, Rng(seed ^ (0xA24BAED4963EE407ull * static_cast<std::uint64_t>(i + 1))), FocusOf(i), Difficulty(i), {}, {}};
    s.l.name = "level_" + std::to_string(i);
    PickTheme(s);
    s.l.rig.speed = Round2(6.0f + 2.0f * s.d);

    const Contents contents = ContentsFor(s, fewer);
    // Harder levels end on a narrow pass; the easy level after a peak does not, so
    // that it stays one to feel strong in.
    const bool finale = s.focus == Focus::Mixed && s.d >= 0.4f && CycleStep(i) != 3;
    const std::vector<Event::Kind> order = Order(contents);

    // Which kind comes first changes from level to level, so that every kind keeps coming.
    const std::vector<EnemyKind>& kinds = contents.kinds;
    int kindTurn = kinds.size() > 1 ? s.rng.Int(0, static_cast<int>(kinds.size()) - 1) : 0;
    for (Event::Kind kind : order) {
        switch (kind) {
            case Event::Kind::Droplets: PlaceDroplets(s); break;
            case Event::Kind::Gate: PlaceGate(s); break;
            case Event::Kind::Enemy:
                PlaceEnemy(s, kinds.empty() ? EnemyKind::Skeleton : kinds[kindTurn++ % kinds.size()]);
                break;
        }
    }
    if (finale) PlaceNarrowPass(s, askAtLeast);

    const float length = PathLength(s, i);
    fits = RoomNeeded(s) <= kSpan * length;
    LayPath(s, length);
    Spread(s, length);
    return s.l;
}

std::vector<LevelData> LevelBuilder::BuildAll(int count) const {
    std::vector<LevelData> out;
    LevelBuilder b = *this;
    for (int i = 0; i < count; ++i) {
        b.currentLevelIndex = i;
        out.push_back(b.Build());
    }
    return out;
}

}  // namespace rw
