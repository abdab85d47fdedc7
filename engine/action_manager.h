// Runs the actions of every node, once per frame.
//
// Actions are kept in the order they were started. Each update advances, in that order, every
// action whose node is in the running scene (isRunning()); the actions of other nodes wait, but
// they count. An action that ends is removed in the update where it ends, so its node's count
// drops in that frame. Actions started during an update first advance in the next one.
//
// Callbacks run from inside the update may remove any node (its actions end at once and the
// rest of them do not run), stop any action (the one that is running included), or run new
// actions. Removed and finished actions go back to the pool, so their memory lasts until the
// frame ends; the manager itself never touches an action after it has let go of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;
class TargetedAction;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // Takes the action out of the pool and starts it on the node; it counts at once. A null
    // action or node, or an action that is already owned (running, or part of a composite), is
    // ignored.
    void addAction(Action* action, Node* target);
    // Ends every action of the node at once, without end values or callbacks.
    void removeAllActionsFromTarget(Node* target);
    // Ends one of the node's running actions at once. Anything else (null, finished long ago, the
    // action of another node) is ignored; the pointer is only compared with the node's actions,
    // never read, so it may point to an action that is gone.
    void removeActionFromTarget(const Action* action, Node* target);
    // Ends the node's first-started running action with that tag.
    void removeActionByTag(int tag, Node* target);
    // The node's first-started running action with that tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    // Running actions of the node; a sequence, spawn or repeat counts as one.
    int numberOfRunningActionsInTarget(const Node* target) const;
    // Total running actions.
    size_t size() const { return running_; }

    // Advances every action whose node is running by dt seconds (a negative, NaN or infinite dt
    // counts as 0), per node in the order the actions were started.
    void update(float dt);
    // Deletes every action (teardown).
    void clear();

private:
    friend class TargetedAction;
    struct Entry {
        Action* action;  // null once removed (compacted away after the update)
        Node* target;
        uint64_t startFrame;  // the frame it was run in (0: between frames); it advances from the next
        explicit operator bool() const { return action != nullptr; }
    };

    // Takes a running action out of every index and hands it back to the pool, stopped.
    void release(Action* action);
    void compact();
    // A targeted action tells which other node it acts on, so that it hears when that node goes.
    void watchOtherNode(TargetedAction* action, const Node* other);
    void unwatchOtherNode(TargetedAction* action, const Node* other);

    // Each node lists its own running actions (linked through them), so finding, counting and
    // ending them needs no table and allocates nothing.
    static void link(Action* action, Node* target);
    static void unlink(Action* action, Node* target);

    std::vector<Entry> entries_;  // in start order
    size_t running_ = 0;
    std::unordered_multimap<const Node*, TargetedAction*> watched_;
    size_t holes_ = 0;
    bool updating_ = false;
};

// The current engine's manager (engine.h), which the director updates every frame.
ActionManager& actionManager();

}  // namespace eng
