#include "engine/ref.h"

#include <vector>

#include "engine/frame_stamp.h"

namespace eng {

void AutoreleasePool::add(Ref* r) {
    if (!r || r->pooled_) return;
    r->pooled_ = true;
    objects_.insert(r);
}

void AutoreleasePool::adopt(Ref* r) {
    if (!r || !r->pooled_) return;
    r->pooled_ = false;
    objects_.erase(r);
}

void AutoreleasePool::drain() {
    while (!objects_.empty()) {
        std::vector<Ref*> batch(objects_.begin(), objects_.end());
        objects_.clear();
        for (Ref* r : batch) r->pooled_ = false;
        for (Ref* r : batch) delete r;
    }
}

namespace {
uint64_t gFrameStamp = 0;
}
uint64_t currentFrameStamp() { return gFrameStamp; }
void setCurrentFrameStamp(uint64_t frame) { gFrameStamp = frame; }

AutoreleasePool& pool() {
    static AutoreleasePool instance;
    return instance;
}

}  // namespace eng
