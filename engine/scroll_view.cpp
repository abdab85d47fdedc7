#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/draw.h"
#include "engine/events.h"

namespace eng {

namespace {
const char* const kAnimationKey = "scroll_view.content_offset";

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container) { return make<ScrollView>(viewSize, container); }

ScrollView::ScrollView(Size viewSize, Node* container) {
    setKindDefaultsForLayer();
    // The Node version is called by name because this class's own setContentSize resizes the
    // container, which does not exist yet here.
    Node::setContentSize(viewSize);
    setContainer(container ? container : Node::create());

    auto l = TouchListener::create();
    l->onBegan = [this](const Touch& t) { return onTouchBegan(t); };
    l->onMoved = [this](const Touch& t) { onTouchMoved(t); };
    l->onEnded = [this](const Touch& t) { onTouchEnded(t); };
    l->onCancelled = [this](const Touch& t) { onTouchEnded(t); };
    addTouchListener(l);
}

void ScrollView::setViewSize(Size s) {
    Node::setContentSize(s);
    place(getContentOffset());
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container->getParent()) return;  // belongs elsewhere
    cancelAnimation();
    dragging_ = false;
    // Removal hands the old container back to the pool, so pointers to it stay valid until the
    // frame ends unless something adopts it.
    if (container_) removeChild(container_);
    container_ = container;
    container_->setIgnoreAnchorForPosition(false);
    container_->setAnchorPoint({0.f, 0.f});
    addChild(container_);
    place(container_->getPosition());
}

void ScrollView::setContentSize(Size s) {
    container_->setContentSize(s);
    place(getContentOffset());
}

void ScrollView::setDirection(Direction d) {
    direction_ = d;
    place(getContentOffset());
}

// This is the offset at which the content's far edge meets the view's far edge. A view 100 wide
// over content 300 wide gives -200, or -500 when the container is scaled by 2.
Vec2 ScrollView::minContainerOffset() const {
    const Size view = getViewSize();
    const Size content = container_->getContentSize();
    return {view.width - content.width * container_->getScaleX(), view.height - content.height * container_->getScaleY()};
}

Vec2 ScrollView::clamped(Vec2 o) const {
    const Vec2 lo = minContainerOffset();
    const bool h = direction_ == Direction::Horizontal || direction_ == Direction::Both;
    const bool v = direction_ == Direction::Vertical || direction_ == Direction::Both;
    // The lower limit is applied last, so it wins when the content is smaller than the view.
    // Content 60 high in a view 100 high has a limit of 40 and stays at 40, with its top at the
    // view's top.
    if (h) o.x = std::max(lo.x, std::min(0.f, o.x));
    if (v) o.y = std::max(lo.y, std::min(0.f, o.y));
    return o;
}

void ScrollView::place(Vec2 offset) {
    // An infinite or NaN offset is ignored and the container stays where it is.
    if (!finite(offset)) return;
    container_->setPosition(clamped(offset));
}

void ScrollView::cancelAnimation() {
    if (!animating_) return;
    animating_ = false;
    unschedule(kAnimationKey);
}

void ScrollView::setContentOffset(Vec2 offset) {
    cancelAnimation();
    place(offset);
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!(seconds > 0.f) || !std::isfinite(seconds)) {
        setContentOffset(offset);
        return;
    }
    // The running scroll is stopped before the new target is checked, so a non-finite target still
    // ends it and leaves the container at its current offset.
    cancelAnimation();
    if (!finite(offset)) return;
    animFrom_ = getContentOffset();
    animTo_ = clamped(offset);
    animTime_ = 0.f;
    animDuration_ = seconds;
    animating_ = true;
    schedule(
        [this](float dt) {
            animTime_ += dt;
            // A microsecond of slack absorbs the rounding of the summed frame steps, so the
            // offset lands exactly on its target in the frame where the duration is reached.
            if (animTime_ + 1e-6 >= animDuration_) {
                container_->setPosition(animTo_);
                cancelAnimation();
                return;
            }
            const float t = static_cast<float>(animTime_ / animDuration_);
            // Interpolating from the stored start, not the current position, keeps rounding from
            // building up: from 0 to -200, a quarter of the way gives -50.
            container_->setPosition(animFrom_ + (animTo_ - animFrom_) * t);
        },
        0.f, kAnimationKey);
}

void ScrollView::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    if (!on) dragging_ = false;
}

bool ScrollView::onTouchBegan(const Touch& t) {
    // While one touch drags, others are refused, so a second finger cannot make the content jump.
    if (!touchEnabled_ || dragging_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Size view = getViewSize();
    if (!Rect(0.f, 0.f, view.width, view.height).containsPoint(convertToNodeSpace(t.location))) return false;
    dragging_ = true;
    dragId_ = t.id;
    return true;
}

void ScrollView::onTouchMoved(const Touch& t) {
    if (!dragging_ || t.id != dragId_ || !touchEnabled_) return;
    // Both points are converted to node space so the content follows the finger at any scale: if
    // the view is scaled by 2, a world movement of 20 becomes 10.
    Vec2 d = convertToNodeSpace(t.location) - convertToNodeSpace(t.previousLocation);
    if (!finite(d)) return;
    if (direction_ == Direction::Vertical || direction_ == Direction::None) d.x = 0.f;
    if (direction_ == Direction::Horizontal || direction_ == Direction::None) d.y = 0.f;
    if (d.x == 0.f && d.y == 0.f) return;
    // Stopping only here lets a timed scroll continue under a touch that rests or moves only along
    // a locked axis.
    cancelAnimation();
    place(getContentOffset() + d);
}

// This also handles cancelled touches. The id check keeps another finger's release from ending the
// drag.
void ScrollView::onTouchEnded(const Touch& t) {
    if (dragging_ && t.id == dragId_) dragging_ = false;
}

void ScrollView::visit(DrawContext& ctx, const Affine& parentToWorld) {
    if (!isVisible()) return;
    const Size view = getViewSize();
    const Affine world = parentToWorld * nodeToParentTransform();
    ctx.pushClip(world.applyToRect(Rect(0.f, 0.f, view.width, view.height)));
    Node::visit(ctx, parentToWorld);
    ctx.popClip();
}

}  // namespace eng
