// The styling steps of the four hair styles. Every 50 comb strokes over the pointer run the next row
// of the style's table: the pointer moves to where to comb next (with its picture, flips and a blink
// that shows it again a moment after the comb has flown back), and the hair layers change. Styles 1
// and 2 count their steps in `stage`, style 3 in `subStep`, style 4 in `stage` as well. The last
// row sends the comb away and brings the spray in.
#include <iterator>

#include "engine/action.h"
#include "engine/sprite.h"
#include "game/activities/hair/Hair_style_view.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"
#include "game/scenes/SettingPanel.h"

namespace {
using Hair = Hair_style_view::Hair;

// ---- the pointer column --------------------------------------------------------------------------

enum class Flip : uint8_t { Keep, On, Off };

// Where the pointer goes (design), its picture, its flips (kept where a row says nothing) and the
// blink: hidden now, shown again that many seconds later.
struct PointerChange {
    bool moves = false;
    eng::Vec2 to;
    const char* picture = nullptr;
    Flip flipX = Flip::Keep;
    Flip flipY = Flip::Keep;
    float blink = 0.f;

    constexpr PointerChange To(float x, float y) const { PointerChange p = *this; p.moves = true; p.to = {x, y}; return p; }
    constexpr PointerChange Picture(const char* name) const { PointerChange p = *this; p.picture = name; return p; }
    constexpr PointerChange FlipX(bool on) const { PointerChange p = *this; p.flipX = on ? Flip::On : Flip::Off; return p; }
    constexpr PointerChange FlipY(bool on) const { PointerChange p = *this; p.flipY = on ? Flip::On : Flip::Off; return p; }
    constexpr PointerChange Blink(float seconds) const { PointerChange p = *this; p.blink = seconds; return p; }
};
constexpr PointerChange Pointer() { return {}; }

// ---- the layer column ----------------------------------------------------------------------------

struct LayerChange {
    enum class Kind : uint8_t {
        None,
        Frame,             // a one-picture animation: the picture shows, `seconds` long
        Frames,            // an animation of pattern with first..last, `seconds` a picture
        FadeIn,            // to 255 in `seconds`
        FadeOut,           // to 0 in `seconds`
        FadeInTurning,     // fade in, turning by `degrees` meanwhile
        Clear,             // opacity 0 at once, whatever fade still runs on it
        FadeOutThenPlace,  // fade out, then placed at `at`
        PlaceAt,           // placed at `at` at once
    };
    Kind kind = Kind::None;
    Hair layer = Hair::Base;
    float seconds = 0.f;
    const char* picture = nullptr;  // the picture, or the pattern of Frames
    int first = 0, last = 0;
    float degrees = 0.f;
    eng::Vec2 at;  // design
};
constexpr LayerChange Frame(Hair l, const char* picture, float d) { return {LayerChange::Kind::Frame, l, d, picture, 0, 0, 0.f, {}}; }
constexpr LayerChange Frames(Hair l, const char* pattern, int first, int last, float d) {
    return {LayerChange::Kind::Frames, l, d, pattern, first, last, 0.f, {}};
}
constexpr LayerChange FadeIn(Hair l, float t) { return {LayerChange::Kind::FadeIn, l, t, nullptr, 0, 0, 0.f, {}}; }
constexpr LayerChange FadeOut(Hair l, float t) { return {LayerChange::Kind::FadeOut, l, t, nullptr, 0, 0, 0.f, {}}; }
constexpr LayerChange FadeInTurning(Hair l, float t, float degrees) {
    return {LayerChange::Kind::FadeInTurning, l, t, nullptr, 0, 0, degrees, {}};
}
constexpr LayerChange Clear(Hair l) { return {LayerChange::Kind::Clear, l, 0.f, nullptr, 0, 0, 0.f, {}}; }
constexpr LayerChange FadeOutThenPlace(Hair l, float t, float x, float y) {
    return {LayerChange::Kind::FadeOutThenPlace, l, t, nullptr, 0, 0, 0.f, {x, y}};
}
constexpr LayerChange PlaceAt(Hair l, float x, float y) { return {LayerChange::Kind::PlaceAt, l, 0.f, nullptr, 0, 0, 0.f, {x, y}}; }

constexpr int kMaxChanges = 6;
struct StepRow {
    PointerChange pointer;
    LayerChange layers[kMaxChanges];
};

constexpr const char* kArrow1 = "Hdv_Arrow1.png";
constexpr const char* kArrow2 = "Hdv_Arrow2.png";
constexpr const char* kArrow3 = "Hdv_Arrow3.png";

// ---- style 1: the strands combed up to the left, then the hair tied ------------------------------
// Steps 1 to 6 end with praise and release; the last first lets the comb go.
constexpr StepRow kStyleOne[] = {
    {Pointer().To(323.999f, 667).Picture(kArrow1),          {Frame(Hair::Base, "Hdv_Char2Hair2.png", 0.23f)}},
    {Pointer().To(323.999f, 667).Picture(kArrow1).Blink(1), {FadeInTurning(Hair::L2, 1, 25)}},
    {Pointer().To(323.999f, 667).Picture(kArrow1).Blink(1), {FadeInTurning(Hair::L3, 1, 20)}},
    {Pointer().To(323.999f, 667).Picture(kArrow3).Blink(1), {FadeInTurning(Hair::L4, 1, 5)}},
    // The strands give way to the tied hair; a fade of step 4 still running must not bring one back.
    {Pointer().Blink(1), {Clear(Hair::L2), Clear(Hair::L3), Clear(Hair::L4), FadeIn(Hair::L5, 0.2f),
                          Frames(Hair::L5, "Hdv_Char2Hair%d.png", 10, 14, 0.23f), Frame(Hair::Base, "Hdv_Char2Hair3.png", 1.23f)}},
    {Pointer().To(372.499f, 610).Blink(1).Picture(kArrow2), {FadeOut(Hair::L5, 0.5f), Frame(Hair::Base, "Hdv_Char2Hair4.png", 0.23f)}},
    {Pointer(),                                             {Frames(Hair::Base, "Hdv_Char2Hair%d.png", 5, 6, 0.5f)}},
};

// ---- style 2: three locks combed in turn, three times over ---------------------------------------
// Steps 1 to 12 end with praise and release; the last keeps the comb in hand until it leaves.
constexpr StepRow kStyleTwo[] = {
    {Pointer().To(323.999f, 667).Picture(kArrow1).FlipX(true).Blink(0.3f),   {Frame(Hair::Base, "Hdv_Char5Hair2.png", 0.23f)}},
    {Pointer().To(468.999f, 667).Picture(kArrow1).FlipX(false).Blink(0.4f),  {FadeIn(Hair::L3, 0.4f)}},
    {Pointer().To(431.999f, 700).Picture(kArrow2).Blink(0.4f),               {FadeIn(Hair::L4, 0.4f)}},
    {Pointer().To(432.499f, 647).Picture(kArrow2).FlipY(true).Blink(0.5f),   {FadeIn(Hair::L5, 0.4f)}},
    {Pointer().To(468.999f, 667).Picture(kArrow1).FlipX(true).FlipY(false).Blink(0.4f),
     {FadeIn(Hair::L2, 0.5f), FadeOutThenPlace(Hair::L3, 0.5f, 341.999f, 545), FadeOutThenPlace(Hair::L4, 0.5f, 431.999f, 521.5f),
      FadeOutThenPlace(Hair::L5, 0.5f, 457.499f, 516)}},
    {Pointer().To(468.999f, 667).Picture(kArrow1).FlipX(false).Blink(0.4f),  {FadeIn(Hair::L3, 0.4f)}},
    {Pointer().To(431.999f, 600).Picture(kArrow2).Blink(0.4f),               {FadeIn(Hair::L4, 0.4f)}},
    {Pointer().To(432.499f, 600).Picture(kArrow2).FlipY(true).Blink(0.5f),   {FadeIn(Hair::L5, 0.4f)}},
    {Pointer().To(325.999f, 527).Picture(kArrow1).FlipX(true).FlipY(false).Blink(0.4f),
     {PlaceAt(Hair::L2, 352.999f, 799.5f), Frame(Hair::L2, "Hdv_Char5Hair4.png", 0.23f), FadeOut(Hair::L3, 0.5f),
      FadeOut(Hair::L4, 0.5f), FadeOut(Hair::L5, 0.5f)}},
    {Pointer().To(454.999f, 470.5f).Picture(kArrow1).FlipX(false).Blink(0.4f), {FadeIn(Hair::L3, 0.4f)}},
    {Pointer().To(429.999f, 471).Picture(kArrow2).Blink(0.4f),               {FadeIn(Hair::L4, 0.4f)}},
    {Pointer().To(432.499f, 471).Picture(kArrow2).FlipY(true).Blink(0.5f),   {FadeIn(Hair::L5, 0.4f)}},
    {Pointer(),
     {PlaceAt(Hair::L2, 348.499f, 728.5f), Frame(Hair::L2, "Hdv_Char5Hair5.png", 0.6f), FadeOut(Hair::L3, 0.3f),
      FadeOut(Hair::L4, 0.3f), FadeOut(Hair::L5, 0.3f)}},
};

// ---- style 3: two sides combed twice, then six pieces put up -------------------------------------
// What each step changes: a new picture of the base or L2, or a piece shown.
struct StyleThreeChange {
    Hair layer;
    const char* picture;  // null: piece `piece` is shown
    int piece;
};
constexpr StyleThreeChange kStyleThree[] = {
    {Hair::Base, "hv_hair_3_3.png", 0}, {Hair::L2, "hv_hair_3_4.png", 0}, {Hair::Base, "hv_hair_3_5.png", 0},
    {Hair::L2, "hv_hair_3_6.png", 0},   {Hair::Base, nullptr, 1},         {Hair::Base, nullptr, 2},
    {Hair::Base, nullptr, 3},           {Hair::Base, nullptr, 4},         {Hair::Base, nullptr, 5},
    {Hair::Base, nullptr, 6},
};
// Where the pointers stand when the comb is next taken, by the sub-step: a design point, and the
// unscaled shifts of each pointer from it. From sub-step 4 the second pointer is placed too (shown
// in 4 and 5, while the pointer, the comb's target, is hidden half as high above it).
struct StyleThreePlacement {
    eng::Vec2 at;
    bool placesSecond;
    eng::Vec2 secondShift;
    eng::Vec2 pointerShift;
    bool showsSecond;
    bool hidesPointer;
    bool squashesPointer;  // its pulse stopped, y scale 0.5
};
constexpr StyleThreePlacement kStyleThreePointers[] = {
    {{474, 540}, false, {}, {}, false, false, false},
    {{290, 549}, false, {}, {}, false, false, false},
    {{474, 540}, false, {}, {}, false, false, false},
    {{290, 549}, false, {}, {}, false, false, false},
    {{281, 580}, true, {0, 0}, {0, 50}, true, true, true},
    {{462, 539}, true, {0, 50}, {0, 50}, true, true, false},
    {{281, 580}, true, {0, -30}, {0, -30}, false, false, false},
    {{462, 539}, true, {0, -30}, {0, -30}, false, false, false},
    {{281, 580}, true, {10, -110}, {10, -115}, false, false, false},
    {{462, 539}, true, {0, -110}, {0, -115}, false, false, false},
};
static_assert(std::size(kStyleThree) == std::size(kStyleThreePointers));
constexpr float kStyleThreeShift = 20.f;  // the pointer moves left this far at each step
constexpr eng::Vec2 kStyleThreeFirst{474, 540};
constexpr float kSquashedPointer = 0.5f;

// ---- style 4: three combings of one side ---------------------------------------------------------
struct StyleFourRow {
    float pointerLeft;  // unscaled
    const char* base;
};
constexpr StyleFourRow kStyleFour[] = {{20, "hv_hair_4_2.png"}, {10, "hv_hair_4_3.png"}, {0, "hv_hair_4_4.png"}};

// Stars of a step, and of style 3's last.
constexpr eng::Vec2 kStepStars{382, 628};
constexpr eng::Vec2 kStyleThreeLastStars{368, 521};
// Where the pointer waits for the spray in style 3.
constexpr eng::Vec2 kStyleThreeSprayTarget{368, 564};

// A row of a table by its 1-based number, or null outside it.
template <class T, size_t N>
const T* RowAt(const T (&table)[N], int n) {
    return n >= 1 && static_cast<size_t>(n) <= N ? &table[n - 1] : nullptr;
}

void ApplyFlip(Flip flip, eng::Sprite* s, void (eng::Sprite::*set)(bool)) {
    if (flip != Flip::Keep) (s->*set)(flip == Flip::On);
}

void ApplyPointer(const PointerChange& change, eng::Sprite* pointer) {
    if (change.moves) pointer->setPosition(DesignPoint(change.to.x, change.to.y));
    if (change.picture) pointer->setTexture(change.picture);
    ApplyFlip(change.flipX, pointer, &eng::Sprite::setFlippedX);
    ApplyFlip(change.flipY, pointer, &eng::Sprite::setFlippedY);
    if (change.blink > 0.f)
        pointer->runAction(eng::Sequence::create(eng::Hide::create(), eng::DelayTime::create(change.blink), eng::Show::create()));
}

void ApplyLayer(const LayerChange& c, eng::Sprite* layer) {
    if (!layer) return;
    using Kind = LayerChange::Kind;
    switch (c.kind) {
        case Kind::None: break;
        case Kind::Frame: layer->runAction(eng::Animate::create({c.picture}, c.seconds)); break;
        case Kind::Frames: layer->runAction(FrameAnimation(c.picture, c.first, c.last, c.seconds)); break;
        case Kind::FadeIn: layer->runAction(eng::FadeIn::create(c.seconds)); break;
        case Kind::FadeOut: layer->runAction(eng::FadeOut::create(c.seconds)); break;
        case Kind::FadeInTurning:
            layer->runAction(eng::Spawn::create(eng::FadeIn::create(c.seconds), eng::RotateBy::create(c.seconds, c.degrees)));
            break;
        case Kind::Clear:
            layer->stopAllActions();
            layer->setOpacity(0);
            break;
        case Kind::FadeOutThenPlace:
            layer->runAction(eng::Sequence::create(eng::FadeOut::create(c.seconds), eng::Place::create(DesignPoint(c.at.x, c.at.y))));
            break;
        case Kind::PlaceAt: layer->setPosition(DesignPoint(c.at.x, c.at.y)); break;
    }
}
void ApplyStep(const StepRow& row, const Hair_style_view& view) {
    ApplyPointer(row.pointer, view.getPointer());
    for (const LayerChange& c : row.layers) ApplyLayer(c, view.getHair(c.layer));
}
}  // namespace

