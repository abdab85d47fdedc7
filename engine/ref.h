// Deferred ownership for engine objects.
//
// Nodes and actions are created unowned and sit in the pool until something adopts them (a parent
// node, the action manager, a composite action). What is still in the pool at the end of a frame is
// deleted then. Removing a node from its parent hands it back to the pool, so a callback may remove
// anything -- even the node it runs on -- and every pointer stays valid until the frame is over.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    bool isPooled() const { return pooled_; }

private:
    friend class AutoreleasePool;
    size_t poolSlot_ = 0;  // its place in the pool's list while pooled
    bool pooled_ = false;  // last: a derived class may fill the padding after it
};

class AutoreleasePool {
public:
    // Puts an object into the pool (no effect if it is there already).
    void add(Ref* r);
    // Takes an object out of the pool: its new owner will delete it.
    void adopt(Ref* r);
    // Deletes everything still in the pool, in the order it came in, including what deleting adds.
    void drain();
    bool contains(const Ref* r) const { return r && r->pooled_; }
    size_t size() const { return objects_.size() - holes_; }
    ~AutoreleasePool() { drain(); }

private:
    // Adopting empties the object's place (null); emptied places are closed up once they are most
    // of the list, so adding and adopting cost the same however full the pool is.
    std::vector<Ref*> objects_;
    size_t holes_ = 0;
};

// The current engine's pool (engine.h), which the director drains at the end of every frame.
AutoreleasePool& pool();

}  // namespace eng
