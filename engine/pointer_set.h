// A set of pointers in one flat table (open addressing, linear probing): adding, removing and
// asking cost one short probe in a single block of memory, with no allocation per element, so
// they stay cheap however many pointers it holds. The pointers are only compared, never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class PointerSet {
public:
    // False when it was there already.
    bool insert(const void* p) {
        if (!p) return false;
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(p);
        for (; slots_[i]; i = next(i))
            if (slots_[i] == p) return false;
        slots_[i] = p;
        ++size_;
        return true;
    }

    bool contains(const void* p) const {
        if (!p || slots_.empty()) return false;
        for (size_t i = home(p); slots_[i]; i = next(i))
            if (slots_[i] == p) return true;
        return false;
    }

    // False when it was not there.
    bool erase(const void* p) {
        if (!p || slots_.empty()) return false;
        size_t i = home(p);
        for (; slots_[i] != p; i = next(i))
            if (!slots_[i]) return false;
        // Shifts back the run that follows, so that no probe ever meets a gap it should cross.
        for (size_t j = next(i); slots_[j]; j = next(j)) {
            const size_t h = home(slots_[j]);
            const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = nullptr;
        --size_;
        return true;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        slots_.clear();
        size_ = 0;
    }

private:
    size_t home(const void* p) const {
        // Fibonacci hashing spreads aligned addresses over the whole table.
        const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> shift_);
    }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void grow() {
        std::vector<const void*> old;
        old.swap(slots_);
        const size_t capacity = old.empty() ? 64 : old.size() * 2;
        slots_.assign(capacity, nullptr);
        shift_ = 64;
        for (size_t c = capacity; c > 1; c >>= 1) --shift_;
        size_ = 0;
        for (const void* p : old)
            if (p) insert(p);
    }

    std::vector<const void*> slots_;  // a power of two long, at most half full; null: free
    size_t size_ = 0;
    unsigned shift_ = 64;
};

}  // namespace eng
