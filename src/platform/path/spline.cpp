#include "platform/path/spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/object.h"

namespace rw {

namespace {

// Points closer than this count as one.
constexpr float kSamePoint = 1e-4f;

float Speed(Vec3 derivative) { return glm::length(derivative); }

}  // namespace

void Spline::SetPoints(std::vector<Vec3> localPoints) {
    points_.clear();
    bool dropped = false;
    for (Vec3 p : localPoints) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            log::Error("spline on \"" + gameObject().name() + "\": a control point is not a number; path left empty");
            points_.clear();
            Rebuild();
            return;
        }
        if (!points_.empty() && glm::distance(points_.back(), p) < kSamePoint) {
            dropped = true;
            continue;
        }
        points_.push_back(p);
    }
    if (dropped) log::Warning("spline on \"" + gameObject().name() + "\": repeated control points dropped");
    if (points_.size() < 2) {
        log::Error("spline on \"" + gameObject().name() + "\": needs at least 2 distinct control points, has " +
                   std::to_string(points_.size()));
    }
    Rebuild();
}

void Spline::Rebuild() {
    segments_.clear();
    tableSegment_.clear();
    tableU_.clear();
    tableDistance_.clear();
    tableStartSpeed_.clear();
    length_ = 0;
    const std::size_t n = points_.size();
    if (n < 2) return;

    // Phantom end points continue the first and last spans straight on, so the path
    // leaves its first point and reaches its last along those spans.
    auto at = [&](std::ptrdiff_t i) -> Vec3 {
        if (i < 0) return 2.0f * points_[0] - points_[1];
        if (i >= static_cast<std::ptrdiff_t>(n)) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[static_cast<std::size_t>(i)];
    };
    // Centripetal knots: spacing by the square root of the span length.
    auto knot = [](Vec3 a, Vec3 b) { return std::sqrt(glm::distance(a, b)); };

    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        Vec3 p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
        float t01 = knot(p0, p1), t12 = knot(p1, p2), t23 = knot(p2, p3);
        // Tangents of the non-uniform Catmull-Rom spline at p1 and p2 (per knot unit),
        // scaled to the segment's 0..1 parameter: the Hermite form of Barry-Goldman.
        Vec3 m1 = (p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12;
        Vec3 m2 = (p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23;
        m1 *= t12;
        m2 *= t12;
        Segment s;
        s.a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
        s.b = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
        s.c = m1;
        s.d = p1;
        segments_.push_back(s);
    }

    // Arc-length table, each interval integrated by Simpson's rule within its
    // segment (the speed in a segment's own parameter jumps at the joints).
    tableSegment_.push_back(0);
    tableU_.push_back(0);
    tableDistance_.push_back(0);
    tableStartSpeed_.push_back(0);  // no interval ends at the start
    double total = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        float chord = glm::distance(points_[i], points_[i + 1]);
        int steps = std::clamp(static_cast<int>(std::ceil(chord * 4.0f)), 24, 512);
        for (int j = 1; j <= steps; ++j) {
            float u0 = static_cast<float>(j - 1) / static_cast<float>(steps);
            float u1 = j == steps ? 1.0f : static_cast<float>(j) / static_cast<float>(steps);
            const float startSpeed = Speed(Derivative({i, u0}));
            total += (u1 - u0) / 6.0 *
                     (startSpeed + 4.0 * Speed(Derivative({i, 0.5f * (u0 + u1)})) + Speed(Derivative({i, u1})));
            tableSegment_.push_back(i);
            tableU_.push_back(u1);
            tableDistance_.push_back(static_cast<float>(total));
            tableStartSpeed_.push_back(startSpeed);
        }
    }
    length_ = tableDistance_.back();
}

inline Vec3 Spline::Position(Place p) const {
    const Segment& s = segments_[p.segment];
    if (p.u >= 1) return points_[p.segment + 1];
    return ((s.a * p.u + s.b) * p.u + s.c) * p.u + s.d;
}

Vec3 Spline::Derivative(Place p) const {
    const Segment& s = segments_[p.segment];
    return (3.0f * s.a * p.u + 2.0f * s.b) * p.u + s.c;
}

