#include "platform/random.h"

namespace rw {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<long long> d(min, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(d(engine_));
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // 24 bits of mantissa make every float in the closed range reachable, ends included.
    constexpr std::uint64_t kSteps = 1u << 24;
    std::uint64_t k = engine_() % (kSteps + 1);
    return min + (max - min) * (static_cast<float>(k) / static_cast<float>(kSteps));
}

}  // namespace rw
