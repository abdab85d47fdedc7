#include "engine/scheduler.h"

#include <algorithm>

#include "engine/frame_stamp.h"
#include "engine/node.h"

namespace eng {

namespace {
// Float time steps add up to a hair under their sum (30 x 1/60 < 0.5); this keeps "0.5 s have
// passed" true in the frame where it should be.
constexpr double kTimeEpsilon = 1e-6;

// Holes left by unscheduling between frames are compacted once they are many and most of the list
// (during an update, at its end): the cost per unschedule stays constant.
bool manyHoles(size_t holes, size_t size) { return holes > 64 && holes * 2 > size; }
}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> cb, float interval,
                         unsigned repeat, float delay) {
    if (!target || !cb) return;
    Target& entry = targets_[target];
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
    t->entry = &entry;  // entries keep their address while the map grows
    t->prev = nullptr;
    t->next = entry.timers;
    if (entry.timers) entry.timers->prev = t;
    entry.timers = t;
    timers_.push_back(t);
    ++liveTimers_;
}

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
    const auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Timer* t = it->second.timers; t; t = t->next)
        if (t->key == key) return t;
    return nullptr;
}

void Scheduler::drop(Timer* t) {
    if (t->prev) t->prev->next = t->next;
    else t->entry->timers = t->next;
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
    const auto it = targets_.find(target);
    if (it == targets_.end()) return;
    while (Timer* t = it->second.timers) drop(t);
    if (!updating_ && manyHoles(timerHoles_, timers_.size())) compactTimers();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const { return find(target, key) != nullptr; }

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    Target& entry = targets_[target];
    if (entry.update != kNone) return;
    entry.update = updates_.size();
    updates_.push_back({target, &entry, currentFrameStamp()});
}

void Scheduler::unscheduleUpdate(Node* target) {
    const auto it = targets_.find(target);
    if (it == targets_.end() || it->second.update == kNone) return;
    PerFrame& u = updates_[it->second.update];
    u.target = nullptr;
    u.entry = nullptr;
    ++updateHoles_;
    it->second.update = kNone;
    if (!updating_ && manyHoles(updateHoles_, updates_.size())) compactUpdates();
}

void Scheduler::forget(const Node* target) {
    const auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Target& entry = it->second;
    while (Timer* t = entry.timers) drop(t);
    if (entry.update != kNone) {
        updates_[entry.update] = PerFrame{};
        ++updateHoles_;
    }
    targets_.erase(it);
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
        const bool last = t->repeat != Node::kRepeatForever && t->fired >= t->repeat;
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
    if (updateHoles_) compactUpdates();
    if (timerHoles_) compactTimers();
}

void Scheduler::compactTimers() {
    size_t w = 0;
    for (Timer* t : timers_) {
        if (!t) continue;
        t->slot = w;
        timers_[w++] = t;
    }
    timers_.resize(w);
    timerHoles_ = 0;
}

void Scheduler::compactUpdates() {
    size_t w = 0;
    for (const PerFrame& u : updates_) {
        if (!u.target) continue;
        u.entry->update = w;
        updates_[w++] = u;
    }
    updates_.resize(w);
    updateHoles_ = 0;
}

void Scheduler::clear() {
    std::vector<Timer*> all;
    all.swap(timers_);
    all.insert(all.end(), spare_.begin(), spare_.end());
    spare_.clear();
    targets_.clear();
    updates_.clear();
    timerHoles_ = updateHoles_ = liveTimers_ = 0;
    for (Timer* t : all) delete t;
}

size_t Scheduler::size() const { return liveTimers_ + updates_.size() - updateHoles_; }

Scheduler& scheduler() {
    // Never destroyed: nodes deleted during static teardown (the pool) still report to it.
    static Scheduler* instance = new Scheduler();
    return *instance;
}

}  // namespace eng
