#include "engine/main_thread.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace eng {

namespace {

struct Queue {
    std::mutex lock;
    std::deque<std::function<void()>> work;
};

Queue& queue() {
    static Queue q;
    return q;
}

// No thread until one is marked: a thread that merely asks first does not become it.
std::atomic<std::thread::id>& frameThread() {
    static std::atomic<std::thread::id> id{};
    return id;
}

}  // namespace

void markFrameThread() { frameThread().store(std::this_thread::get_id(), std::memory_order_relaxed); }

bool onFrameThread() { return frameThread().load(std::memory_order_relaxed) == std::this_thread::get_id(); }

void runOnFrameThread(std::function<void()> work) {
    if (!work) return;
    if (onFrameThread()) work();
    else postToFrameThread(std::move(work));
}

void postToFrameThread(std::function<void()> work) {
    if (!work) return;
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.work.push_back(std::move(work));
}

void runQueuedWork() {
    if (!onFrameThread()) return;
    std::deque<std::function<void()>> due;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> hold(q.lock);
        due.swap(q.work);
    }
    // Run outside the lock, so that work may queue more (for the next step).
    for (std::function<void()>& w : due) w();
}

// Work already taken by a runQueuedWork in progress is not counted, nor can clearQueuedWork drop
// it.
size_t queuedWork() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.work.size();
}

void clearQueuedWork() {
    Queue& q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.work.clear();
}

}  // namespace eng
