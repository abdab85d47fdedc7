#include "engine/director.h"

#include <chrono>

#include "engine/action_manager.h"
#include "engine/draw.h"
#include "engine/frame_stamp.h"
#include "engine/main_thread.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {

// Ends the scenes and the overlay and drains the pool while every service they report to is there;
// the engine ends the services themselves after (engine.cpp).
Director::~Director() {
    if (running_) {
        running_->exitTree();
        running_->cleanup();
        pool().add(running_);
    }
    if (pending_ && pending_ != running_) pool().add(pending_);
    if (overlay_) {
        overlay_->exitTree();
        overlay_->cleanup();
        pool().add(overlay_);
    }
    running_ = pending_ = nullptr;
    overlay_ = nullptr;
    pool().drain();
}

void Director::createView(const std::string& name, Size frameSize, SurfaceAttributes attrs) {
    markFrameThread();
    hasView_ = true;
    viewName_ = name;
    frameSize_ = frameSize;
    surface_ = attrs;
}

void Director::setFrameSize(Size s) { frameSize_ = s; }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    designSize_ = {width, height};
    designSet_ = true;
}

Size Director::getWinSize() const { return designSet_ ? designSize_ : frameSize_; }

Vec2 Director::convertViewToDesign(Vec2 view) const {
    const Size win = getWinSize();
    // Written as a negated test so that NaN is refused along with zero and negative sizes; the
    // point then comes back unchanged. With a 960 x 640 design on a 1920 x 1280 frame, view (480,
    // 320) becomes (240, 480).
    if (!(frameSize_.width > 0.f) || !(frameSize_.height > 0.f)) return view;
    const float sx = win.width / frameSize_.width;
    const float sy = win.height / frameSize_.height;
    return {view.x * sx, win.height - view.y * sy};
}

Vec2 Director::convertDesignToView(Vec2 design) const {
    const Size win = getWinSize();
    if (!(win.width > 0.f) || !(win.height > 0.f)) return design;
    const float sx = frameSize_.width / win.width;
    const float sy = frameSize_.height / win.height;
    return {design.x * sx, (win.height - design.y) * sy};
}

void Director::enter(Scene* s) {
    pool().adopt(s);
    // Set before enterTree, so code run while the scene enters already finds it through
    // getRunningScene().
    running_ = s;
    s->enterTree();
    if (onSwap_) onSwap_(s);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!running_ && !pending_) {
        enter(scene);
        return;
    }
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == running_) return;
    if (pending_ && pending_ != scene) pool().add(pending_);  // an earlier request loses
    pool().adopt(scene);
    pending_ = scene;
}

void Director::swapScenes() {
    if (!pending_) return;
    Scene* next = pending_;
    // Cleared before the old scene exits, so a replacement requested during the exit or the entry
    // is kept for the next frame's swap.
    pending_ = nullptr;
    if (running_) {
        running_->exitTree();
        running_->cleanup();
        pool().add(running_);
        running_ = nullptr;
    }
    enter(next);
}

// Made on first use and sized from getWinSize() at that moment only; later changes of design or
// frame size do not reach it, so set the design resolution first.
Node* Director::overlay() {
    if (!overlay_) {
        overlay_ = Node::make<Node>();
        pool().adopt(overlay_);
        overlay_->setContentSize(getWinSize());
        overlay_->enterTree();
    }
    return overlay_;
}

void Director::setAnimationInterval(double seconds) {
    // Anything outside 0 to 1 second, both ends excluded, and NaN leave the former interval in
    // force.
    if (seconds > 0.0 && seconds < 1.0) interval_ = seconds;
}

void Director::startAnimation() {
    // Only a real restart zeroes the next step; calling this while the loop runs must not cost a
    // frame of time.
    if (!animating_) zeroNextStep_ = true;
    animating_ = true;
}

