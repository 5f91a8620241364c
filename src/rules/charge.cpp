/*
 * Adds whole seconds at doubling rates, then a part-second: spending 50 at 20 takes 1 + 30/40 =
 * 1.75 seconds.
 */
#include "rules/charge.h"

#include <algorithm>

namespace rw::rules {

float SecondsToSpend(float w, float consumption) {
    // The floor on the rate keeps the loop finite when consumption is zero or negative.
    float t = 0, spent = 0, rate = std::max(consumption, 1e-3f);
    while (spent + rate < w) {
        spent += rate;
        rate *= 2;
        t += 1;
    }
    return t + std::max(w - spent, 0.0f) / rate;
}

}  // namespace rw::rules
