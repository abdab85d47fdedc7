// Timed actions: what a node does over time (moves, jumps, scales, fades, frame animations, ...)
// and how actions combine (sequence, spawn, repeat, easings).
//
// Ownership. Every action is made by its static create(), which leaves it unowned in the pool
// (engine/ref.h). Running it on a node hands it to the action manager; putting it into a
// composite (sequence, spawn, repeat, ease, targeted action) hands it to that composite. An
// action that is already owned (running, or inside another composite, or listed twice) is left
// out of a composite and is not run a second time. A stopped or finished action goes back to the
// pool, so a pointer to it stays valid until the end of the frame.
//
// Time. An action advances by the frame's time step from its first update: after updates of
// dt1, dt2, ... its elapsed time is their sum, its time fraction t = min(1, elapsed / duration).
// It reaches its exact end value in the update where its duration is reached (a tolerance of a
// microsecond absorbs rounding of the summed steps) and is done then. A duration-0 action (an
// instant step, a 0 s delay) applies its end value in the update that reaches it.
//
// Start values. "By" actions and the "To" actions' start values are taken when the action starts:
// when it is run on a node, or when its sequence reaches it.
//
// Moves add up. MoveBy, MoveTo, JumpBy and JumpTo each add to the node's current position the
// change of their own offset since their previous update (a MoveTo turns its target into an
// offset when it starts). Several such actions running together therefore sum their offsets, and
// one that runs alone ends exactly on its end position.
//
// Composites. A sequence runs its steps one after the other and carries the time left over
// when a step ends into the next step, so instant steps (callback, show, hide, place, remove
// self) happen in the update in which the sequence reaches them. A spawn runs its actions
// together and lasts as long as the longest. Stopping is immediate and runs no end callback; a
// callback may stop or remove anything, its own action and node included.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/easing.h"
#include "engine/frame_stamp.h"
#include "engine/geometry.h"
#include "engine/ref.h"

namespace eng {

class Node;
class Sprite;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Starts (or restarts) the action on a node.
    virtual void startWithTarget(Node* target);
    // Advances the action by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Detaches the action from its node at once: no end value, no callback.
    virtual void stop();

    // The node the action runs on; null before it starts and after it stops.
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    // Puts a newly made action into the pool; every create() ends with it.
    template <class T>
    static T* pooled(T* a) {
        pool().add(a);
        return a;
    }
    // Takes a child into a composite: null, or an action that is owned already, gives null.
    template <class T>
    static T* adoptChild(T* a) {
        if (!a || !a->isPooled()) return nullptr;
        pool().adopt(a);
        return a;
    }
    // Changes whenever the action starts or stops. A composite compares it across a call into a
    // child to notice that a callback stopped (or restarted) it meanwhile.
    unsigned runId() const { return runId_; }

    Node* target_ = nullptr;

private:
    friend class ActionManager;
    int tag_ = kInvalidTag;
    unsigned runId_ = 0;
    uint32_t slot_ = 0;  // the action manager's entry while the action runs
    // The node's other running actions, in start order (kept by the action manager).
    Action* prevOnNode_ = nullptr;
    Action* nextOnNode_ = nullptr;
};

// An action with a duration (0 for instant steps, infinite for a repeat for ever).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;

    // Applies the state at time fraction t (0 start, 1 end; an easing may go beyond either).
    virtual void update(float t) = 0;
    // Plays the action up to `seconds` after its start. Composites drive their children by it.
    virtual void advanceTo(double seconds) = 0;

protected:
    // A negative or NaN duration counts as 0.
    explicit FiniteTimeAction(float duration);

    float duration_ = 0.f;
    bool done_ = false;
};

// A step that happens at once, in the update that reaches it.
class ActionInstant : public FiniteTimeAction {
public:
    void step(float dt) override;
    void advanceTo(double seconds) override;

protected:
    ActionInstant() : FiniteTimeAction(0.f) {}
};

// An action that takes time; subclasses implement update(t) on the time fraction.
class ActionInterval : public FiniteTimeAction {
public:
    // Seconds since the first update.
    double getElapsed() const { return elapsed_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void advanceTo(double seconds) override;

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    // Records the elapsed time, marks the action done once its duration is reached and returns the
    // time fraction (exactly 1 from then on).
    float reach(double seconds);

    double elapsed_ = 0.0;
};

// ---- instant steps ----------------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

private:
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    void update(float t) override;

protected:
    explicit Place(Vec2 p) : position_(p) {}

private:
    Vec2 position_;
};

