#include "engine/scheduler.h"

#include <algorithm>

#include "engine/frame_stamp.h"
#include "engine/holes.h"
#include "engine/node.h"

namespace eng {

// A timer: kept in the firing order, and in its node's entry. What the frame's pass reads comes
// first, within one cache line.
struct ScheduledTimer {
    Node* target = nullptr;
    uint64_t startFrame = 0;  // the frame it was made in (0: between frames)
    double interval = 0.0;
    double firstDelay = 0.0;
    double elapsed = 0.0;
    unsigned repeat = 0;
    unsigned fired = 0;
    std::function<void(float)> cb;
    std::string key;
    size_t slot = 0;                 // its place in timers_
    ScheduledTimer* prev = nullptr;  // the target's other timers
    ScheduledTimer* next = nullptr;
};

namespace {
// Float time steps add up to a hair under their sum (30 x 1/60 < 0.5); this keeps "0.5 s have
// passed" true in the frame where it should be.
constexpr double kTimeEpsilon = 1e-6;

// Holes left by unscheduling are closed up once they are many and nearly all of the list (at once
// between frames, at the end of an update during one): the cost per unschedule stays constant and
// the list within eight times what its live entries need. Moving an entry writes its new place
// into it or its node, another cache line each, so the fewer live entries move the better.
bool manyHoles(size_t holes, size_t size) { return holes > 64 && holes * 8 > size * 7; }
}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> cb, float interval,
                         unsigned repeat, float delay) {
    if (!target || !cb) return;
    Target& entry = target->scheduleEntry_;
    for (Timer* old = entry.timers; old; old = old->next)
        if (old->key == key) {
            drop(old);
            break;
        }
    if (!updating_ && manyHoles(timerHoles_, timers_.size())) compactTimers();
    Timer* t = nullptr;
    if (spare_.empty()) {
        t = new Timer;
    } else {
        t = spare_.back();
        spare_.pop_back();
    }
    t->target = target;
    t->key = key;
    t->cb = std::move(cb);
    t->interval = std::max(0.0, static_cast<double>(interval));
    t->firstDelay = delay >= 0.f ? static_cast<double>(delay) : t->interval;
    t->elapsed = 0.0;
    t->repeat = repeat;
    t->fired = 0;
    t->startFrame = currentFrameStamp();
    t->slot = timers_.size();
    t->prev = nullptr;
    t->next = entry.timers;
    if (entry.timers) entry.timers->prev = t;
    entry.timers = t;
    timers_.push_back(t);
    ++liveTimers_;
}

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
    if (!target) return nullptr;
    for (Timer* t = target->scheduleEntry_.timers; t; t = t->next)
        if (t->key == key) return t;
    return nullptr;
}

void Scheduler::drop(Timer* t) {
    if (t->prev) t->prev->next = t->next;
    else t->target->scheduleEntry_.timers = t->next;
    if (t->next) t->next->prev = t->prev;
    timers_[t->slot] = nullptr;
    ++timerHoles_;
    --liveTimers_;
    recycle(t);
}

void Scheduler::recycle(Timer* t) {
    t->cb = nullptr;
    if (spare_.size() < liveTimers_) spare_.push_back(t);
    else delete t;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    Timer* t = find(target, key);
    if (!t) return;
    drop(t);
    if (!updating_ && manyHoles(timerHoles_, timers_.size())) compactTimers();
}

void Scheduler::unscheduleAll(Node* target) {
    if (!target) return;
    while (Timer* t = target->scheduleEntry_.timers) drop(t);
    if (!updating_ && manyHoles(timerHoles_, timers_.size())) compactTimers();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    Target& entry = target->scheduleEntry_;
    if (entry.update != kNone) return;
    entry.update = updates_.size();
    updates_.push_back({target, currentFrameStamp()});
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (!target || target->scheduleEntry_.update == kNone) return;
    Target& entry = target->scheduleEntry_;
    updates_[entry.update] = PerFrame{};
    ++updateHoles_;
    entry.update = kNone;
    if (!updating_ && manyHoles(updateHoles_, updates_.size())) compactUpdates();
}

