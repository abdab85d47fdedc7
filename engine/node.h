// The scene graph: nodes with transforms, children ordered by z, actions, schedules and listeners.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_stamp.h"
#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

class Action;
class DrawContext;
struct TouchListener;
struct KeyListener;
struct Touch;
struct ScheduledTimer;

// What the scheduler keeps on each node: its timers (a list) and its per-frame update's place.
struct ScheduleEntry {
    ScheduledTimer* timers = nullptr;
    size_t update = static_cast<size_t>(-1);  // none
};

using ScheduleCallback = std::function<void(float)>;

// What kind of engine node this is; scenes' own classes are told apart by className().
enum class NodeKind { Node, Sprite, Layer, LayerColor, Scene, Label, Particles, Progress, ScrollView, RenderTexture };

const char* nodeKindName(NodeKind k);

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Creates an unowned node of type T in the pool; adding it to a parent takes ownership.
    template <class T, class... Args>
    static T* make(Args&&... args) {
        T* n = new T(std::forward<Args>(args)...);
        pool().add(n);
        return n;
    }
    static Node* create() { return make<Node>(); }

    Node();
    ~Node() override;

    virtual NodeKind kind() const { return NodeKind::Node; }
    // The game's own scene classes name themselves here (used by dumps and traces).
    virtual std::string className() const { return {}; }

    // ---- tree -------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // Detaches this node. With cleanup (the default) its subtree's actions, schedules and listeners
    // end. The node goes back to the pool and is deleted at the end of the frame unless re-added.
    void removeFromParent(bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);

    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren();  // in draw order (z, then arrival)
    // The same list, copied: a const node is read, never tidied (another thread may read it too).
    std::vector<Node*> getChildren() const;
    size_t getChildrenCount() const { return children_.size() - childHoles_; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int getLocalZOrder() const { return z_; }
    // Re-sorts among the siblings; among equal z the node then counts as the most recently added.
    void setLocalZOrder(int z);

    // ---- transform --------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return size_; }

    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive turns clockwise on screen; kept as set, never wrapped.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    // Layers, scenes and scroll views: the position names the lower-left corner, while scale and
    // rotation still act about the anchor (their centre).
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorForPosition(bool v);

    // The transform into the parent's space, into the world (up to the scene, the scene's own
    // transform included) and back.
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertTouchToNodeSpace(const Touch& t) const;

    // (0, 0, w, h) of the content carried into the parent's space.
    Rect getBoundingBox() const;
    // The same box in world space.
    Rect getWorldBoundingBox() const;

    // ---- look -------------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Unsigned 8-bit: setting from a number keeps the whole part (254.9 gives 254).
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // The 3-D turn about the vertical axis is drawn as a squeeze of x; it changes no box.
    void setDrawSqueezeX(float f) { squeezeX_ = f; }
    float getDrawSqueezeX() const { return squeezeX_; }

    // ---- actions ----------------------------------------------------------------------------
    // Takes ownership of the action and starts it; returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    // Stops one of this node's running actions; anything else (one that ended, even long ago, or
    // another node's) is ignored.
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // ---- schedules --------------------------------------------------------------------------
    // Rescheduling a key replaces it. Nothing runs while the node is outside the running scene.
    void scheduleOnce(ScheduleCallback cb, float delay, const std::string& key);
    // Fires every `interval` (0: every frame) after `delay` (or one interval when delay < 0),
    // `repeat` + 1 times in all, or for ever with kRepeatForever.
    void schedule(ScheduleCallback cb, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(ScheduleCallback cb, float interval, const std::string& key) {
        schedule(std::move(cb), interval, kRepeatForever, -1.f, key);
    }
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    // ---- events -----------------------------------------------------------------------------
    void addTouchListener(std::shared_ptr<TouchListener> l);
    void addKeyListener(std::shared_ptr<KeyListener> l);

    // ---- life -------------------------------------------------------------------------------
    // True while the node belongs to the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Ends the actions, schedules and listeners of this node and its subtree.
    void cleanup();

    // ---- drawing ----------------------------------------------------------------------------
    // Visits the subtree in draw order: children with z < 0, the node, the others.
    virtual void visit(DrawContext& ctx, const Affine& parentToWorld);
    virtual void draw(DrawContext& /*ctx*/, const Affine& /*nodeToWorld*/) {}

protected:
    void setKindDefaultsForLayer();  // centre anchor, window size, lower-left positioning

private:
    friend class Director;
    friend class Scheduler;
    friend class ActionManager;
    void insertChild(Node* child, int z);
    // Closes the holes that removals leave and puts the children in draw order.
    void tidyChildren();
    void compactChildren();
    bool childrenTidy() const { return !childHoles_ && !childrenDirty_; }
    void enterTree();
    void exitTree();
    // Ends this node's own actions, schedules and listeners (not its children's).
    void cleanupSelf();

    // What every frame's passes over the nodes read (actions, schedules, clean-up) comes first, so
    // that it shares the object's first cache line with the virtual table pointer.
    bool running_ = false;
    bool hasListeners_ = false;  // touch or key listeners were added: the clean-up asks the dispatcher
    int runningActions_ = 0;
    // The action manager's list of this node's running actions, in start order.
    Action* firstAction_ = nullptr;
    Action* lastAction_ = nullptr;
    ScheduleEntry scheduleEntry_;
    Node* parent_ = nullptr;
    // Draw order once tidy. A removal empties its slot (null) and the list is compacted later, so
    // removing a child costs the same whatever the number of its siblings.
    std::vector<Node*> children_;
    size_t childHoles_ = 0;
    size_t slot_ = 0;  // this node's place in its parent's children_
    bool childrenDirty_ = false;  // not in draw order
    unsigned arrival_ = 0;
    std::string name_;
    int tag_ = kInvalidTag;
    int z_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    float skewX_ = 0.f, skewY_ = 0.f;
    bool ignoreAnchor_ = false;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    float squeezeX_ = 1.f;

};

// The 3-D turn about the vertical axis is drawn as a squeeze of x about the node's vertical
// centre line: nodeToWorld with that squeeze applied first. Identity when the squeeze is 1.
// Node::visit applies it, so the nodeToWorld every draw() receives carries it already, and the
// node's children turn with it.
Affine withDrawSqueeze(const Node& node, const Affine& nodeToWorld);

}  // namespace eng