void Hair_style_view::NextStep(const eng::Touch& touch) {
    switch (style) {
        case 1: StyleOneStep(touch); break;
        case 2: StyleTwoStep(touch); break;
        case 3: StyleThreeStep(touch); break;
        case 4: StyleFourStep(touch); break;
        default: break;
    }
}

void Hair_style_view::StyleOneStep(const eng::Touch& touch) {
    const StepRow* row = RowAt(kStyleOne, stage);
    if (!row) return;
    const bool last = stage == static_cast<int>(std::size(kStyleOne));
    stage += 1;
    if (!last) {
        ApplyStep(*row, *this);
        PraiseAndRelease(touch);
        return;
    }
    // The comb starts flying back before the hair is tied.
    onTouchesEnded(touch);
    ApplyStep(*row, *this);
    Praise(kStepStars);
    LastStepExit();
}

void Hair_style_view::StyleTwoStep(const eng::Touch& touch) {
    const StepRow* row = RowAt(kStyleTwo, stage);
    if (!row) return;
    const bool last = stage == static_cast<int>(std::size(kStyleTwo));
    stage += 1;
    ApplyStep(*row, *this);
    if (!last) {
        PraiseAndRelease(touch);
        return;
    }
    Praise(kStepStars);
    LastStepExit();
}

