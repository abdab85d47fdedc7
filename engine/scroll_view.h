// Scroll views: a clipped view onto a larger content node.
//
// Placed like a layer: its position is the lower-left corner of the view, and its own space holds
// the view rectangle (0, 0, view width, view height), which is also its node size (bounding box,
// hit tests); it scales and rotates about the view's centre. The content node (the container, a
// plain node with anchor (0, 0)) is its child; the content offset is the container's position, so
// a point in content coordinates is the point in the scroll view's space minus the offset.
//
// Offsets are kept within bounds on the scrolling axes: from the lowest offset, view size minus
// content size (times the container's scale), up to 0; when the content is smaller than the view
// the lowest offset wins (the content's top or right edge meets the view's). An axis that does
// not scroll keeps whatever offset it was given.
//
// setContentOffsetInDuration moves the offset there linearly over the duration while the scroll
// view is in the running scene (the call returns at once); any later change of the offset (set at
// once, animated again, or by a drag) cancels it.
//
// With touch on, a touch that begins inside the view (and the scroll view and its parents are
// visible) is claimed, and its moves drag the content along the scrolling axes within bounds: no
// inertia, no bounce. Only one touch drags at a time. It never swallows: other listeners get the
// touch too. Drawing is clipped to the view.
#pragma once

#include <memory>

#include "engine/node.h"

namespace eng {

class ScrollView : public Node {
public:
    enum class Direction { None, Horizontal, Vertical, Both };

    // Without a container an empty one is made. The content size starts as the container's.
    static ScrollView* create(Size viewSize, Node* container = nullptr);
    explicit ScrollView(Size viewSize, Node* container = nullptr);

    NodeKind kind() const override { return NodeKind::ScrollView; }

    void setViewSize(Size s);
    Size getViewSize() const { return Node::getContentSize(); }

    // The scrolled content: its size is the content size.
    Node* getContainer() const { return container_; }
    // Replaces the container (the old one is removed); null is ignored.
    void setContainer(Node* container);
    // The content size (the container's size), not the view's.
    void setContentSize(Size s) override;
    Size getContentSize() const { return container_->getContentSize(); }

    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }

    void setContentOffset(Vec2 offset);
    // Animated; a duration that is not positive sets the offset at once.
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const { return container_->getPosition(); }
    bool isAnimatingOffset() const { return animating_; }
    // The bounds of the offset on the scrolling axes.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return {0.f, 0.f}; }

    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    bool isDragging() const { return dragging_; }

    void visit(DrawContext& ctx, const Affine& parentToWorld) override;

private:
    Vec2 clamped(Vec2 offset) const;
    void cancelAnimation();
    void place(Vec2 offset);
    bool onTouchBegan(const Touch& t);
    void onTouchMoved(const Touch& t);
    void onTouchEnded(const Touch& t);

    Node* container_ = nullptr;
    Direction direction_ = Direction::Both;
    bool touchEnabled_ = true;
    bool dragging_ = false;
    int dragId_ = 0;

    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    double animTime_ = 0.0, animDuration_ = 0.0;
};

}  // namespace eng
