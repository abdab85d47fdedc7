#include "engine/action.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/action_manager.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace eng {

namespace {

// Rounding of summed frame steps is absorbed by this much: an action whose duration is within a
// microsecond of its elapsed time counts as ended.
constexpr double kTimeTolerance = 1e-6;

float sanitizeDuration(float d) { return (d > 0.f) ? d : 0.f; }  // negative and NaN give 0

// Interpolation that gives exactly `b` at t = 1.
float mix(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }

// A float stored as an unsigned 8-bit value: clamped, then its whole part.
uint8_t toByte(float v) {
    // Written as a negated test because NaN fails every comparison, and converting NaN to an
    // integer is undefined. The clamps matter under an ease that overshoots: a fade from 0 to 255
    // at t = 1.1 gives 280.5, which must stay 255 and not wrap.
    if (!(v > 0.f)) return 0;  // NaN too
    if (v >= 255.f) return 255;
    return static_cast<uint8_t>(v);
}

// cos of an angle in degrees, exact at multiples of 90.
float cosDegrees(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 on the next line. The
    // exact cases are needed because pi is rounded: std::cos of a quarter turn gives a tiny
    // non-zero number.
    const double d = std::fmod(static_cast<double>(degrees), 360.0);
    const double a = d < 0.0 ? d + 360.0 : d;
    if (a == 0.0) return 1.f;
    if (a == 90.0 || a == 270.0) return 0.f;
    if (a == 180.0) return -1.f;
    return static_cast<float>(std::cos(a * std::numbers::pi / 180.0));
}

}  // namespace

// ---- bases ---------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    // The run id changes at every start and stop. A container saves it before calling a child and
    // compares it afterwards, which tells it that a callback stopped or restarted it meanwhile.
    target_ = target;
    ++runId_;
}

void Action::stop() {
    // With no target, later `advanceTo` and `update` calls leave the node alone.
    target_ = nullptr;
    ++runId_;
}

FiniteTimeAction::FiniteTimeAction(float duration) : duration_(sanitizeDuration(duration)) {}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// The frame time is irrelevant: an instant action happens in full at its first step after a start.
void ActionInstant::step(float) { advanceTo(0.0); }

void ActionInstant::advanceTo(double) {
    if (done_ || !target_) return;
    done_ = true;  // before the effect, so a callback that re-enters cannot run it twice
    update(1.f);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

// Elapsed time is summed in double and handed on as an absolute time, so containers that override
// `advanceTo` get their frame steps through here as well.
void ActionInterval::step(float dt) { advanceTo(elapsed_ + static_cast<double>(dt)); }

void ActionInterval::advanceTo(double seconds) {
    const float t = reach(seconds);
    if (target_) update(t);
}

// Records the time, marks the end and returns the fraction done: 0.25 s of 0.5 s gives 0.5. The
// end returns exactly 1, which the updates test for to set end values without rounding. A zero
// duration ends at once; an infinite one gives 0 and never ends.
float ActionInterval::reach(double seconds) {
    elapsed_ = seconds;
    const double d = duration_;
    if (!(d > 0.0) || seconds + kTimeTolerance >= d) {
        done_ = true;
        return 1.f;
    }
    return static_cast<float>(seconds / d);
}

// ---- instant steps -------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) { return pooled(new CallFunc(std::move(fn))); }
void CallFunc::update(float) {
    if (fn_) fn_();
}

Show* Show::create() { return pooled(new Show()); }
// The instant updates use `target_` unchecked because `ActionInstant::advanceTo`, which calls
// them, has already returned when there is none.
void Show::update(float) { target_->setVisible(true); }

Hide* Hide::create() { return pooled(new Hide()); }
void Hide::update(float) { target_->setVisible(false); }

Place* Place::create(Vec2 position) { return pooled(new Place(position)); }
void Place::update(float) { target_->setPosition(position_); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return pooled(new RemoveSelf(cleanup)); }
void RemoveSelf::update(float) { target_->removeFromParent(cleanup_); }

// ---- intervals -----------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return pooled(new DelayTime(duration)); }
// Nothing to apply: the base class counts the time, and that is the whole effect.
void DelayTime::update(float) {}

void PositionOffsetAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // `lastSet_` is the position this action believes the node has. A different one at the next
    // update means that something else moved it.
    base_ = lastSet_ = target->getPosition();
    lastOffset_ = {};
    shared_ = false;
}