Spline::Place Spline::PlaceAt(float distance, std::size_t* hint) const {
    if (!(distance > 0)) return {0, 0};
    if (distance >= length_) return {segments_.size() - 1, 1};
    // The first sample beyond the distance: the one after the last, or next to it, for
    // a caller that moves a little at a time; else the table is searched.
    auto first = [&](std::size_t i) {
        return i >= 1 && i < tableDistance_.size() && tableDistance_[i - 1] <= distance && distance < tableDistance_[i];
    };
    std::size_t hi;
    if (hint && first(*hint)) {
        hi = *hint;
    } else if (hint && first(*hint + 1)) {
        hi = *hint + 1;
    } else if (hint && *hint >= 1 && first(*hint - 1)) {
        hi = *hint - 1;
    } else {
        auto it = std::upper_bound(tableDistance_.begin(), tableDistance_.end(), distance);
        hi = static_cast<std::size_t>(it - tableDistance_.begin());
    }
    if (hint) *hint = hi;
    const std::size_t seg = tableSegment_[hi];
    // The sample before may end the previous segment: then this interval starts at 0.
    const float u0 = tableSegment_[hi - 1] == seg ? tableU_[hi - 1] : 0.0f;
    const float u1 = tableU_[hi];
    const float d0 = tableDistance_[hi - 1], d1 = tableDistance_[hi];
    float u = u0 + (d1 > d0 ? (distance - d0) / (d1 - d0) : 0) * (u1 - u0);
    // One Newton step on the arc length from the interval's start: the linear guess
    // is off where the curve's speed changes inside the interval.
    const float h = u - u0;
    const float s = h / 6.0f *
                    (tableStartSpeed_[hi] + 4.0f * Speed(Derivative({seg, u0 + 0.5f * h})) +
                     Speed(Derivative({seg, u})));
    const float speed = Speed(Derivative({seg, u}));
    if (speed > 1e-6f) u += (distance - d0 - s) / speed;
    return {seg, std::clamp(u, u0, u1)};
}

inline SplinePoint Spline::EvaluateLocal(float distance, std::size_t* hint) const {
    SplinePoint out;
    if (segments_.empty()) {
        if (!points_.empty()) out.position = points_.front();
        return out;
    }
    out.distance = std::clamp(distance, 0.0f, length_);
    Place p = PlaceAt(out.distance, hint);
    out.position = Position(p);
    Vec3 d = Derivative(p);
    float len = glm::length(d);
    out.tangent = len > 1e-8f ? d / len : axis::forward;
    return out;
}

SplinePoint Spline::EvaluateLocal(float distance) const { return EvaluateLocal(distance, nullptr); }

SplinePoint Spline::Evaluate(float distance) const { return Evaluate(distance, nullptr); }

SplinePoint Spline::Evaluate(float distance, std::size_t* hint) const {
    SplinePoint local = EvaluateLocal(distance, hint);
    // A level stands unturned and unscaled, raised above the ground: while its path's
    // matrix only moves, the products are sums.
    const KeptWorld& world = world_.Of(gameObject());
    const Mat4& m = world.matrix();
    SplinePoint out;
    out.distance = local.distance;
    Vec3 t;
    if (world.movesOnly()) {
        out.position = local.position + Vec3(m[3]);
        t = local.tangent + 0.0f;
    } else {
        out.position = Vec3(m * Vec4(local.position, 1));
        t = Vec3(m * Vec4(local.tangent, 0));
    }
    float len = glm::length(t);
    out.tangent = len > 1e-8f ? t / len : local.tangent;
    return out;
}

Vec3 Spline::PointAt(float distance) const { return Evaluate(distance).position; }
Vec3 Spline::TangentAt(float distance) const { return Evaluate(distance).tangent; }

std::vector<SplinePoint> Spline::Sample(float spacing) const {
    std::vector<SplinePoint> out;
    if (!(spacing > 0)) {
        log::Error("spline on \"" + gameObject().name() + "\": sample spacing must be above 0");
        return out;
    }
    if (segments_.empty()) return out;
    const double steps = std::ceil(static_cast<double>(length_) / spacing);
    if (steps > 1e6) {
        log::Error("spline on \"" + gameObject().name() + "\": sample spacing too small for the path's length");
        return out;
    }
    const auto count = static_cast<std::size_t>(steps);
    out.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) out.push_back(Evaluate(static_cast<float>(i) * spacing));
    out.push_back(Evaluate(length_));
    return out;
}

}  // namespace rw
