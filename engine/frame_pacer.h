// Frame pacing: the game advances in fixed steps (1/60 s), whatever the host's refresh rate. The
// host tells the time of each of its frames (a monotonic clock in nanoseconds: Choreographer's
// frame time, System.nanoTime(), std::chrono::steady_clock) and the pacer answers how many steps
// are due to catch up with it: two a frame at 30 Hz, one at 60 Hz, one on two frames out of three
// at 90 Hz, and so on, the remainder carried exactly (no drift over hours).
//
// Bounds: at most maxStepsPerFrame steps in one frame; lag beyond maxLagNanos (a stall, a debugger,
// a host that stopped its frames) is dropped, so the game never runs a long burst to catch up.
// A frame time before the last one (a clock that went back) runs no step and starts the clock
// again from it; the first time ever, or the first after restart(), only starts the clock.
#pragma once

#include <cstdint>

namespace eng {

class FramePacer {
public:
    static constexpr int kStepsPerSecond = 60;
    static constexpr int kMaxStepsPerFrame = 4;
    static constexpr int64_t kMaxLagNanos = 250'000'000;

    explicit FramePacer(int stepsPerSecond = kStepsPerSecond, int maxStepsPerFrame = kMaxStepsPerFrame,
                        int64_t maxLagNanos = kMaxLagNanos);

    // The host's frame at frameTimeNanos: how many steps the game runs now, 0 to maxStepsPerFrame.
    int advance(int64_t frameTimeNanos);
    // Forgets the clock: the next advance only starts it again (no catch-up for the time between).
    void restart();
    bool started() const { return started_; }
    // The host time at which the next step falls due (the last frame time while one is due
    // already); the last frame time before the clock started.
    int64_t nextStepDueNanos() const;
    // The length of one step, rounded down to whole nanoseconds.
    int64_t stepNanos() const { return kNanosPerSecond / stepsPerSecond_; }

private:
    static constexpr int64_t kNanosPerSecond = 1'000'000'000;
    // Lag is counted in nanoseconds times stepsPerSecond, so that one step is exactly
    // kNanosPerSecond of it.
    int stepsPerSecond_;
    int maxSteps_;
    int64_t maxLagNanos_;
    bool started_ = false;
    int64_t last_ = 0;
    int64_t lag_ = 0;
};

}  // namespace eng