// Lets several movers share a node. With a base of 100 and an offset of 30 the node is at 130; if
// another action shifts it to 135 and this offset grows to 40, the node goes to 135 + 10 = 145 and
// the base becomes 105.
void PositionOffsetAction::applyOffset(Vec2 offset, const Vec2* exactEnd) {
    const Vec2 current = target_->getPosition();
    Vec2 next;
    if (current == lastSet_) {
        // Only this action has moved the node: place it from the start, free of summed rounding.
        next = (exactEnd && !shared_) ? *exactEnd : base_ + offset;
    } else {
        next = current + (offset - lastOffset_);
        // Moving the base keeps the other mover's shift in later frames, when the position may
        // match `lastSet_` again.
        base_ = next - offset;
        // From here on the exact end is not used for this run, since jumping to it would wipe out
        // the other mover's share.
        shared_ = true;
    }
    target_->setPosition(next);
    lastSet_ = next;
    lastOffset_ = offset;
}

MoveBy* MoveBy::create(float duration, Vec2 delta) { return pooled(new MoveBy(duration, delta)); }

void MoveBy::update(float t) {
    if (!target_) return;
    applyOffset(t == 1.f ? delta_ : delta_ * t);
}

MoveTo* MoveTo::create(float duration, Vec2 position) { return pooled(new MoveTo(duration, position)); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured at each start, so a second run that begins at the end position has a zero delta and
    // stays there.
    delta_ = end_ - target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // The end is passed as it is because start + (end - start) can miss it by a float rounding.
    if (t == 1.f) applyOffset(delta_, &end_);
    else applyOffset(delta_ * t);
}

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    // A negative count becomes 0, which leaves a straight move: the arc's phase is then 0
    // throughout.
    return pooled(new JumpBy(duration, delta, height, std::max(0, jumps)));
}

Vec2 JumpBy::jumpOffset(float t) const {
    if (t == 1.f) return delta_;  // f = 1: no arc left
    // The whole part of x is the jump under way and f the progress within it. The parabola 4f(1 -
    // f) is 0 at both ends and 1 in the middle. With 2 jumps of height 40, t = 0.25 gives x = 0.5
    // and the full 40; t = 0.5 gives x = 1, f = 0, back on the line.
    const double x = static_cast<double>(t) * jumps_;
    const double f = x - std::floor(x);
    const double arc = 4.0 * height_ * f * (1.0 - f);
    return {delta_.x * t, static_cast<float>(delta_.y * static_cast<double>(t) + arc)};
}

void JumpBy::update(float t) {
    if (!target_) return;
    applyOffset(jumpOffset(t));
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    return pooled(new JumpTo(duration, position, height, std::max(0, jumps)));
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) applyOffset(delta_, &end_);
    else applyOffset(jumpOffset(t));
}

