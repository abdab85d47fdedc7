// The easing curves at points whose values are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/easing.h"

namespace {

namespace ez = eng::easing;

// Checks the easing functions against values worked out by hand. Each table row pairs a curve with
// one input and its expected output, and the parameterised test runs once per row. Two further
// tests cover what a table of points does not: the ends of the curves, and parameters that would
// otherwise lead to NaN.
struct CurveCase {
    const char* name;
    std::function<float(float)> curve;
    float t;
    double expected;
};

// GoogleTest finds this overload by argument lookup and prints the row's name, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class EasingCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EasingCurve, KnownPoint) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve(c.t), c.expected, 1e-6) << "t = " << c.t;
}

const double kRoot2 = std::sqrt(2.0);
const double kS = ez::kBackOvershoot;

// The power rows follow t^rate for in and t^(1/rate) for out: 0.25 at rate 2 gives 0.0625 on the
// way in and 0.5 on the way out. The halves of inOut mirror each other: 0.5 x 0.5^2 = 0.125 at
// 0.25, and 1 - 0.125 = 0.875 at 0.75. Constants used here must be defined above, as they are
// initialised in order of definition.
const CurveCase kCurveCases[] = {
    {"in_rate_2", [](float t) { return ez::in(t, 2.f); }, 0.5f, 0.25},
    {"in_rate_below_1", [](float t) { return ez::in(t, 0.5f); }, 0.25f, 0.5},
    {"out_rate_2", [](float t) { return ez::out(t, 2.f); }, 0.25f, 0.5},
    {"out_rate_below_1", [](float t) { return ez::out(t, 0.5f); }, 0.25f, 0.0625},
    {"out_rate_0_2_is_fifth_power", [](float t) { return ez::out(t, 0.2f); }, 0.5f, 1.0 / 32.0},
    {"in_out_first_half", [](float t) { return ez::inOut(t, 2.f); }, 0.25f, 0.125},
    {"in_out_second_half", [](float t) { return ez::inOut(t, 2.f); }, 0.75f, 0.875},
    {"sine_in", [](float t) { return ez::sineIn(t); }, 0.5f, 1.0 - kRoot2 / 2.0},
    {"sine_out", [](float t) { return ez::sineOut(t); }, 0.5f, kRoot2 / 2.0},
    {"sine_in_out", [](float t) { return ez::sineInOut(t); }, 0.25f, 0.5 - kRoot2 / 4.0},
    // t^2 ((s + 1) t - s) at 1/2: (s + 1) / 8 - s / 4.
    {"back_in_dips_below_0", [](float t) { return ez::backIn(t); }, 0.5f, (kS + 1.0) / 8.0 - kS / 4.0},
    // u = -1/2: (1/4)(-(s + 1) / 2 + s) + 1.
    {"back_out_overshoots_1", [](float t) { return ez::backOut(t); }, 0.5f, 0.25 * (kS - (kS + 1.0) / 2.0) + 1.0},
    {"elastic_midpoint", [](float t) { return ez::elasticInOut(t); }, 0.5f, 0.5},
    // t = 3/4, p = 0.3: u = 1/2, q = 0.075, sin(2 pi x 0.425 / 0.3) = sin(2 pi + 5 pi / 6) = 1/2,
    // so 0.5 x 2^-5 x 1/2 + 1.
    {"elastic_late", [](float t) { return ez::elasticInOut(t, 0.3f); }, 0.75f, 1.0 + 1.0 / 128.0},
    // t = 1/4: u = -1/2, sin(2 pi x -0.575 / 0.3) = sin(-23 pi / 6) = 1/2: -0.5 x 2^-5 x 1/2.
    {"elastic_early", [](float t) { return ez::elasticInOut(t, 0.3f); }, 0.25f, -1.0 / 128.0},
};

// The row name becomes part of the test name, so it must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Points, EasingCurve, ::testing::ValuesIn(kCurveCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The end is compared exactly, because an animation must land on its target; the start may be off
// by a rounding error.
TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    const std::pair<const char*, std::function<float(float)>> curves[] = {
        {"in", [](float t) { return ez::in(t, 2.5f); }},
        {"out", [](float t) { return ez::out(t, 0.2f); }},
        {"in_out", [](float t) { return ez::inOut(t, 3.f); }},
        {"sine_in", ez::sineIn},
        {"sine_out", ez::sineOut},
        {"sine_in_out", ez::sineInOut},
        {"back_in", ez::backIn},
        {"back_out", ez::backOut},
        {"elastic", [](float t) { return ez::elasticInOut(t); }},
    };
    for (const auto& [name, f] : curves) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(f(0.f), 0.f, 1e-7f);
        EXPECT_EQ(f(1.f), 1.f);
    }
}

TEST(Easing, NonsenseParametersFallBackInsteadOfGivingNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A rate that is zero, negative or not finite acts as rate 1, the straight line, so 0.3 comes
    // back as 0.3.
    for (float rate : {0.f, -2.f, nan, inf}) {
        SCOPED_TRACE(rate);
        EXPECT_FLOAT_EQ(ez::in(0.3f, rate), 0.3f);
        EXPECT_FLOAT_EQ(ez::out(0.3f, rate), 0.3f);
        EXPECT_FLOAT_EQ(ez::inOut(0.3f, rate), 0.3f);
    }
    // An unusable period is replaced by 0.3, so the result equals the elastic_late row, 1 + 1/128.
    // Two NaNs would not pass, since NaN compares unequal to itself.
    for (float period : {0.f, -1.f, nan}) {
        SCOPED_TRACE(period);
        EXPECT_FLOAT_EQ(ez::elasticInOut(0.75f, period), ez::elasticInOut(0.75f, 0.3f));
    }
    // An outer curve that dips below 0 feeds a negative t: the power curves mirror it.
    EXPECT_FLOAT_EQ(ez::in(-0.5f, 2.f), -0.25f);
    // Rate 3 means the exponent 1/3, and std::pow of a negative base with a fractional exponent is
    // NaN unless the sign is handled apart.
    EXPECT_FALSE(std::isnan(ez::out(-0.5f, 3.f)));
}

}  // namespace