void Hair_style_view::StyleThreeStep(const eng::Touch& touch) {
    const StyleThreeChange* change = RowAt(kStyleThree, subStep + 1);
    if (!change) return;
    const bool last = subStep + 1 == static_cast<int>(std::size(kStyleThree));
    pointer->setPositionX(pointer->getPositionX() - kStyleThreeShift);
    if (change->picture) {
        if (eng::Sprite* layer = getHair(change->layer)) layer->setTexture(change->picture);
    } else if (eng::Sprite* piece = getPiece(change->piece)) {
        piece->setVisible(true);
    }
    subStep += 1;
    if (last) {
        Praise(kStyleThreeLastStars);
        toolInHand = 0;
        LastStepExit();
    }
    PraiseAndRelease(touch);
}

// When the comb is taken in style 3 the pointers go where the next step is combed.
void Hair_style_view::PlaceStyleThreePointers() {
    pointer->setPosition(DesignPoint(kStyleThreeFirst.x, kStyleThreeFirst.y));
    const StyleThreePlacement* p = RowAt(kStyleThreePointers, subStep + 1);
    if (!p) return;
    const eng::Vec2 at = DesignPoint(p->at.x, p->at.y);
    if (p->placesSecond) secondPointer->setPosition(at + p->secondShift);
    if (p->showsSecond) secondPointer->setVisible(true);
    if (p->hidesPointer) pointer->setVisible(false);
    if (p->squashesPointer) {
        pointer->stopAllActions();
        pointer->setScaleY(kSquashedPointer);
    }
    pointer->setPosition(at + p->pointerShift);
}