ScaleTo* ScaleTo::create(float duration, float scale) { return pooled(new ScaleTo(duration, scale, scale)); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return pooled(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScale(mix(startX_, endX_, t), mix(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factor) { return pooled(new ScaleBy(duration, factor, factor)); }
ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return pooled(new ScaleBy(duration, factorX, factorY));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The end is worked out from the scale at this start, so repeated runs compound: a factor of 2
    // takes 1 to 2, then 2 to 4.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RotateTo* RotateTo::create(float duration, float degrees) { return pooled(new RotateTo(duration, degrees)); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Finds the shorter way round, as a turn within (-180, 180]. From 350 to 10 the difference is
    // -340, which becomes 20.
    double diff = std::fmod(static_cast<double>(end_) - static_cast<double>(target->getRotation()), 360.0);
    if (diff > 180.0) diff -= 360.0;
    if (diff <= -180.0) diff += 360.0;  // a half turn goes clockwise
    // An infinite or NaN angle makes fmod give NaN; a zero turn then sets the end angle from the
    // first update.
    if (!std::isfinite(diff)) diff = 0.0;
    // The start is shifted by whole turns rather than the end, so the final rotation is the number
    // asked for. In the 350 to 10 case the node turns from -10 to 10.
    start_ = static_cast<float>(static_cast<double>(end_) - diff);
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(mix(start_, end_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) { return pooled(new RotateBy(duration, degrees)); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    // The angle is not wrapped, so 720 makes two full turns.
    target_->setRotation(mix(start_, start_ + by_, t));
}

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return pooled(new SkewTo(duration, skewX, skewY));
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(mix(startX_, endX_, t));
    target_->setSkewY(mix(startY_, endY_, t));
}

SkewBy* SkewBy::create(float duration, float deltaX, float deltaY) {
    return pooled(new SkewBy(duration, deltaX, deltaY));
}

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    // As with `ScaleBy`, the end follows from the skew at this start, so each repeat adds the
    // delta again.
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return pooled(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    target_->setOpacity(toByte(mix(start_, end_, t)));
}

FadeIn* FadeIn::create(float duration) { return pooled(new FadeIn(duration)); }
FadeOut* FadeOut::create(float duration) { return pooled(new FadeOut(duration)); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return pooled(new TintTo(duration, Color3B{r, g, b}));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor({toByte(mix(start_.r, end_.r, t)), toByte(mix(start_.g, end_.g, t)),
                       toByte(mix(start_.b, end_.b, t))});
}

OrbitTurn* OrbitTurn::create(float duration, float fromDegrees, float toDegrees) {
    return pooled(new OrbitTurn(duration, fromDegrees, toDegrees));
}

void OrbitTurn::update(float t) {
    if (!target_) return;
    // The cosine narrows the picture as a turning card would look: 1 at 0 degrees, nothing at 90,
    // mirrored at 180. Both angles are fixed at creation, so no start value is read from the node.
    target_->setDrawSqueezeX(cosDegrees(mix(from_, to_, t)));
}

// The base is initialised before the members, so the picture count is read before the list is
// moved into `pictures_`.
Animate::Animate(std::vector<std::string> pictures, float perPicture)
    : ActionInterval(sanitizeDuration(perPicture) * static_cast<float>(pictures.size())),
      pictures_(std::move(pictures)),
      perPicture_(sanitizeDuration(perPicture)) {}

Animate* Animate::create(std::vector<std::string> pictures, float timePerPicture) {
    return pooled(new Animate(std::move(pictures), timePerPicture));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null for a node that is not a sprite; the time then still passes, but no picture is set.
    sprite_ = dynamic_cast<Sprite*>(target);
    // Makes the first `show` of each run look at the sprite again, even when the index equals the
    // last one shown.
    showing_ = false;
    shown_ = 0;
}

void Animate::advanceTo(double seconds) {
    // By seconds rather than by the fraction: picture k shows from exactly k x time.
    const float t = reach(seconds);
    if (!target_ || pictures_.empty()) return;
    const size_t last = pictures_.size() - 1;
    // With no time per picture the action ends at once on the last picture, and the division below
    // is avoided.
    if (t == 1.f || !(perPicture_ > 0.f)) {
        show(last);
        return;
    }
    // The tolerance keeps a time that lands a rounding short of a boundary from showing the
    // picture before: with 0.1 s stored as a float, 0.2 s divides to just under 2 and must still
    // give picture 2.
    const double k = std::floor(seconds / perPicture_ + kTimeTolerance);
    show(k <= 0.0 ? 0 : std::min(last, static_cast<size_t>(k)));
}

// The path for a fraction, as an ease gives it. Four pictures at t = 0.5 show picture 2; an
// overshoot holds the last picture and a fraction below 0 the first.
void Animate::update(float t) {
    if (!target_ || pictures_.empty()) return;
    const size_t last = pictures_.size() - 1;
    if (t >= 1.f) {
        show(last);
        return;
    }
    const double k = std::floor(static_cast<double>(t) * static_cast<double>(pictures_.size()) + kTimeTolerance);
    show(k <= 0.0 ? 0 : std::min(last, static_cast<size_t>(k)));
}

void Animate::show(size_t index) {
    // Compares indices first, so frames within one picture cost nothing. A texture set by other
    // code in the meantime therefore stays until the index changes.
    if (showing_ && shown_ == index) return;
    showing_ = true;
    shown_ = index;
    if (sprite_ && sprite_->getTextureName() != pictures_[index]) sprite_->setTexture(pictures_[index]);
}

// ---- sequence ------------------------------------------------------------------------------

namespace {

std::vector<FiniteTimeAction*> adoptAll(const std::vector<FiniteTimeAction*>& in) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(in.size());
    for (FiniteTimeAction* a : in) {
        // Null entries and actions outside the pool are left out, because the container deletes
        // whatever ends up in its list.
        if (a && a->isPooled()) {
            pool().adopt(a);
            out.push_back(a);
        }
    }
    return out;
}

}  // namespace

Sequence::Sequence(std::vector<FiniteTimeAction*> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {
    // Each step's start is the sum of the durations before it: 0.5, 0 and 1 s start at 0, 0.5 and
    // 0.5. A step that repeats for ever puts the later starts at infinity.
    double at = 0.0;
    starts_.reserve(actions_.size());
    for (FiniteTimeAction* a : actions_) {
        starts_.push_back(at);
        at += a->getDuration();
    }
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> steps = adoptAll(actions);
    double total = 0.0;
    for (FiniteTimeAction* a : steps) total += a->getDuration();
    return pooled(new Sequence(std::move(steps), static_cast<float>(total)));
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) delete a;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    // Only the first step starts here. The others start when their turn comes, so they read the
    // values the earlier steps left on the node.
    if (!actions_.empty()) actions_.front()->startWithTarget(target);
}

void Sequence::advanceTo(double seconds) { play(seconds); }

void Sequence::update(float t) {
    // A fraction of an endless duration means no point in time, so such a sequence does nothing
    // under an ease.
    if (std::isfinite(duration_)) play(static_cast<double>(t) * duration_);
}

void Sequence::play(double seconds) {
    elapsed_ = seconds;
    if (done_ || !target_) return;
    const unsigned id = runId();
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        double local = seconds - starts_[current_];
        if (current_ > 0 && local < 0.0) local = 0.0;  // the tolerance may end a step a hair early
        a->advanceTo(local);
        if (runId() != id) return;  // a callback stopped this sequence
        if (!a->isDone()) return;
        // Stopped before the next one starts, so at most one step is running at a time.
        a->stop();
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    done_ = true;
}

void Sequence::stop() {
    // Must come before the base `stop`, which clears `target_`. The earlier steps were stopped in
    // `play` and the later ones have not started.
    if (target_ && current_ < actions_.size()) actions_[current_]->stop();
    ActionInterval::stop();
}

// ---- spawn ---------------------------------------------------------------------------------

Spawn::Spawn(std::vector<FiniteTimeAction*> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)), finished_(actions_.size(), 0) {}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> all = adoptAll(actions);
    float longest = 0.f;
    // A spawn lasts as long as its longest action; an empty one has length 0 and ends at its first
    // `play`.
    for (FiniteTimeAction* a : all) longest = std::max(longest, a->getDuration());
    return pooled(new Spawn(std::move(all), longest));
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) delete a;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const unsigned id = runId();
    for (size_t i = 0; i < actions_.size(); ++i) {
        finished_[i] = 0;
        actions_[i]->startWithTarget(target);
        if (runId() != id) return;
    }
}

