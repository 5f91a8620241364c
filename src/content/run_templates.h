#pragma once
// What a run is made of besides the character: the water missile and the
// water-collected effect (pooled), gate pairs, droplet rows, the finish arch with
// the end point, the colliders that carry the character along the path, and the
// world-space labels they show.
#include <string>

#include "level/level_data.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/template.h"

namespace rw {
class Spline;
class Text;
}  // namespace rw

namespace rw::content {

// The sign a multiplying gate shows before its value (DejaVu has the glyph).
inline constexpr const char* kMultiplicationSign = "\u00D7";

// A label that faces the camera: a rounded plate with bold text, `size` canvas units
// big (100 units per world unit), centred on `localPosition` under `parent`.
Text& MakeWorldLabel(Scene& scene, GameObject& parent, const std::string& name, Vec3 localPosition, Vec2 size,
                     const std::string& text, float fontSize, Color textColor, Color plate);

TemplateRef MakeWaterMissleTemplate();
TemplateRef MakeWaterCollectedTemplate();

// A place on the path: where, and the frame of the path there (x across to the
// right, y up, z along), in the level root's space.
struct PathFrame {
    Vec3 position{0};
    Quat rotation = kIdentity;
};
PathFrame FrameAt(const Spline& spline, float distance);

// A gate pair across the path: a holder tagged "GateHolder" with its GateDuo and two
// gates tagged "Gate" that each cover half the lane and a little beyond its edge.
GameObject& BuildGatePair(Scene& scene, GameObject& levelRoot, const PathFrame& at, const GatePairData& pair,
                          float laneHalfWidth);
// A row of droplets: a holder tagged "WaterDropletHolder" with its left and right
// marks on the lane edges, and a droplet tagged "WaterDroplet" per lateral fraction.
GameObject& BuildDropletRow(Scene& scene, GameObject& levelRoot, const PathFrame& at, const DropletRowData& row,
                            float laneHalfWidth);
// The finish arch across the path with the "Endpoint" trigger in it.
GameObject& BuildFinish(Scene& scene, GameObject& levelRoot, const PathFrame& at, float pathWidth);
// Physics layers. Enemies steer, hover and fly on their own and never stand on the
// path: the path's boxes, which pair with every body over them on the curves, meet
// everything but enemy bodies.
constexpr int PATH_LAYER = 8;
constexpr int ENEMY_LAYER = 9;

// Static boxes along the path whose tops are the path's surface, on PATH_LAYER: the
// character rides up them where the path climbs.
GameObject& BuildPathColliders(Scene& scene, GameObject& levelRoot, const Spline& spline, float pathWidth);

}  // namespace rw::content
