#include "engine/ref.h"

#include <vector>

#include "engine/frame_stamp.h"
#include "engine/holes.h"

namespace eng {

void AutoreleasePool::add(Ref* r) {
    if (!r || r->pooled_) return;
    r->pooled_ = true;
    r->poolSlot_ = objects_.size();
    objects_.push_back(r);
}

void AutoreleasePool::adopt(Ref* r) {
    if (!r || !r->pooled_) return;
    r->pooled_ = false;
    if (r->poolSlot_ + 1 == objects_.size()) {
        objects_.pop_back();
        return;
    }
    objects_[r->poolSlot_] = nullptr;
    // Past 64 holes, the list closes up once more than half of it is empty: with 200 entries, at
    // the 101st hole.
    if (++holes_ <= 64 || holes_ * 2 <= objects_.size()) return;
    closeUpHoles(objects_, [](Ref* o, size_t place) { o->poolSlot_ = place; });
    holes_ = 0;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    while (!objects_.empty()) {
        batch.clear();
        batch.swap(objects_);
        holes_ = 0;
        // All flags are cleared before the first delete, so a destructor adopting another object
        // of this batch returns early instead of using an index into the swapped-out list.
        for (Ref* r : batch)
            if (r) r->pooled_ = false;
        for (Ref* r : batch) delete r;
    }
    // The list keeps its room for the next frame: refilling it then allocates nothing.
    batch.clear();
    if (batch.capacity() > objects_.capacity()) objects_.swap(batch);
}

namespace {
uint64_t gFrameStamp = 0;
}
uint64_t currentFrameStamp() { return gFrameStamp; }
void setCurrentFrameStamp(uint64_t frame) { gFrameStamp = frame; }

}  // namespace eng