void Spawn::advanceTo(double seconds) { play(seconds); }

// Reached through an ease only, with an eased fraction that may leave 0..1 (back out overshoots
// above 1 before it settles on 1). The longest actions get that fraction as it is, so they overshoot
// too; a shorter one runs on its own time scale up to its end and then stays there; an instant one
// happens once. At t = 1 every action shows its end value.
void Spawn::update(float t) {
    if (!target_ || !std::isfinite(duration_)) return;
    const unsigned id = runId();
    for (FiniteTimeAction* a : actions_) {
        // In a spawn of 2 s, an action of 0.5 s has its fraction multiplied by 4: t = 0.1 gives it
        // 0.4, and from t = 0.25 on it stays at 1.
        const float d = a->getDuration();
        if (!(d > 0.f)) a->advanceTo(0.0);
        else if (d >= duration_) a->update(t);
        else a->update(std::min(1.f, t * (duration_ / d)));
        if (runId() != id) return;  // a callback stopped this spawn
    }
}

void Spawn::play(double seconds) {
    elapsed_ = seconds;
    if (done_ || !target_) return;
    const unsigned id = runId();
    bool all = true;
    for (size_t i = 0; i < actions_.size(); ++i) {
        // A finished action is not advanced again, so its end value is not written over later
        // changes to the node.
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        a->advanceTo(seconds);
        if (runId() != id) return;
        if (a->isDone()) {
            a->stop();
            finished_[i] = 1;
        } else {
            all = false;
        }
    }
    done_ = all;
}

