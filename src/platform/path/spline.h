#pragma once
// A smooth path through control points: centripetal Catmull-Rom (no cusps or loops
// between close points, tangent continuous through every control point), measured
// by arc length so that a distance along it means the same everywhere.
//
// The control points are local to the Spline's own object: a level moved or raised
// carries its path with it. Distances are in that object's units, which are world
// units for the unscaled path objects of our levels. Queries answer in world space.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/math.h"

namespace rw {

// A point on the path: world position, unit tangent (towards the path's end) and
// its distance from the start.
struct SplinePoint {
    Vec3 position{0};
    Vec3 tangent = axis::forward;
    float distance = 0;
};

class Spline : public Component {
public:
    // Replaces the control points (local to this object). Repeated points are dropped;
    // fewer than two distinct points leave an empty path (length 0) and log one line.
    void SetPoints(std::vector<Vec3> localPoints);
    const std::vector<Vec3>& points() const { return points_; }

    float Length() const { return length_; }
    // Distances outside 0..Length() are clamped onto the path.
    Vec3 PointAt(float distance) const;
    Vec3 TangentAt(float distance) const;
    SplinePoint Evaluate(float distance) const;   // both at once, one transform
    // The same in the object's own space (no transform).
    SplinePoint EvaluateLocal(float distance) const;
    // The same for a caller that moves along the path a little at a time: `hint` (0 at
    // first) keeps where the last look-up was in the arc-length table, so the next
    // starts there instead of searching the whole table. The answer is the same.
    SplinePoint Evaluate(float distance, std::size_t& hint) const { return Evaluate(distance, &hint); }

    // Points every `spacing` units from start to end, both ends included (the last
    // gap may be shorter): what a ribbon or line drawing of the path is built from.
    std::vector<SplinePoint> Sample(float spacing) const;

private:
    struct Segment {
        Vec3 a, b, c, d;  // p(u) = a u^3 + b u^2 + c u + d, u in 0..1
    };
    // A place on the curve: a segment and the fraction along it.
    struct Place {
        std::size_t segment;
        float u;
    };
    void Rebuild();
    Place PlaceAt(float distance, std::size_t* hint) const;
    SplinePoint EvaluateLocal(float distance, std::size_t* hint) const;
    SplinePoint Evaluate(float distance, std::size_t* hint) const;
    Vec3 Position(Place p) const;
    Vec3 Derivative(Place p) const;

    std::vector<Vec3> points_;
    std::vector<Segment> segments_;
    // Arc-length table: for each sample its segment, fraction and distance from the
    // start (distances increasing).
    std::vector<std::size_t> tableSegment_;
    std::vector<float> tableU_;
    std::vector<float> tableDistance_;
    // For each sample after the first, the curve's speed where the interval ending
    // there starts: every look-up in that interval begins from it.
    std::vector<float> tableStartSpeed_;
    float length_ = 0;
    // A path's object seldom moves, and a follower asks every frame.
    mutable KeptWorld world_;
};

}  // namespace rw