// Removes the node from its parent; with cleanup (the default) that ends the node's actions,
// this one and the rest of its sequence included.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

protected:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}

private:
    bool cleanup_;
};

// ---- intervals on node properties ----------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override;

protected:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

// Common part of the moves and jumps: applies an offset from the start additively (see the top
// of this file).
class PositionOffsetAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;

protected:
    explicit PositionOffsetAction(float d) : ActionInterval(d) {}
    // Moves the node by the change of the offset since the previous call. `exactEnd`, when given,
    // is the position to land on if nothing else has moved the node since the action started.
    void applyOffset(Vec2 offset, const Vec2* exactEnd = nullptr);

private:
    Vec2 base_;        // the node's position minus the offset, as long as only this action moves it
    Vec2 lastSet_;     // the position this action last set
    Vec2 lastOffset_;  // the offset applied by then
    bool shared_ = false;  // something else has moved the node meanwhile
};

class MoveBy : public PositionOffsetAction {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void update(float t) override;

protected:
    MoveBy(float d, Vec2 delta) : PositionOffsetAction(d), delta_(delta) {}
    Vec2 delta_;
};

// The offset to the target is taken at start; from then on it moves like a MoveBy.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float d, Vec2 p) : MoveBy(d, {}), end_(p) {}

private:
    Vec2 end_;
};

// Offset at fraction t: (dx t, dy t + 4 h f (1 - f)) with f = frac(t x jumps), f = 1 at t = 1. A
// negative height arcs downward; a jump in place ends where it began.
class JumpBy : public PositionOffsetAction {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    void update(float t) override;

protected:
    JumpBy(float d, Vec2 delta, float height, int jumps)
        : PositionOffsetAction(d), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2 jumpOffset(float t) const;

    Vec2 delta_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpTo(float d, Vec2 p, float height, int jumps) : JumpBy(d, {}, height, jumps), end_(p) {}

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float startX_ = 1.f, startY_ = 1.f;
    float endX_, endY_;
};

// Ends at the start scale times the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;

protected:
    ScaleBy(float d, float fx, float fy) : ScaleTo(d, 1.f, 1.f), byX_(fx), byY_(fy) {}

private:
    float byX_, byY_;
};

// Turns the shortest way (at most half a turn, a half turn clockwise) and ends exactly on the
// angle asked for: the turn starts from the angle equivalent to the node's rotation nearest to it.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float d, float deg) : ActionInterval(d), end_(deg) {}

private:
    float start_ = 0.f;
    float end_;
};

// Adds degrees to the rotation at start; rotations accumulate, they are never wrapped.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float d, float deg) : ActionInterval(d), by_(deg) {}

private:
    float start_ = 0.f;
    float by_;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    SkewTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float startX_ = 0.f, startY_ = 0.f;
    float endX_, endY_;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaX, float deltaY);
    void startWithTarget(Node* target) override;

protected:
    SkewBy(float d, float dx, float dy) : SkewTo(d, 0.f, 0.f), byX_(dx), byY_(dy) {}

private:
    float byX_, byY_;
};

// Interpolates the opacity in floating point and stores its whole part (clamped to 0..255).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float d, uint8_t o) : ActionInterval(d), end_(o) {}

private:
    uint8_t start_ = 255;
    uint8_t end_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

// Interpolates each colour channel like FadeTo does the opacity.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, Color3B color) { return create(duration, color.r, color.g, color.b); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo(float d, Color3B c) : ActionInterval(d), end_(c) {}

private:
    Color3B start_;
    Color3B end_;
};

// The 3-D turn about the vertical axis: the node is drawn squeezed in x by cos(angle), the angle
// going from `fromDegrees` to `toDegrees` (0 gives 1, 90 gives 0, 180 gives -1, a mirror). No stored
// property and no box changes.
class OrbitTurn : public ActionInterval {
public:
    static OrbitTurn* create(float duration, float fromDegrees, float toDegrees);
    void update(float t) override;

protected:
    OrbitTurn(float d, float from, float to) : ActionInterval(d), from_(from), to_(to) {}

private:
    float from_, to_;
};

