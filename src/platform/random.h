#pragma once
#include <cstdint>
#include <random>
#include <string>

namespace rw {

// Seedable random numbers; one generator per runtime so that a seeded headless run
// repeats exactly.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed), seed_(seed) {}
    void Seed(std::uint64_t seed) {
        engine_.seed(seed);
        seed_ = seed;
        draws_ = 0;
    }
    // Integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Float in [min, max], either order.
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }
    // Where the generator is, as text ("SEED:DRAWS", the same on every platform), and
    // back (false, unchanged, for text that is not one): a replay that starts
    // mid-session continues the same numbers.
    std::string State() const;
    bool SetState(const std::string& state);

private:
    // The engine, counting what is drawn from it.
    struct Counted {
        using result_type = std::mt19937_64::result_type;
        static constexpr result_type min() { return std::mt19937_64::min(); }
        static constexpr result_type max() { return std::mt19937_64::max(); }
        Random* r;
        result_type operator()() {
            ++r->draws_;
            return r->engine_();
        }
    };

    std::mt19937_64 engine_;
    std::uint64_t seed_ = 1;
    std::uint64_t draws_ = 0;
};

}  // namespace rw
