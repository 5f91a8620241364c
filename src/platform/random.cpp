#include "platform/random.h"

#include <sstream>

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

std::string Random::State() const {
    std::ostringstream out;
    out << engine_;
    return out.str();
}

bool Random::SetState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937_64 e;
    if (!(in >> e)) return false;
    in >> std::ws;
    if (!in.eof()) return false;
    engine_ = e;
    return true;
}

}  // namespace rw