void Hair_style_view::StyleFourStep(const eng::Touch& touch) {
    const StyleFourRow* row = RowAt(kStyleFour, stage);
    if (!row) return;
    if (eng::Sprite* base = getHair(Hair::Base)) base->setTexture(row->base);
    if (stage < static_cast<int>(std::size(kStyleFour))) {
        pointer->setPositionX(pointer->getPositionX() - row->pointerLeft);
        stage += 1;
        PraiseAndRelease(touch);
        return;
    }
    Praise(kStepStars);
    toolInHand = 0;
    LastStepExit();
}

// ---- endings -------------------------------------------------------------------------------------

void Hair_style_view::Praise(eng::Vec2 starsAt) {
    if (settingPanel) settingPanel->play_vocal();
    ToolCompleteBurst(stars, DesignPoint(starsAt.x, starsAt.y));
}

// The common ending of a step: the comb flies back and must be taken again.
void Hair_style_view::PraiseAndRelease(const eng::Touch& touch) {
    Praise(kStepStars);
    onTouchesEnded(touch);
}

// The comb's work is done: it goes to its place and on off screen, and the spray comes in.
void Hair_style_view::LastStepExit() {
    toolInHand = 0;
    combDone = true;
    comb->setOpacity(kCombDone);
    const eng::Vec2 home = ToolHome();
    comb->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, home), eng::MoveTo::create(0.5f, home + eng::Vec2{kToolAway, 0.f}),
                                          eng::DelayTime::create(0.f), Then([this] {
                                              if (style == 3) {
                                                  pointer->setPosition(DesignPoint(kStyleThreeSprayTarget.x, kStyleThreeSprayTarget.y));
                                                  pointer->setScaleY(UniformDesignScale());
                                              }
                                              spray_come();
                                          })));
}
