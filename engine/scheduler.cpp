#include "engine/scheduler.h"

#include <algorithm>

#include "engine/frame_stamp.h"
#include "engine/node.h"

namespace eng {

namespace {
// Float time steps add up to a hair under their sum (30 x 1/60 < 0.5); this keeps "0.5 s have
// passed" true in the frame where it should be.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> cb, float interval,
                         unsigned repeat, float delay) {
    if (!target || !cb) return;
    unschedule(target, key);
    Timer t;
    t.target = target;
    t.key = key;
    t.cb = std::move(cb);
    t.interval = std::max(0.0, static_cast<double>(interval));
    t.firstDelay = delay >= 0.f ? static_cast<double>(delay) : t.interval;
    t.repeat = repeat;
    t.startFrame = currentFrameStamp();
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_)
        if (t.alive && t.target == target && t.key == key) {
            t.alive = false;
            t.cb = nullptr;
        }
}

void Scheduler::unscheduleAll(Node* target) {
    for (Timer& t : timers_)
        if (t.alive && t.target == target) {
            t.alive = false;
            t.cb = nullptr;
        }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.alive && t.target == target && t.key == key; });
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    for (const PerFrame& u : updates_)
        if (u.target == target) return;
    updates_.push_back({target, currentFrameStamp()});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (PerFrame& u : updates_)
        if (u.target == target) {
            u.target = nullptr;
            updatesDirty_ = true;
            return;
        }
}

void Scheduler::update(float dt) {
    // Per-frame updates. New ones made during the loop start next frame.
    const size_t nUpdates = updates_.size();
    for (size_t i = 0; i < nUpdates; ++i) {
        Node* n = updates_[i].target;
        if (!n || !n->isRunning()) continue;
        if (updates_[i].startFrame != 0 && updates_[i].startFrame == currentFrameStamp()) continue;
        n->update(dt);
    }
    if (updatesDirty_) {
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const PerFrame& u) { return !u.target; }),
                       updates_.end());
        updatesDirty_ = false;
    }

    // Timers. A callback may schedule (appending) or unschedule (marking); index-based access
    // keeps this safe while the vector grows.
    const size_t nTimers = timers_.size();
    for (size_t i = 0; i < nTimers; ++i) {
        if (!timers_[i].alive || !timers_[i].target->isRunning()) continue;
        if (timers_[i].startFrame != 0 && timers_[i].startFrame == currentFrameStamp()) continue;
        Timer& t = timers_[i];
        t.elapsed += dt;
        const double due = t.fired == 0 ? t.firstDelay : t.interval;
        if (t.elapsed + kTimeEpsilon < due) continue;
        const double carried = t.elapsed - due;
        t.elapsed = std::max(0.0, carried);
        const bool last = t.repeat != Node::kRepeatForever && t.fired >= t.repeat;
        ++t.fired;
        // The callback is moved out while it runs (no copy, so no allocation per firing): it may
        // unschedule or replace itself meanwhile, and timers_ may grow (and move).
        std::function<void(float)> cb = std::move(t.cb);
        t.cb = nullptr;
        const float passed = static_cast<float>(due);
        if (last) t.alive = false;
        cb(passed > 0.f ? passed : dt);
        // Still the same live schedule (not unscheduled or replaced): it keeps its callback.
        if (timers_[i].alive && !timers_[i].cb) timers_[i].cb = std::move(cb);
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.alive; }),
                  timers_.end());
}

void Scheduler::clear() {
    timers_.clear();
    updates_.clear();
}

size_t Scheduler::size() const {
    return std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.alive; }) +
           std::count_if(updates_.begin(), updates_.end(), [](const PerFrame& u) { return u.target != nullptr; });
}

Scheduler& scheduler() {
    static Scheduler instance;
    return instance;
}

}  // namespace eng
