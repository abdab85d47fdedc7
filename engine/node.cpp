#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/draw.h"
#include "engine/events.h"
#include "engine/holes.h"
#include "engine/scheduler.h"

namespace eng {

namespace {
unsigned nextArrival() {
    static unsigned counter = 0;
    return ++counter;
}
float radians(float deg) { return deg * std::numbers::pi_v<float> / 180.f; }
}  // namespace

const char* nodeKindName(NodeKind k) {
    switch (k) {
        case NodeKind::Node: return "node";
        case NodeKind::Sprite: return "sprite";
        case NodeKind::Layer: return "layer";
        case NodeKind::LayerColor: return "color_layer";
        case NodeKind::Scene: return "scene";
        case NodeKind::Label: return "label";
        case NodeKind::Particles: return "particles";
        case NodeKind::Progress: return "progress";
        case NodeKind::ScrollView: return "scroll_view";
        case NodeKind::RenderTexture: return "render_texture";
    }
    return "node";
}

// Takes the bounds of all four corners, because after a turn or a negative scale any of them may
// be the outermost.
Rect Affine::applyToRect(const Rect& r) const {
    const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                       apply({r.maxX(), r.maxY()})};
    return boundsOf(p);
}

Node::Node() : arrival_(nextArrival()) {}

Node::~Node() {
    // Children are owned: they go with their parent, each ending what still refers to it (actions,
    // schedules, listeners) in its own destructor, so each node is cleaned up once.
    if (running_) exitTree();
    cleanupSelf();
    for (Node* c : children_) {
        if (!c) continue;
        // Cleared first, so nothing run by the child's destructor can reach this half-destroyed
        // parent through parent_.
        c->parent_ = nullptr;
        delete c;
    }
    children_.clear();
}

void Node::setKindDefaultsForLayer() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    size_ = Director::instance().getWinSize();
}

// ---- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, localZOrder);
}

// A child that already has a parent is refused, so moving a node means removing it first. Entering
// comes last, so that onEnter finds the child linked, ordered and in its slot.
void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this || child->parent_) return;
    pool().adopt(child);
    insertChild(child, localZOrder);
    if (running_) child->enterTree();
}

// Appends without sorting and marks the list only when the order may be broken: after a last child
// with z 5, adding z 5 keeps it in order, adding z 3 does not. A hole in last place has no z to
// compare, so it marks the list too.
void Node::insertChild(Node* child, int z) {
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = nextArrival();
    // The latest arrival: still in draw order when its z is not below the last child's.
    if (!childrenDirty_ && !children_.empty() && (!children_.back() || children_.back()->z_ > z))
        childrenDirty_ = true;
    child->slot_ = children_.size();
    children_.push_back(child);
}

void Node::compactChildren() {
    closeUpHoles(children_, [](Node* c, size_t place) { c->slot_ = place; });
    childHoles_ = 0;
}

void Node::tidyChildren() {
    if (childHoles_) compactChildren();
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->slot_ = i;
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() {
    tidyChildren();
    return children_;
}

std::vector<Node*> Node::getChildren() const {
    std::vector<Node*> kids;
    kids.reserve(children_.size() - childHoles_);
    for (Node* c : children_)
        if (c) kids.push_back(c);
    if (childrenDirty_)
        std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
            return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
        });
    return kids;
}

// Counts as a new arrival even when z is unchanged, so the node moves in front of siblings with
// the same z. The parent sorts later, when its children are next asked for.
void Node::setLocalZOrder(int z) {
    z_ = z;
    arrival_ = nextArrival();
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) return;
    if (child->running_) child->exitTree();
    if (doCleanup) child->cleanup();
    // Leaving may have changed the siblings (and moved the child's slot), or removed the child.
    if (child->parent_ != this) return;
    // The last child is simply popped. Any other leaves a null in its place, so the slots of its
    // siblings stay right and nothing has to shift.
    if (child->slot_ + 1 == children_.size()) {
        children_.pop_back();
    } else {
        children_[child->slot_] = nullptr;
        // Closes the holes once there are more than 16 and they fill over half the vector: with 30
        // places at the 17th hole, with 100 places at the 51st.
        if (++childHoles_ > 16 && childHoles_ * 2 > children_.size()) compactChildren();
    }
    // Without a parent the node can be added again elsewhere, as addChild refuses one that still
    // has a parent.
    child->parent_ = nullptr;
    pool().add(child);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

// The copy may contain holes, hence the null check. Children added by an onExit during the loop
// are not in the copy and stay.
void Node::removeAllChildren(bool doCleanup) {
    std::vector<Node*> copy = children_;
    for (Node* c : copy)
        if (c) removeChild(c, doCleanup);
}

