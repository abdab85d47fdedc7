// Timed callbacks tied to nodes: once after a delay, at an interval, or every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

    // Advances every schedule whose node is in the running scene: per-frame updates first, then
    // timers, each in the order they were made. Safe against callbacks that change schedules.
    // Like actions, a schedule (per-frame ones included) made during a frame first runs in the next.
    void update(float dt);
    void clear();
    size_t size() const;

private:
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
        bool alive = true;
    };
    struct PerFrame {
        Node* target = nullptr;   // null once unscheduled (compacted away after the update)
        uint64_t startFrame = 0;  // the frame it was made in (0: between frames)
    };
    std::vector<Timer> timers_;
    std::vector<PerFrame> updates_;
    bool updatesDirty_ = false;
};

Scheduler& scheduler();

}  // namespace eng