// Frame animation of a sprite: picture k (from 0) shows from k x timePerPicture, the first at the
// first update; it ends on its last picture, and stopping leaves the picture it shows. A picture is
// set (which also sets the sprite's content size) only when the shown one changes. On a node that
// is not a sprite, or with no pictures, it only takes its time.
class Animate : public ActionInterval {
public:
    static Animate* create(std::vector<std::string> pictures, float timePerPicture);
    void startWithTarget(Node* target) override;
    void advanceTo(double seconds) override;
    void update(float t) override;
    const std::vector<std::string>& getPictures() const { return pictures_; }
    float getTimePerPicture() const { return perPicture_; }

protected:
    Animate(std::vector<std::string> pictures, float perPicture);

private:
    void show(size_t index);

    std::vector<std::string> pictures_;
    float perPicture_;
    Sprite* sprite_ = nullptr;
    size_t shown_ = 0;
    bool showing_ = false;
};

// ---- composites ----------------------------------------------------------------------------

class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void advanceTo(double seconds) override;
    void update(float t) override;
    void stop() override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    Sequence(std::vector<FiniteTimeAction*> actions, float duration);

private:
    void play(double seconds);

    std::vector<FiniteTimeAction*> actions_;
    std::vector<double> starts_;  // start time of each step
    size_t current_ = 0;
};

class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void advanceTo(double seconds) override;
    void update(float t) override;
    void stop() override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    Spawn(std::vector<FiniteTimeAction*> actions, float duration);

private:
    void play(double seconds);

    std::vector<FiniteTimeAction*> actions_;
    std::vector<uint8_t> finished_;
};

// Runs an action `times` times, restarting it for each run (so "By" actions go on from where the
// last run ended). times = kRepeatForever (2^32 - 1) repeats for ever; 0 ends at once. Runs of an
// instant action all happen in one update, except for ever, which runs it once per update.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void advanceTo(double seconds) override;
    void update(float t) override;
    void stop() override;
    bool isForever() const { return times_ == kRepeatForever; }
    FiniteTimeAction* getInnerAction() const { return inner_; }

protected:
    Repeat(FiniteTimeAction* inner, unsigned times);

private:
    void play(double seconds);

    FiniteTimeAction* inner_;
    unsigned times_;
    unsigned runs_ = 0;       // completed runs
    double runStart_ = 0.0;  // when the current run began
};

class RepeatForever : public Repeat {
public:
    static RepeatForever* create(FiniteTimeAction* action);

protected:
    explicit RepeatForever(FiniteTimeAction* inner) : Repeat(inner, kRepeatForever) {}
};

// Runs an action on another node as a step of this node's action: a sequence waits for it, and it
// counts only toward the running node's action count. If the other node is removed (or deleted)
// the inner action ends there without its end value, and this action just takes its time.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* other, FiniteTimeAction* action);
    ~TargetedAction() override;

    void startWithTarget(Node* target) override;
    void advanceTo(double seconds) override;
    void update(float t) override;
    void stop() override;
    Node* getForcedTarget() const { return other_; }

protected:
    TargetedAction(Node* other, FiniteTimeAction* inner);

private:
    friend class ActionManager;
    void otherNodeGone();

    Node* other_;
    FiniteTimeAction* inner_;
    bool innerRunning_ = false;
};

// ---- easings -------------------------------------------------------------------------------

// Wraps an interval action and feeds it an eased time fraction (engine/easing.h).
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    explicit ActionEase(ActionInterval* inner);

private:
    ActionInterval* inner_;
};

// t^rate.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override { return easing::in(t, rate_); }

protected:
    EaseIn(ActionInterval* a, float rate) : ActionEase(a), rate_(rate) {}

private:
    float rate_;
};

// t^(1 / rate).
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override { return easing::out(t, rate_); }

protected:
    EaseOut(ActionInterval* a, float rate) : ActionEase(a), rate_(rate) {}

private:
    float rate_;
};

class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override { return easing::inOut(t, rate_); }

protected:
    EaseInOut(ActionInterval* a, float rate) : ActionEase(a), rate_(rate) {}

private:
    float rate_;
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    float ease(float t) const override { return easing::sineIn(t); }

protected:
    using ActionEase::ActionEase;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::sineOut(t); }

protected:
    using ActionEase::ActionEase;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::sineInOut(t); }

protected:
    using ActionEase::ActionEase;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override { return easing::backIn(t); }

protected:
    using ActionEase::ActionEase;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override { return easing::backOut(t); }

protected:
    using ActionEase::ActionEase;
};

class EaseElasticInOut : public ActionEase {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = easing::kElasticPeriod);
    float ease(float t) const override { return easing::elasticInOut(t, period_); }

protected:
    EaseElasticInOut(ActionInterval* a, float period) : ActionEase(a), period_(period) {}

private:
    float period_;
};

}  // namespace eng