void Spawn::stop() {
    if (target_) {
        for (size_t i = 0; i < actions_.size(); ++i)
            if (!finished_[i]) actions_[i]->stop();
    }
    ActionInterval::stop();
}

// ---- repeat --------------------------------------------------------------------------------

namespace {
float repeatDuration(const FiniteTimeAction* inner, unsigned times) {
    if (!inner) return 0.f;
    if (times == kRepeatForever) return std::numeric_limits<float>::infinity();
    return static_cast<float>(static_cast<double>(inner->getDuration()) * times);
}
}  // namespace

Repeat::Repeat(FiniteTimeAction* inner, unsigned times)
    : ActionInterval(repeatDuration(inner, times)), inner_(inner), times_(times) {}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return pooled(new Repeat(adoptChild(action), times));
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return pooled(new RepeatForever(adoptChild(action)));
}

Repeat::~Repeat() { delete inner_; }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    runs_ = 0;
    runStart_ = 0.0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::advanceTo(double seconds) { play(seconds); }

void Repeat::update(float t) {
    if (std::isfinite(duration_)) play(static_cast<double>(t) * duration_);
}

// Like a sequence of one action played again and again, with the leftover time carried over. For
// runs of 0.5 s, a call at 1.2 s ends two runs and leaves the third at 0.2 s. Instant actions with
// a finite count do all their runs in one call.
void Repeat::play(double seconds) {
    elapsed_ = seconds;
    if (done_ || !target_) return;
    if (!inner_ || times_ == 0) {
        done_ = true;
        return;
    }
    const unsigned id = runId();
    const double runLength = inner_->getDuration();
    for (;;) {
        double local = seconds - runStart_;
        if (runs_ > 0 && local < 0.0) local = 0.0;
        inner_->advanceTo(local);
        if (runId() != id) return;
        if (!inner_->isDone()) return;
        ++runs_;
        inner_->stop();
        // Checked before the restart, so the inner action is not started once too often.
        if (!isForever() && runs_ >= times_) {
            done_ = true;
            return;
        }
        inner_->startWithTarget(target_);
        // Multiplied from the run count rather than summed run by run, so rounding does not build
        // up over a long repeat.
        runStart_ = static_cast<double>(runs_) * runLength;
        // Without this exit the loop would not end, as every restarted run of length 0 is done at
        // once.
        if (isForever() && !(runLength > 0.0)) return;  // an instant repeated for ever: once per update
    }
}

void Repeat::stop() {
    if (target_ && inner_) inner_->stop();
    ActionInterval::stop();
}