void Director::queueTouchInView(TouchPhase phase, int id, Vec2 viewPoint) {
    queueTouch(phase, id, convertViewToDesign(viewPoint));
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 designPoint) {
    InputEvent e;
    e.phase = phase;
    e.id = id;
    e.point = designPoint;
    input_.push_back(e);
}

void Director::queueKey(bool pressed, KeyCode code) {
    InputEvent e;
    e.isKey = true;
    e.pressed = pressed;
    e.key = code;
    input_.push_back(e);
}

void Director::deliverInput() {
    // Only what was queued before this frame; events queued by callbacks wait for the next one.
    size_t n = input_.size();
    while (n-- > 0 && !input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        if (!e.offered && filterTakes(e)) continue;
        if (e.isKey) {
            eventDispatcher().dispatchKey(e.pressed, e.key);
            continue;
        }
        std::vector<Node*> roots;
        if (running_) roots.push_back(running_);
        if (overlay_) roots.push_back(overlay_);
        eventDispatcher().dispatchTouch(e.phase, e.id, e.point, roots);
    }
}

bool Director::filterTakes(const InputEvent& e) const {
    const InputFilter filter = inputFilter_;  // a copy: the filter may replace itself
    return e.isKey ? filter.key && filter.key(e.pressed, e.key) : filter.touch && filter.touch(e.phase, e.id, e.point);
}

void Director::offerInputToFilter() {
    std::deque<InputEvent> left;
    size_t n = input_.size();
    while (n-- > 0 && !input_.empty()) {
        InputEvent e = input_.front();
        input_.pop_front();
        if (!e.offered && filterTakes(e)) continue;
        e.offered = true;
        left.push_back(e);
    }
    left.insert(left.end(), input_.begin(), input_.end());  // queued by the filter meanwhile
    input_.swap(left);
}

void Director::passIdleTime(double seconds) {
    markFrameThread();
    runQueuedWork();
    offerInputToFilter();
    gameTime_ += seconds;
}

void Director::stepFrame() {
    markFrameThread();
    // Work other threads handed over (host callbacks) runs first, even while the loop is stopped.
    runQueuedWork();
    if (!animating_) {
        offerInputToFilter();
        return;
    }
    const float dt = zeroNextStep_ ? 0.f : static_cast<float>(interval_);
    zeroNextStep_ = false;
    ++frames_;
    gameTime_ += dt;
    setCurrentFrameStamp(frames_);
    preparePreloadedPictures();
    deliverInput();
    actionManager().update(dt);
    scheduler().update(dt);
    swapScenes();
    if (drawer_) drawFrame(*drawer_);
    setCurrentFrameStamp(0);
    pool().drain();
}

void Director::drawFrame(FrameDrawer& drawer, bool withOverlay) {
    if (!running_) return;
    DrawContext& ctx = drawer.beginFrame(getWinSize());
    running_->visit(ctx, Affine::identity());
    if (overlay_ && withOverlay) overlay_->visit(ctx, Affine::identity());
    drawer.endFrame();
}

void Director::preparePreloadedPictures() {
    for (TexturePtr& t : textureCache().adoptPreloaded()) uploads_.push_back(t);
    if (!drawer_) {
        uploads_.clear();  // drawing uploads them when it comes to them
        return;
    }
    constexpr size_t kBytesPerFrame = size_t{12} << 20;
    size_t sent = 0;
    // The budget is tested before each picture, so the last one may overshoot it. At 4 bytes a
    // pixel, three 1024 x 1024 pictures fill the 12 MiB exactly, while a single 2048 x 2048 one
    // (16 MiB) still goes through alone.
    while (!uploads_.empty() && sent < kBytesPerFrame) {
        const TexturePtr t = uploads_.front().lock();
        uploads_.pop_front();
        // The queue holds weak references, so a picture dropped while waiting is skipped and costs
        // none of the budget.
        if (!t || !t->valid()) continue;
        drawer_->prepareTexture(*t);
        sent += static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
    }
}

int64_t Director::wallClockMillis() const {
    if (wallClock_) return wallClock_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace eng
