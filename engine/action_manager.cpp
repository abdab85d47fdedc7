#include "engine/action_manager.h"

#include "engine/frame_stamp.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/holes.h"
#include "engine/node.h"
#include "engine/ref.h"

namespace eng {

ActionManager::~ActionManager() { clear(); }

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    if (!action->isPooled()) return;  // running already, or part of a composite
    pool().adopt(action);
    ++running_;
    // The index that the push_back below fills; release() uses it to reach the entry without a
    // search.
    action->slot_ = static_cast<uint32_t>(entries_.size());
    entries_.push_back({action, target, currentFrameStamp()});
    link(action, target);
    // Comes last, so that slot, entry and list links are in place if starting the action calls
    // back into the manager.
    action->startWithTarget(target);
}

void ActionManager::link(Action* action, Node* target) {
    action->prevOnNode_ = target->lastAction_;
    action->nextOnNode_ = nullptr;
    if (target->lastAction_) target->lastAction_->nextOnNode_ = action;
    else target->firstAction_ = action;
    target->lastAction_ = action;
    ++target->runningActions_;
}

// A missing neighbour means the action was at that end of the list, so the node's own pointer
// moves instead. With A, B, C in the list, unlinking A makes B the first and leaves C the last.
void ActionManager::unlink(Action* action, Node* target) {
    if (action->prevOnNode_) action->prevOnNode_->nextOnNode_ = action->nextOnNode_;
    else target->firstAction_ = action->nextOnNode_;
    if (action->nextOnNode_) action->nextOnNode_->prevOnNode_ = action->prevOnNode_;
    else target->lastAction_ = action->prevOnNode_;
    action->prevOnNode_ = action->nextOnNode_ = nullptr;
    --target->runningActions_;
}

void ActionManager::release(Action* action) {
    Entry& e = entries_[action->slot_];
    e.action = nullptr;
    ++holes_;
    --running_;
    // The entry is read for the last time here, before stop(): new actions started from there can
    // make entries_ reallocate, and e would dangle.
    unlink(action, e.target);
    action->stop();
    pool().add(action);
    // Never compacts during an update, whose loop index would then point at other entries.
    // Otherwise it waits until more than 64 holes fill over half the vector: 65 holes in 129
    // entries trigger it, in 130 they do not.
    if (!updating_ && holes_ > 64 && holes_ * 2 > entries_.size()) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    if (!watched_.empty()) {
        auto range = watched_.equal_range(target);
        if (range.first != range.second) {
            // Copied out and erased before any action is told, so that a change to watched_ made
            // from otherNodeGone() cannot invalidate the range.
            std::vector<TargetedAction*> gone;
            for (auto it = range.first; it != range.second; ++it) gone.push_back(it->second);
            watched_.erase(range.first, range.second);
            for (TargetedAction* a : gone) a->otherNodeGone();
        }
    }
    Action* first = target->firstAction_;
    if (!first) return;
    // All of them leave first; stopping one may then start new ones on the node (a list of its own).
    target->firstAction_ = target->lastAction_ = nullptr;
    target->runningActions_ = 0;
    // Empties every slot before the first stop(), but keeps the links, which the second loop still
    // follows.
    for (Action* a = first; a; a = a->nextOnNode_) {
        entries_[a->slot_].action = nullptr;
        ++holes_;
        --running_;
    }
    for (Action* a = first; a;) {
        Action* next = a->nextOnNode_;
        a->prevOnNode_ = a->nextOnNode_ = nullptr;
        a->stop();
        pool().add(a);
        a = next;
    }
    if (!updating_ && holes_ > 64 && holes_ * 2 > entries_.size()) compact();
}

void ActionManager::removeActionFromTarget(const Action* action, Node* target) {
    if (!action || !target) return;
    for (Action* a = target->firstAction_; a; a = a->nextOnNode_)
        if (a == action) {
            release(a);
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) release(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target) return nullptr;
    for (Action* a = target->firstAction_; a; a = a->nextOnNode_)
        if (a->getTag() == tag) return a;
    return nullptr;
}

int ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    return target ? target->runningActions_ : 0;
}

void ActionManager::update(float dt) {
    // A nested call from a step would advance actions twice and compact entries_ under the outer
    // loop.
    if (updating_) return;
    // The negated comparison catches NaN as well as negative values. A dt of -0.5 becomes 0, so
    // the actions are still stepped, just without time passing.
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;
    updating_ = true;
    // Only what was running when the update began; entries_ may grow (and move) meanwhile.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Action* a = entries_[i].action;
        if (!a || !entries_[i].target->isRunning()) continue;
        // Skips an action started earlier in this same frame. Stamp 0 is exempt, as two zero
        // stamps would otherwise compare equal and hold the action back.
        if (entries_[i].startFrame != 0 && entries_[i].startFrame == currentFrameStamp()) continue;
        a->step(dt);
        // The step may have stopped it (then the entry is empty) or ended it.
        if (entries_[i].action == a && a->isDone()) release(a);
    }
    updating_ = false;
    if (holes_) compact();
}

void ActionManager::compact() {
    // Rewrites slot_ for an entry's new place; with a stale slot, release() would empty the entry
    // of another action.
    closeUpHoles(entries_, [](const Entry& e, size_t place) { e.action->slot_ = static_cast<uint32_t>(place); });
    holes_ = 0;
}

void ActionManager::clear() {
    watched_.clear();
    std::vector<Entry> all;
    // Entries, node lists and counters are all reset before the first delete, so a destructor that
    // reaches back into the manager finds nothing left there.
    all.swap(entries_);
    for (const Entry& e : all) {  // the nodes outlive their actions here
        if (!e.action) continue;
        e.target->firstAction_ = e.target->lastAction_ = nullptr;
        e.target->runningActions_ = 0;
    }
    running_ = 0;
    holes_ = 0;
    for (const Entry& e : all) delete e.action;
}

void ActionManager::watchOtherNode(TargetedAction* action, const Node* other) { watched_.emplace(other, action); }

// Several actions may watch the same node, so the action is compared too, and one matching pair at
// most is erased.
void ActionManager::unwatchOtherNode(TargetedAction* action, const Node* other) {
    auto range = watched_.equal_range(other);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == action) {
            watched_.erase(it);
            return;
        }
    }
}

}  // namespace eng
