#pragma once
// The charge's water rule, shared by the character that spends the water, the level
// builder that sizes a level's water to its enemies and the bot that plans its holds:
// one rule, so that what the builder asks is what the character can do.
#include <cmath>

namespace rw::rules {

// Water a second after `heldSeconds` of charging: `consumption` at first, doubling
// after each whole second.
inline float ChargeRate(float heldSeconds, float consumption) {
    return std::pow(2.0f, std::floor(heldSeconds)) * consumption;
}

// Seconds of charging that spend `water` on a missile.
float SecondsToSpend(float water, float consumption = 20);

}  // namespace rw::rules
