// Easing curves: functions of the time fraction t that the ease actions feed to the action they
// wrap. Every curve gives 0 at t = 0 and 1 at t = 1; in between some overshoot (back, elastic).
//
// Bad parameters never produce NaN: a rate that is not a positive finite number counts as 1 (the
// curve is then linear), a period that is not a positive finite number counts as 0.3.
#pragma once

namespace eng::easing {

// t^rate. Negative t (when an outer curve overshoots below 0) mirrors: -(-t)^rate.
float in(float t, float rate);
// t^(1 / rate); a rate below 1 therefore starts slowly.
float out(float t, float rate);
// First half in(2t, rate) / 2, second half 1 - in(2 - 2t, rate) / 2.
float inOut(float t, float rate);

float sineIn(float t);     // 1 - cos(t pi / 2)
float sineOut(float t);    // sin(t pi / 2)
float sineInOut(float t);  // (1 - cos(t pi)) / 2

// The back overshoot constant.
inline constexpr double kBackOvershoot = 1.70158;
// t^2 ((s + 1) t - s): dips below 0 first.
float backIn(float t);
// u^2 ((s + 1) u + s) + 1 with u = t - 1: overshoots above 1 near the end.
float backOut(float t);

// Elastic in-out with period p: 0 and 1 fixed; with u = 2t - 1 and q = p / 4,
// u < 0: -0.5 x 2^(10u) x sin(2 pi (u - q) / p), otherwise 0.5 x 2^(-10u) x sin(2 pi (u - q) / p) + 1.
inline constexpr float kElasticPeriod = 0.3f;
float elasticInOut(float t, float period = kElasticPeriod);

}  // namespace eng::easing
