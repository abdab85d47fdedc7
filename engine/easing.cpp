/*
 * Evaluates each easing curve as a pure function, working in double and rounding to float once at
 * the end. The power curves share validRate and signedPow, which keep bad rates and negative
 * fractions from yielding NaN.
 */
#include "engine/easing.h"

#include <cmath>
#include <numbers>

namespace eng::easing {

namespace {

constexpr double kPi = std::numbers::pi;

double validRate(float rate) { return (std::isfinite(rate) && rate > 0.f) ? static_cast<double>(rate) : 1.0; }

// std::pow gives NaN for a negative base with a fractional exponent, hence the mirrored branch.
double signedPow(double t, double p) { return t < 0.0 ? -std::pow(-t, p) : std::pow(t, p); }

}  // namespace

float in(float t, float rate) { return static_cast<float>(signedPow(t, validRate(rate))); }

float out(float t, float rate) { return static_cast<float>(signedPow(t, 1.0 / validRate(rate))); }

float inOut(float t, float rate) {
    const double r = validRate(rate);
    const double x = 2.0 * static_cast<double>(t);
    // With rate 2, t = 0.25 gives 0.5 x 0.5^2 = 0.125 and t = 0.75 gives 0.875; the halves meet at
    // 0.5.
    if (x < 1.0) return static_cast<float>(0.5 * signedPow(x, r));
    return static_cast<float>(1.0 - 0.5 * signedPow(2.0 - x, r));
}

float sineIn(float t) { return static_cast<float>(1.0 - std::cos(static_cast<double>(t) * kPi / 2.0)); }

float sineOut(float t) { return static_cast<float>(std::sin(static_cast<double>(t) * kPi / 2.0)); }

float sineInOut(float t) { return static_cast<float>(0.5 * (1.0 - std::cos(static_cast<double>(t) * kPi))); }

float backIn(float t) {
    const double x = t;
    const double s = kBackOvershoot;
    return static_cast<float>(x * x * ((s + 1.0) * x - s));
}

float backOut(float t) {
    const double u = static_cast<double>(t) - 1.0;
    const double s = kBackOvershoot;
    return static_cast<float>(u * u * ((s + 1.0) * u + s) + 1.0);
}

float elasticInOut(float t, float period) {
    // The ends are returned as they are, since the formula leaves a remainder of up to 1/2048
    // there.
    if (t == 0.f || t == 1.f) return t;
    const double p = (std::isfinite(period) && period > 0.f) ? static_cast<double>(period) : kElasticPeriod;
    const double u = 2.0 * static_cast<double>(t) - 1.0;
    const double q = p / 4.0;
    // At t = 0.5, u is 0 and the wave is sin(-pi / 2) = -1, so both branches reach 0.5 and join
    // without a jump.
    const double wave = std::sin(2.0 * kPi * (u - q) / p);
    if (u < 0.0) return static_cast<float>(-0.5 * std::exp2(10.0 * u) * wave);
    return static_cast<float>(0.5 * std::exp2(-10.0 * u) * wave + 1.0);
}

}  // namespace eng::easing
