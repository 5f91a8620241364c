#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace rw {

// Seedable random numbers; one generator per runtime so that a seeded headless run
// repeats exactly.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Float in [min, max], either order.
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }
    // The generator's whole state as text, and back (false, unchanged, for text that
    // is not one): a replay that starts mid-session continues the same numbers.
    std::string State() const;
    bool SetState(const std::string& state);

private:
    std::mt19937_64 engine_;
};

}  // namespace rw
