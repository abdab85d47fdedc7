// Timed callbacks tied to nodes: once after a delay, at an interval, or every frame.
//
// Timers fire in the order they were made and per-frame updates run in the order they were turned
// on, each kept in one list; a map from node to its entry finds a node's timers and update without
// a search, so every call costs the same however many nodes have schedules. Unscheduling empties a
// place in the lists; emptied places are reclaimed at the end of an update, or at once between
// frames when they are most of a list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    // Replaces any schedule of the same key on the node. interval 0 fires every frame.
    // repeat: extra firings after the first (0 = once), or Node::kRepeatForever.
    // delay < 0: the first firing comes one interval after scheduling.
    void schedule(Node* target, const std::string& key, std::function<void(float)> cb, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // Everything of the node at once (its timers and its per-frame update), as it leaves for good.
    void forget(const Node* target);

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
    struct Target;
    struct Timer {
        Node* target = nullptr;
        std::string key;
        std::function<void(float)> cb;
        double interval = 0.0;
        double firstDelay = 0.0;
        double elapsed = 0.0;
        unsigned repeat = 0;
        unsigned fired = 0;
        uint64_t startFrame = 0;  // the frame it was made in (0: between frames)
        size_t slot = 0;          // its place in timers_
        Target* entry = nullptr;  // its target's entry, which lists it
        Timer* prev = nullptr;    // the target's other timers
        Timer* next = nullptr;
    };
    struct PerFrame {
        Node* target = nullptr;   // null once unscheduled (compacted away later)
        Target* entry = nullptr;  // the target's entry, which records this slot
        uint64_t startFrame = 0;  // the frame it was made in (0: between frames)
    };
    // Everything one node has scheduled: found in constant time, whatever the number of nodes. An
    // entry lasts while its node does (until forget), so that scheduling again allocates nothing.
    struct Target {
        Timer* timers = nullptr;  // a node has few keys: searched in place
        size_t update = kNone;    // its slot in updates_, or none
    };
    Timer* find(const Node* target, const std::string& key) const;
    // Takes a live timer out of its target's list and out of the firing order, and lets it go.
    void drop(Timer* t);
    void recycle(Timer* t);
    void compactTimers();
    void compactUpdates();

    std::unordered_map<const Node*, Target> targets_;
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
