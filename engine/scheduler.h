// Timed callbacks tied to nodes: once after a delay, at an interval, or every frame.
//
// Timers fire in the order they were made and per-frame updates run in the order they were turned
// on, each kept in one list; each node carries its own entry (its timers and its update's place),
// so every call costs the same however many nodes have schedules, with no table to look it up in.
// Unscheduling empties a place in the lists; emptied places are reclaimed in bulk once they are
// nearly all of a list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;
struct ScheduleEntry;
struct ScheduledTimer;

class Scheduler {
public:
    // Replaces any schedule of the same key on the node. interval 0 fires every frame.
    // repeat: extra firings after the first (0 = once), or kRepeatForever.
    // delay < 0: the first firing comes one interval after scheduling.
    void schedule(Node* target, const std::string& key, std::function<void(float)> cb, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // Everything of the node at once (its timers and its per-frame update), as it leaves for good.
    void forget(Node* target);

    // Advances every schedule whose node is in the running scene: per-frame updates first, then
    // timers, each in the order they were made. Safe against callbacks that change schedules.
    // Like actions, a schedule (per-frame ones included) made during a frame first runs in the next.
    void update(float dt);
    void clear();
    size_t size() const;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler() { clear(); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    using Target = ScheduleEntry;
    using Timer = ScheduledTimer;
    struct PerFrame {
        Node* target = nullptr;   // null once unscheduled (compacted away later)
        uint64_t startFrame = 0;  // the frame it was made in (0: between frames)
        explicit operator bool() const { return target != nullptr; }
    };
    Timer* find(const Node* target, const std::string& key) const;
    // Takes a live timer out of its target's list and out of the firing order, and lets it go.
    void drop(Timer* t);
    void recycle(Timer* t);
    void compactTimers();
    void compactUpdates();

    std::vector<Timer*> timers_;     // owned, in firing order (the order they were made); null: gone
    std::vector<Timer*> spare_;      // owned, for reuse; never more than there are live timers
    std::vector<PerFrame> updates_;  // running order (the order they were made)
    size_t timerHoles_ = 0;
    size_t updateHoles_ = 0;
    size_t liveTimers_ = 0;
    bool updating_ = false;
};

Scheduler& scheduler();

}  // namespace eng
