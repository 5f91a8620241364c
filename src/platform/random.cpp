#include "platform/random.h"

#include <charconv>

namespace rw {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<long long> d(min, static_cast<long long>(maxExclusive) - 1);
    Counted counted{this};
    return static_cast<int>(d(counted));
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // 24 bits of mantissa make every float in the closed range reachable, ends included.
    constexpr std::uint64_t kSteps = 1u << 24;
    std::uint64_t k = Counted{this}() % (kSteps + 1);
    return min + (max - min) * (static_cast<float>(k) / static_cast<float>(kSteps));
}

namespace {
// Far beyond what a session draws; a damaged count past it would take minutes to reach.
constexpr std::uint64_t kMaxDraws = 1'000'000'000;
}  // namespace

std::string Random::State() const { return std::to_string(seed_) + ":" + std::to_string(draws_); }

bool Random::SetState(const std::string& state) {
    const auto colon = state.find(':');
    if (colon == std::string::npos) return false;
    std::uint64_t seed = 0, draws = 0;
    const char* end = state.data() + state.size();
    auto [p1, e1] = std::from_chars(state.data(), state.data() + colon, seed);
    auto [p2, e2] = std::from_chars(state.data() + colon + 1, end, draws);
    if (e1 != std::errc() || p1 != state.data() + colon || e2 != std::errc() || p2 != end || colon == 0 ||
        colon + 1 == state.size() || draws > kMaxDraws)
        return false;
    Seed(seed);
    engine_.discard(draws);
    draws_ = draws;
    return true;
}

}  // namespace rw