// ---- targeted action ------------------------------------------------------------------------

TargetedAction::TargetedAction(Node* other, FiniteTimeAction* inner)
    : ActionInterval(inner ? inner->getDuration() : 0.f), other_(other), inner_(inner) {}

TargetedAction* TargetedAction::create(Node* other, FiniteTimeAction* action) {
    auto* a = pooled(new TargetedAction(other, adoptChild(action)));
    // The other node can go away before this action does; `otherNodeGone` then drops the pointer.
    // The destructor takes the watch back only while `other_` is still set.
    if (other) actionManager().watchOtherNode(a, other);
    return a;
}

TargetedAction::~TargetedAction() {
    if (other_) actionManager().unwatchOtherNode(this, other_);
    delete inner_;
}

void TargetedAction::startWithTarget(Node* target) {
    // A restart without a stop in between could leave the inner action running on the other node.
    if (innerRunning_) inner_->stop();
    ActionInterval::startWithTarget(target);
    innerRunning_ = false;
    if (inner_ && other_) {
        inner_->startWithTarget(other_);
        innerRunning_ = true;
    }
}

void TargetedAction::advanceTo(double seconds) {
    if (done_ || !target_) return;
    // Without a running inner action only the time is counted, so a sequence around this one keeps
    // its timing.
    if (!innerRunning_) {
        reach(seconds);
        return;
    }
    elapsed_ = seconds;
    const unsigned id = runId();
    inner_->advanceTo(seconds);
    if (runId() != id) return;
    if (!innerRunning_) {
        reach(seconds);  // the other node went away meanwhile
        return;
    }
    // The inner action decides the end here, not this action's own duration.
    if (inner_->isDone()) {
        inner_->stop();
        innerRunning_ = false;
        done_ = true;
    }
}

void TargetedAction::update(float t) {
    if (std::isfinite(duration_)) advanceTo(static_cast<double>(t) * duration_);
}

void TargetedAction::stop() {
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

void TargetedAction::otherNodeGone() {
    // The inner action is stopped while the pointer is still set. Later starts find no other node
    // and just let the time pass.
    if (innerRunning_) inner_->stop();
    innerRunning_ = false;
    other_ = nullptr;
}

// ---- easings -------------------------------------------------------------------------------

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner ? inner->getDuration() : 0.f), inner_(inner) {}

ActionEase::~ActionEase() { delete inner_; }

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

// The inner action sees only the eased fraction, never seconds, so its own end is not what counts:
// the ease is done when its unbent time runs out. The fraction may leave 0..1, which inner updates
// have to cope with.
void ActionEase::update(float t) {
    if (inner_) inner_->update(ease(t));
}

void ActionEase::stop() {
    // The target check skips an inner action this ease has not started; it has to run before the
    // base clears `target_`.
    if (inner_ && target_) inner_->stop();
    ActionInterval::stop();
}

// Each ease takes its inner action over and deletes it in `~ActionEase`, so one action cannot be
// shared between two eases.
EaseIn* EaseIn::create(ActionInterval* action, float rate) { return pooled(new EaseIn(adoptChild(action), rate)); }
EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return pooled(new EaseOut(adoptChild(action), rate));
}
EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return pooled(new EaseInOut(adoptChild(action), rate));
}
EaseSineIn* EaseSineIn::create(ActionInterval* action) { return pooled(new EaseSineIn(adoptChild(action))); }
EaseSineOut* EaseSineOut::create(ActionInterval* action) { return pooled(new EaseSineOut(adoptChild(action))); }
EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    return pooled(new EaseSineInOut(adoptChild(action)));
}
EaseBackIn* EaseBackIn::create(ActionInterval* action) { return pooled(new EaseBackIn(adoptChild(action))); }
EaseBackOut* EaseBackOut::create(ActionInterval* action) { return pooled(new EaseBackOut(adoptChild(action))); }
EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    return pooled(new EaseElasticInOut(adoptChild(action), period));
}

}  // namespace eng
