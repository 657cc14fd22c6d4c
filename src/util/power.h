#pragma once

#include <cstdint>

// b^e for b > 0, computed in extended precision and rounded to single precision (docs/numerics.md).
float power(long double base, long double exponent);

// Six decibels per doubling: 6·log2 x.
long double ampToDb(long double x);

// Inverse of ampToDb: 2^(x/6).
long double dbToAmp(long double x);
