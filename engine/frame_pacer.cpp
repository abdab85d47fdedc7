#include "engine/frame_pacer.h"

#include <algorithm>
#include <cstdint>

namespace eng {

FramePacer::FramePacer(int stepsPerSecond, int maxStepsPerFrame, int64_t maxLagNanos)
    : stepsPerSecond_(std::clamp(stepsPerSecond, 1, 1000)),
      maxSteps_(std::max(1, maxStepsPerFrame)),
      maxLagNanos_(std::clamp<int64_t>(maxLagNanos, kNanosPerSecond / stepsPerSecond_ + 1, 3600 * kNanosPerSecond)) {}

int FramePacer::advance(int64_t frameTimeNanos) {
    if (!started_ || frameTimeNanos < last_) {
        started_ = true;
        last_ = frameTimeNanos;
        lag_ = 0;
        return 0;
    }
    // frameTimeNanos >= last_: the difference fits an unsigned 64-bit value even across the sign.
    const uint64_t passed = static_cast<uint64_t>(frameTimeNanos) - static_cast<uint64_t>(last_);
    last_ = frameTimeNanos;
    const int64_t bound = maxLagNanos_ * stepsPerSecond_;
    const uint64_t capped = std::min<uint64_t>(passed, static_cast<uint64_t>(maxLagNanos_));
    lag_ = std::min(bound, lag_ + static_cast<int64_t>(capped) * stepsPerSecond_);
    const int steps = static_cast<int>(std::min<int64_t>(lag_ / kNanosPerSecond, maxSteps_));
    lag_ -= static_cast<int64_t>(steps) * kNanosPerSecond;
    return steps;
}

void FramePacer::restart() {
    started_ = false;
    lag_ = 0;
}

int64_t FramePacer::nextStepDueNanos() const {
    if (!started_ || lag_ >= kNanosPerSecond) return last_;
    // Rounded up: at that time the step is due, not a nanosecond before.
    const int64_t wait = (kNanosPerSecond - lag_ + stepsPerSecond_ - 1) / stepsPerSecond_;
    return last_ > INT64_MAX - wait ? INT64_MAX : last_ + wait;
}

}  // namespace eng
