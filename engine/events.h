// Touch and key events: one-by-one touch listeners in scene-graph order, key listeners, and a
// dispatcher that can be switched off as a whole.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

namespace eng {

class Node;

// A touch in design (world) coordinates, origin bottom-left.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;

    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
};

struct TouchListener {
    // Returns whether the listener claims the touch; only claimers get its moves and end.
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;

    static std::shared_ptr<TouchListener> create() { return std::make_shared<TouchListener>(); }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool alive_ = false;
    unsigned order_ = 0;
    size_t slot_ = 0;  // its place in the dispatcher's list
};

enum class KeyCode { Unknown, Back, Escape, Backspace, Enter, Space, Menu };

struct KeyListener {
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;

    static std::shared_ptr<KeyListener> create() { return std::make_shared<KeyListener>(); }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool alive_ = false;
    size_t slot_ = 0;  // its place in the dispatcher's list
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    void addTouchListener(Node* node, std::shared_ptr<TouchListener> l);
    void addKeyListener(Node* node, std::shared_ptr<KeyListener> l);
    void removeListenersForNode(Node* node);

    // While off nothing is delivered, including the rest of a touch that began earlier.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // Delivery, at design coordinates. Listeners get events only while their node is in the running
    // tree; those under `root` (the running scene, or the overlay when it captures input) are
    // ordered by the scene graph, the node drawn last first.
    void dispatchTouch(TouchPhase phase, int id, Vec2 location, const std::vector<Node*>& roots);
    void dispatchKey(bool pressed, KeyCode code);

    size_t touchListenerCount() const;
    void clear();

private:
    struct Claim {
        Touch touch;
        std::vector<std::shared_ptr<TouchListener>> claimers;
    };
    // Each node's own listeners, so that removing them costs the same however many there are.
    struct NodeListeners {
        std::vector<TouchListener*> touch;
        std::vector<KeyListener*> keys;
    };
    std::vector<std::shared_ptr<TouchListener>> orderedListeners(const std::vector<Node*>& roots);
    // Closes up the places removals emptied once they are most of the lists, so that the cost per
    // removal stays constant.
    void compact();

    // In the order added; a removed listener leaves an empty place (null) until compact().
    std::vector<std::shared_ptr<TouchListener>> touch_;
    std::vector<std::shared_ptr<KeyListener>> keys_;
    size_t touchHoles_ = 0;
    size_t keyHoles_ = 0;
    std::unordered_map<int, Claim> claims_;
    std::unordered_map<const Node*, NodeListeners> listenerNodes_;
    unsigned nextOrder_ = 0;
    bool enabled_ = true;
    int delivering_ = 0;
};

EventDispatcher& eventDispatcher();

}  // namespace eng