// The first match in draw order, read without tidying: straight from the list when it is tidy.
Node* Node::getChildByTag(int tag) const {
    if (childrenTidy()) {
        for (Node* c : children_)
            if (c->tag_ == tag) return c;
        return nullptr;
    }
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (childrenTidy()) {
        for (Node* c : children_)
            if (c->name_ == name) return c;
        return nullptr;
    }
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

// ---- transform ----------------------------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; }
void Node::setAnchorPoint(Vec2 a) { anchor_ = a; }
void Node::setContentSize(Size s) { size_ = s; }
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setSkewX(float degrees) { skewX_ = degrees; }
void Node::setSkewY(float degrees) { skewY_ = degrees; }
void Node::setIgnoreAnchorForPosition(bool v) { ignoreAnchor_ = v; }

Affine Node::nodeToParentTransform() const {
    const Vec2 ap{anchor_.x * size_.width, anchor_.y * size_.height};
    // Clockwise rotation on a y-up screen. Most nodes neither turn nor skew: no trigonometry then
    // (this runs for every node in every drawn frame).
    float cs = 1.f, sn = 0.f;
    if (rotation_ != 0.f) {
        const float r = radians(rotation_);
        cs = std::cos(r);
        sn = std::sin(r);
    }
    // At 90 degrees cs is 0 and sn is 1, so a point to the right, (1, 0), goes to (0, -1),
    // straight down.
    const Affine rot{cs, -sn, sn, cs, 0.f, 0.f};
    const Affine skew{1.f, skewY_ != 0.f ? std::tan(radians(skewY_)) : 0.f,
                      skewX_ != 0.f ? std::tan(radians(skewX_)) : 0.f, 1.f, 0.f, 0.f};
    const Affine scale{scaleX_, 0.f, 0.f, scaleY_, 0.f, 0.f};
    // When the anchor is ignored, position_ places the lower left corner of the unscaled, unturned
    // node; the anchor still serves as the centre for turning, skewing and scaling.
    const Vec2 at = ignoreAnchor_ ? position_ + ap : position_;
    const Affine toPlace{1.f, 0.f, 0.f, 1.f, at.x, at.y};
    const Affine fromAnchor{1.f, 0.f, 0.f, 1.f, -ap.x, -ap.y};
    // Applied from right to left: the anchor goes to the origin, then scale, skew, turn and move.
    // With size 100 x 50, anchor (0.5, 0.5), scale 2 and position (200, 100), the corner (0, 0)
    // becomes (-50, -25), then (-100, -50), and lands at (100, 50).
    return toPlace * rot * skew * scale * fromAnchor;
}

// Multiplies up through every ancestor on each call; nothing is cached. The squeeze that visit
// adds for drawing is not included, so conversions and bounding boxes ignore it.
Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
Vec2 Node::convertTouchToNodeSpace(const Touch& t) const { return convertToNodeSpace(t.location); }

// Covers this node's own content size in its parent's coordinates; children that stick out are not
// counted.
Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect(Rect{0.f, 0.f, size_.width, size_.height});
}

Rect Node::getWorldBoundingBox() const {
    return nodeToWorldTransform().applyToRect(Rect{0.f, 0.f, size_.width, size_.height});
}

// ---- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager().addAction(action, this);
    return action;
}
void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager().removeActionFromTarget(action, this); }
void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }
int Node::getNumberOfRunningActions() const { return actionManager().numberOfRunningActionsInTarget(this); }

// ---- schedules ----------------------------------------------------------------------------

void Node::scheduleOnce(ScheduleCallback cb, float delay, const std::string& key) {
    scheduler().schedule(this, key, std::move(cb), 0.f, 0, std::max(0.f, delay));
}
void Node::schedule(ScheduleCallback cb, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler().schedule(this, key, std::move(cb), interval, repeat, delay);
}
void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAll(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }
void Node::scheduleUpdate() { scheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

// ---- events -------------------------------------------------------------------------------

void Node::addTouchListener(std::shared_ptr<TouchListener> l) {
    hasListeners_ = true;
    eventDispatcher().addTouchListener(this, std::move(l));
}
void Node::addKeyListener(std::shared_ptr<KeyListener> l) {
    hasListeners_ = true;  // touch or key: the clean-up removes both
    eventDispatcher().addKeyListener(this, std::move(l));
}

// ---- life ---------------------------------------------------------------------------------

void Node::onEnter() {}
void Node::onExit() {}

// Both walk a copy of the children: an onEnter or onExit may add or remove siblings (or itself).
// A child removed meanwhile is skipped; one added meanwhile was entered by addChild already.
void Node::enterTree() {
    // Set before onEnter, so a child added there is entered by addChild; the loop below then skips
    // it as already running.
    running_ = true;
    onEnter();
    const std::vector<Node*> kids = getChildren();
    for (Node* c : kids)
        if (c->parent_ == this && running_ && !c->running_) c->enterTree();
}

void Node::exitTree() {
    const std::vector<Node*> kids = getChildren();
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->exitTree();
    // Children leave before their parent, the reverse of entering. Clearing the flag before onExit
    // means a child added there is not entered.
    running_ = false;
    onExit();
}

void Node::cleanupSelf() {
    actionManager().removeAllActionsFromTarget(this);
    scheduler().forget(this);
    if (hasListeners_) {
        eventDispatcher().removeListenersForNode(this);
        hasListeners_ = false;
    }
}

void Node::cleanup() {
    cleanupSelf();
    for (Node* c : children_)
        if (c) c->cleanup();
}

void Node::visit(DrawContext& ctx, const Affine& parentToWorld) {
    if (!visible_) return;
    // The 3-D turn squeezes the node and everything on it about its vertical centre line.
    const Affine world = withDrawSqueeze(*this, parentToWorld * nodeToParentTransform());
    const auto& kids = getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(ctx, world);
    draw(ctx, world);
    for (; i < kids.size(); ++i) kids[i]->visit(ctx, world);
}

Affine withDrawSqueeze(const Node& node, const Affine& nodeToWorld) {
    const float f = node.getDrawSqueezeX();
    if (f == 1.f) return nodeToWorld;
    // Scale x by f about the vertical centre line x = w / 2 of the node's own space.
    const float cx = node.getContentSize().width * 0.5f;
    const Affine squeeze{f, 0.f, 0.f, 1.f, cx - f * cx, 0.f};
    return nodeToWorld * squeeze;
}

}  // namespace eng