void Scheduler::forget(Node* target) {
    if (!target) return;
    Target& entry = target->scheduleEntry_;
    while (Timer* t = entry.timers) drop(t);
    if (entry.update != kNone) {
        updates_[entry.update] = PerFrame{};
        ++updateHoles_;
        entry.update = kNone;
    }
    if (updating_) return;
    if (manyHoles(timerHoles_, timers_.size())) compactTimers();
    if (manyHoles(updateHoles_, updates_.size())) compactUpdates();
}

void Scheduler::update(float dt) {
    const bool outer = !updating_;
    updating_ = true;
    // Per-frame updates. New ones made during the loop start next frame.
    const size_t nUpdates = updates_.size();
    for (size_t i = 0; i < nUpdates && i < updates_.size(); ++i) {  // (a callback may clear all)
        Node* n = updates_[i].target;
        if (!n || !n->isRunning()) continue;
        if (updates_[i].startFrame != 0 && updates_[i].startFrame == currentFrameStamp()) continue;
        n->update(dt);
    }

    // Timers. A callback may schedule (appending) or unschedule (emptying slots); index-based
    // access keeps this safe while the list grows.
    const size_t nTimers = timers_.size();
    for (size_t i = 0; i < nTimers && i < timers_.size(); ++i) {
        Timer* t = timers_[i];
        if (!t || !t->target->isRunning()) continue;
        if (t->startFrame != 0 && t->startFrame == currentFrameStamp()) continue;
        t->elapsed += dt;
        const double due = t->fired == 0 ? t->firstDelay : t->interval;
        if (t->elapsed + kTimeEpsilon < due) continue;
        const double carried = t->elapsed - due;
        t->elapsed = std::max(0.0, carried);
        const bool last = t->repeat != kRepeatForever && t->fired >= t->repeat;
        ++t->fired;
        // The callback is moved out while it runs (no copy, so no allocation per firing): it may
        // unschedule or replace itself meanwhile, and timers_ may grow (and move).
        std::function<void(float)> cb = std::move(t->cb);
        t->cb = nullptr;
        const float passed = static_cast<float>(due);
        if (last) drop(t);
        cb(passed > 0.f ? passed : dt);
        // Still the same live schedule (not unscheduled or replaced): it keeps its callback. Slots
        // are only emptied during an update, never refilled, so a filled one still holds it.
        if (Timer* same = i < timers_.size() ? timers_[i] : nullptr; same && !same->cb) same->cb = std::move(cb);
    }
    if (!outer) return;
    updating_ = false;
    if (manyHoles(updateHoles_, updates_.size())) compactUpdates();
    if (manyHoles(timerHoles_, timers_.size())) compactTimers();
}

void Scheduler::compactTimers() {
    closeUpHoles(timers_, [](Timer* t, size_t place) { t->slot = place; });
    timerHoles_ = 0;
}

void Scheduler::compactUpdates() {
    closeUpHoles(updates_, [](const PerFrame& u, size_t place) { u.target->scheduleEntry_.update = place; });
    updateHoles_ = 0;
}

void Scheduler::clear() {
    // The nodes outlive their schedules here: their entries are emptied.
    for (Timer* t : timers_)
        if (t) t->target->scheduleEntry_.timers = nullptr;
    for (const PerFrame& u : updates_)
        if (u.target) u.target->scheduleEntry_.update = kNone;
    std::vector<Timer*> all;
    all.swap(timers_);
    all.insert(all.end(), spare_.begin(), spare_.end());
    spare_.clear();
    updates_.clear();
    timerHoles_ = updateHoles_ = liveTimers_ = 0;
    for (Timer* t : all) delete t;
}

size_t Scheduler::size() const { return liveTimers_ + updates_.size() - updateHoles_; }

}  // namespace eng
