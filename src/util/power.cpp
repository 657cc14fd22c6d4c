#include "util/power.h"

#include <cmath>

float power(long double base, long double exponent) {
    const long double y = exponent * std::log2(base);
    // A zero base gives an infinite y, which has no integer part to split off.
    if (!std::isfinite(y)) return static_cast<float>(std::exp2(y));
    const long double n = std::nearbyint(y);
    return static_cast<float>(std::ldexp(std::exp2(y - n), static_cast<int>(n)));
}

long double ampToDb(long double x) { return 6.0L * std::log2(x); }

long double dbToAmp(long double x) { return std::exp2(x / 6.0L); }
