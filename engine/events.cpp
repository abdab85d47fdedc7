#include "engine/events.h"

#include <algorithm>

#include "engine/holes.h"
#include "engine/node.h"

namespace eng {

void EventDispatcher::addTouchListener(Node* node, std::shared_ptr<TouchListener> l) {
    if (!node || !l || l->alive_) return;  // a listener listens to one node, once
    l->node_ = node;
    l->alive_ = true;
    l->order_ = nextOrder_++;
    l->slot_ = touch_.size();
    listenerNodes_[node].touch.push_back(l.get());
    touch_.push_back(std::move(l));
}

void EventDispatcher::addKeyListener(Node* node, std::shared_ptr<KeyListener> l) {
    if (!node || !l || l->alive_) return;
    l->node_ = node;
    l->alive_ = true;
    l->slot_ = keys_.size();
    listenerNodes_[node].keys.push_back(l.get());
    keys_.push_back(std::move(l));
}

void EventDispatcher::removeListenersForNode(Node* node) {
    const auto it = listenerNodes_.find(node);
    if (it == listenerNodes_.end()) return;
    // Out of the map first: the lists may release the last hold on a listener.
    NodeListeners mine = std::move(it->second);
    // The map entry goes before any listener is released, and the two lists below keep the
    // listeners until this function returns. Whatever their destruction sets off then meets
    // consistent lists.
    listenerNodes_.erase(it);
    std::vector<std::shared_ptr<TouchListener>> goneTouch;
    std::vector<std::shared_ptr<KeyListener>> goneKeys;
    for (TouchListener* l : mine.touch) {
        l->alive_ = false;
        // Moving the pointer out leaves a null slot, so the other listeners keep their slots and
        // nothing has to shift.
        goneTouch.push_back(std::move(touch_[l->slot_]));
        ++touchHoles_;
    }
    for (KeyListener* l : mine.keys) {
        l->alive_ = false;
        goneKeys.push_back(std::move(keys_[l->slot_]));
        ++keyHoles_;
    }
    // The counter covers nested deliveries; only when none is under way may slots move.
    if (delivering_ == 0) compact();
}

void EventDispatcher::compact() {
    const auto closeUp = [](auto& list, size_t& holes) {
        // Closing up waits for more than 64 holes that also make up over half the list, which
        // keeps its cost small per removal. A list of 100 closes up at 65 holes, one of 200 at
        // 101.
        if (holes <= 64 || holes * 2 <= list.size()) return;
        // Each survivor must learn its new place, or a later removal would empty someone else's
        // slot.
        closeUpHoles(list, [](const auto& l, size_t place) { l->slot_ = place; });
        holes = 0;
    };
    closeUp(touch_, touchHoles_);
    closeUp(keys_, keyHoles_);
}

size_t EventDispatcher::touchListenerCount() const { return touch_.size() - touchHoles_; }

void EventDispatcher::clear() {
    for (auto& l : touch_)
        if (l) l->alive_ = false;
    for (auto& l : keys_)
        if (l) l->alive_ = false;
    touch_.clear();
    keys_.clear();
    touchHoles_ = keyHoles_ = 0;
    claims_.clear();
    listenerNodes_.clear();
}

namespace {
// Numbers the nodes of a tree in draw order (children with z < 0, the node, the others) and
// records the numbers of those that have listeners.
template <class Listeners>
void rankInDrawOrder(Node* n, const Listeners& withListeners, unsigned& counter,
                     std::unordered_map<const Node*, unsigned>& rank) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) rankInDrawOrder(kids[i], withListeners, counter, rank);
    if (withListeners.count(n)) rank.emplace(n, counter);
    ++counter;
    for (; i < kids.size(); ++i) rankInDrawOrder(kids[i], withListeners, counter, rank);
}
}  // namespace

std::vector<std::shared_ptr<TouchListener>> EventDispatcher::orderedListeners(const std::vector<Node*>& roots) {
    std::unordered_map<const Node*, unsigned> rank;
    rank.reserve(listenerNodes_.size());
    unsigned counter = 0;
    for (Node* r : roots)
        if (r) rankInDrawOrder(r, listenerNodes_, counter, rank);

    // The node drawn last hears first; a node's own listeners in the order they were added.
    struct Entry {
        unsigned rank;
        unsigned order;
        const std::shared_ptr<TouchListener>* listener;
    };
    std::vector<Entry> entries;
    entries.reserve(touch_.size());
    for (const auto& l : touch_) {
        if (!l || !l->alive_ || !l->node_->isRunning()) continue;
        auto it = rank.find(l->node_);
        if (it != rank.end()) entries.push_back({it->second, l->order_, &l});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.order < b.order;
    });
    std::vector<std::shared_ptr<TouchListener>> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(*e.listener);
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location, const std::vector<Node*>& roots) {
    if (phase == TouchPhase::Began) {
        Claim& claim = claims_[id];
        claim.touch = Touch{id, location, location, location};
        claim.claimers.clear();
        // The claim is recorded even while disabled, with no claimers, so the rest of this touch
        // reaches nobody even if delivery is enabled again midway.
        if (!enabled_) return;
        ++delivering_;
        // Snapshot: a listener added now first hears the next event.
        auto listeners = orderedListeners(roots);
        const Touch t = claim.touch;
        for (auto& l : listeners) {
            if (!enabled_) break;
            if (!l->alive_ || !l->node_->isRunning() || !l->onBegan) continue;
            // Looked up afresh, because the callback may have cleared or replaced the claims.
            // Accepting does not stop the loop, so several listeners can claim one touch.
            if (l->onBegan(t)) claims_[id].claimers.push_back(l);
        }
        --delivering_;
        if (delivering_ == 0) compact();
        return;
    }

    auto it = claims_.find(id);
    if (it == claims_.end()) return;
    it->second.touch.previousLocation = it->second.touch.location;
    it->second.touch.location = location;
    const Touch t = it->second.touch;
    auto claimers = it->second.claimers;
    const bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    // Erased before the callbacks run, so a new touch with the same id started by one of them
    // keeps its own claim. The touch and claimers were copied above for this reason.
    if (ends) claims_.erase(it);
    // Comes after the bookkeeping, so position and claim stay right while delivery is off.
    if (!enabled_) return;

    ++delivering_;
    for (auto& l : claimers) {
        if (!enabled_) break;
        if (!l->alive_ || !l->node_->isRunning()) continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (l->onMoved) l->onMoved(t);
                break;
            case TouchPhase::Ended:
                if (l->onEnded) l->onEnded(t);
                break;
            case TouchPhase::Cancelled:
                // A listener with no cancel callback is told the touch ended, so it can still let
                // go of its pressed state.
                if (l->onCancelled) l->onCancelled(t);
                else if (l->onEnded) l->onEnded(t);
                break;
            case TouchPhase::Began: break;
        }
    }
    --delivering_;
    if (delivering_ == 0) compact();
}

void EventDispatcher::dispatchKey(bool pressed, KeyCode code) {
    if (!enabled_) return;
    ++delivering_;
    // A copy, so callbacks may add or remove listeners during the loop; it also carries the null
    // holes, which are skipped. Keys are not claimed: each live listener on a running node hears
    // them.
    auto listeners = keys_;
    for (auto& l : listeners) {
        if (!enabled_) break;
        if (!l || !l->alive_ || !l->node_->isRunning()) continue;
        auto& cb = pressed ? l->onPressed : l->onReleased;
        if (cb) cb(code);
    }
    --delivering_;
    if (delivering_ == 0) compact();
}

}  // namespace eng
