#include "dsp/fixed_point_lanes.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/fixed_point.h"

namespace {

std::vector<int32_t> edgeValues() {
    std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, -0x40000000, -0x3FFFFFF,    -2,       -1, 0, 1, 2,
                                   0x3FFFFFF, 0x1FFFFFF,     0x40000000,  INT32_MAX - 1, INT32_MAX};
    std::mt19937 random(7);
    for (int k = 0; k < 50; ++k) values.push_back(static_cast<int32_t>(random()));
    return values;
}

// Lane by lane against the scalar operation, every edge value paired with every other and spread over the lanes.
template <typename Scalar, typename Lanes>
void expectLanesMatch(const char* name, Scalar scalar, Lanes inLanes, bool nonNegativeB = false) {
    const std::vector<int32_t> values = edgeValues();
    for (const int32_t a : values) {
        for (size_t k = 0; k < values.size(); k += 4) {
            alignas(16) int32_t bs[4], got[4];
            for (int n = 0; n < 4; ++n) {
                const int32_t b = values[(k + n) % values.size()];
                bs[n] = nonNegativeB && b < 0 ? ~b : b;
            }
            const lanes::Lanes result =
                inLanes(_mm_set_epi32(a - 3, a + 2, a ^ 0x55, a), _mm_load_si128(reinterpret_cast<const __m128i*>(bs)));
            _mm_store_si128(reinterpret_cast<__m128i*>(got), result);
            const int32_t as[4] = {a, a ^ 0x55, a + 2, a - 3};
            for (int n = 0; n < 4; ++n)
                ASSERT_EQ(got[n], scalar(as[n], bs[n]))
                    << name << " of " << as[n] << " and " << bs[n] << ", lane " << n;
        }
    }
}

TEST(FixedPointLanes, EachLaneGivesTheScalarResult) {
    expectLanesMatch("mulHi", mulHi, lanes::mulHi);
    expectLanesMatch("mulQ31", mulQ31, lanes::mulQ31);
    expectLanesMatch("mulHiByNonNegative", mulHi, lanes::mulHiByNonNegative, true);
    expectLanesMatch("mulQ31ByNonNegative", mulQ31, lanes::mulQ31ByNonNegative, true);
    expectLanesMatch(
        "onesAbs", [](int32_t a, int32_t) { return onesAbs(a); },
        [](lanes::Lanes a, lanes::Lanes) { return lanes::onesAbs(a); });
    // The filters clamp with limits from 1 up; the formula is the same for every value.
    expectLanesMatch("clampSym", clampSym, lanes::clampSym);
}

TEST(FixedPointLanes, TransposeTurnsRowsIntoColumns) {
    lanes::Lanes r[4];
    for (int k = 0; k < 4; ++k) r[k] = _mm_set_epi32(10 * k + 3, 10 * k + 2, 10 * k + 1, 10 * k);
    lanes::transpose(r[0], r[1], r[2], r[3]);
    for (int n = 0; n < 4; ++n) {
        alignas(16) int32_t column[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(column), r[n]);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(column[k], 10 * k + n) << "row " << k << " lane " << n;
    }
}

}  // namespace

TEST(FixedPoint, MixerSumsTruncateAndRunawaysGiveTheHardwaresIndefinite) {
    const struct {
        long double sum;
        int32_t sample;
    } cases[] = {
        {0.9L, 0},
        {-0.9L, 0},
        {-12345.75L, -12345},
        {2147483647.9L, 2147483647},
        {-2147483648.9L, INT32_MIN},
        {2147483648.0L, INT32_MIN},
        {-2147483649.0L, INT32_MIN},
        {1.18599e10L, INT32_MIN},
        {-1e30L, INT32_MIN},
        {std::numeric_limits<long double>::quiet_NaN(), INT32_MIN},
        {std::numeric_limits<long double>::infinity(), INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(truncatedSample(c.sum), c.sample) << static_cast<double>(c.sum);
}
