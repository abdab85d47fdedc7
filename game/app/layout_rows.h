// The layout rows: a scene's node inventory written as a table and built by one loop. The
// behaviour the scenes share (the busy guard, the state markers, the shared animations) is in
// scene_idioms.h.
//
// A scene keeps its inventory as a constant array of rows near the top of its file, in the order
// the nodes are added:
//
//   const SleepingView::Row SleepingView::kLayout[] = {
//       //  slot                        picture               parent  z   where            scale      start
//       {&SleepingView::background,  "sleepview_bg.png",      {},     0,  At(384, 512),    Uniform(), Start().Busy(5.5f)},
//       {&SleepingView::alarmClock,  "sleepview_alamclock.png", &SleepingView::clockLayer, 0, At(620, 350), Uniform(), {}},
//   };
//   ...
//   BuildLayout<SleepingView>(*this, kLayout);
//
// The slot's type says what kind of node the row makes: a sprite, a bar progress display showing
// the picture, a particle emitter from the file, an empty layer, a scroll view, or a text label
// (the row's picture is then its text, and Start().Text(...) its font and look). An empty parent
// is the scene layer itself; a scroll view as the parent means its content.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/geometry.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "game/app/globals.h"
#include "game/app/layout.h"
#include "game/app/scene_idioms.h"

// ---- where a node goes ---------------------------------------------------------------------------

// A position in the parent's space: a design point (through DesignScaleX/Y), a point in the parent's
// own units, or the centre of the parent's content; then unscaled units and multiples of
// I5_Height added on top.
struct Spot {
    enum class Basis : uint8_t { Design, Units, ParentCentre, DesignByY };
    Basis basis = Basis::Design;
    eng::Vec2 point;  // design point, units, or the offset from the parent's centre
    eng::Vec2 add;    // unscaled units added after the mapping
    float i5 = 0.f;   // multiples of I5_Height added to y

    // Plus unscaled units, e.g. the face raise of 70 or the 768 of a panel waiting off screen.
    constexpr Spot Plus(float dx, float dy) const {
        Spot p = *this;
        p.add = p.add + eng::Vec2{dx, dy};
        return p;
    }
    // Plus k x I5_Height on y (negative k lowers the node).
    constexpr Spot LiftI5(float k) const {
        Spot p = *this;
        p.i5 += k;
        return p;
    }
    eng::Vec2 resolve(const eng::Node* parent) const;
};

// "at design (x, y)".
constexpr Spot At(float x, float y) { return {Spot::Basis::Design, {x, y}, {}, 0.f}; }
// (x, y) in the parent's own units, not scaled.
constexpr Spot Units(float x, float y) { return {Spot::Basis::Units, {x, y}, {}, 0.f}; }
// The centre of the parent's content size, plus (dx, dy) units.
constexpr Spot ParentCentre(float dx = 0.f, float dy = 0.f) { return {Spot::Basis::ParentCentre, {dx, dy}, {}, 0.f}; }
// Far off screen, where nodes wait while not in use.
constexpr Spot Parked() { return Units(100000.f, 100000.f); }
// (DesignScaleY(x), DesignScaleY(y)): a panel whose x, too, follows the y factor.
constexpr Spot AtByY(float x, float y) { return {Spot::Basis::DesignByY, {x, y}, {}, 0.f}; }

// ---- how big -------------------------------------------------------------------------------------

struct ScaleRule {
    enum class Basis : uint8_t {
        Uniform,         // (u x kx, u x ky), u the uniform design scale
        DesignByCustom,  // (DesignScaleX(kx), ky x CustomScaleY)
        Units,           // (kx, ky) as they are
        Design,          // (DesignScaleX(kx), DesignScaleY(ky))
    };
    Basis basis = Basis::Uniform;
    float kx = 1.f, ky = 1.f;

    eng::Vec2 resolve() const;
};

// Scaled to the uniform design scale, or k times it.
constexpr ScaleRule Uniform(float k = 1.f) { return {ScaleRule::Basis::Uniform, k, k}; }
// x scale DesignScaleX(kx), y scale ky x CustomScaleY ("DesignScaleX(1) by CustomScaleY").
constexpr ScaleRule DesignByCustom(float kx = 1.f, float ky = 1.f) { return {ScaleRule::Basis::DesignByCustom, kx, ky}; }
// A plain scale, not mapped (1 for children laid out in their parent's units, 0 for things that grow in).
constexpr ScaleRule Plain(float k) { return {ScaleRule::Basis::Units, k, k}; }
// Scaled per axis: x scale DesignScaleX(kx), y scale DesignScaleY(ky).
constexpr ScaleRule AxisScaled(float kx = 1.f, float ky = 1.f) { return {ScaleRule::Basis::Design, kx, ky}; }

// ---- how a text label looks ----------------------------------------------------------------------

struct TextStyle {
    const char* font = nullptr;  // "fonts/arial.ttf"
    float size = 0.f;
    bool bold = false;
    eng::Color4B colour{255, 255, 255, 255};
    bool shadow = false;
    eng::Color4B shadowColour{0, 0, 0, 255};
    eng::Vec2 shadowOffset;

    constexpr TextStyle Bold() const { TextStyle t = *this; t.bold = true; return t; }
    constexpr TextStyle Colour(uint8_t r, uint8_t g, uint8_t b) const {
        TextStyle t = *this;
        t.colour = {r, g, b, 255};
        return t;
    }
    // A drop shadow, no blur.
    constexpr TextStyle Shadow(eng::Color4B c, eng::Vec2 offset) const {
        TextStyle t = *this;
        t.shadow = true;
        t.shadowColour = c;
        t.shadowOffset = offset;
        return t;
    }
};

// A TrueType font file at a size.
constexpr TextStyle Font(const char* file, float size) {
    TextStyle t;
    t.font = file;
    t.size = size;
    return t;
}

// ---- how it starts -------------------------------------------------------------------------------

struct Start {
    bool hidden = false;
    uint8_t opacity = 255;
    float rotation = 0.f;
    bool anchored = false;
    eng::Vec2 anchor;
    bool flippedX = false;
    bool stopped = false;    // emitters: made stopped, shown only once restarted
    float busyFor = 0.f;     // a delay action run at once: the node's busy guard
    bool bar = false;        // progress displays: the bar set up below
    eng::Vec2 barMidpoint;
    eng::Vec2 barRate;
    float barPercent = 0.f;
    TextStyle text;          // labels: font and look
    bool grouped = false;    // emitters: particles follow the emitter
    bool scroller = false;   // scroll views: the set-up below
    eng::Vec2 scrollView;    // width in units, height in multiples of the parent's height
    eng::Vec2 scrollContent; // the same for the content
    eng::Vec2 scrollOffset;

    constexpr Start Hidden() const { Start s = *this; s.hidden = true; return s; }
    constexpr Start Opacity(uint8_t o) const { Start s = *this; s.opacity = o; return s; }
    constexpr Start Rotation(float degrees) const { Start s = *this; s.rotation = degrees; return s; }
    constexpr Start Anchor(float ax, float ay) const {
        Start s = *this;
        s.anchored = true;
        s.anchor = {ax, ay};
        return s;
    }
    constexpr Start FlippedX() const { Start s = *this; s.flippedX = true; return s; }
    constexpr Start Stopped() const { Start s = *this; s.stopped = true; return s; }
    constexpr Start Busy(float seconds) const { Start s = *this; s.busyFor = seconds; return s; }
    constexpr Start Bar(eng::Vec2 midpoint, eng::Vec2 rate, float percent) const {
        Start s = *this;
        s.bar = true;
        s.barMidpoint = midpoint;
        s.barRate = rate;
        s.barPercent = percent;
        return s;
    }
    constexpr Start Text(const TextStyle& style) const { Start s = *this; s.text = style; return s; }
    constexpr Start Grouped() const { Start s = *this; s.grouped = true; return s; }
    // A horizontal scroll view with touch off (the scene turns it on): its view and its content are
    // `width` units wide by `heights` times the parent's height, scrolled to `offset`.
    constexpr Start HorizontalScroller(float viewWidth, float viewHeights, float contentWidth, float contentHeights,
                                       eng::Vec2 offset) const {
        Start s = *this;
        s.scroller = true;
        s.scrollView = {viewWidth, viewHeights};
        s.scrollContent = {contentWidth, contentHeights};
        s.scrollOffset = offset;
        return s;
    }
};

// ---- rows ----------------------------------------------------------------------------------------

// Where the scene keeps the node a row makes; its type tells the kind of node.
template <class Owner>
using NodeSlot = std::variant<eng::Sprite* Owner::*, eng::ProgressTimer* Owner::*, eng::ParticleSystem* Owner::*,
                              eng::Layer* Owner::*, eng::Label* Owner::*, eng::ScrollView* Owner::*>;
// The parent of a row: the scene layer itself (empty) or a node an earlier row made (for a scroll
// view, its content).
template <class Owner>
using ParentSlot = std::variant<std::monostate, eng::Sprite* Owner::*, eng::Layer* Owner::*, eng::ScrollView* Owner::*>;

template <class Owner>
struct NodeRow {
    NodeSlot<Owner> slot;
    const char* picture;  // the picture, the bar's picture, the particle file or the label's text; null for a layer
    ParentSlot<Owner> parent;
    int z;
    Spot where;
    ScaleRule scale;
    Start start;
};

// Makes one node of a kind, unplaced (null kind-specific picture for a layer).
eng::Sprite* MakeSpriteNode(const char* picture);
eng::ProgressTimer* MakeBarNode(const char* picture);
eng::ParticleSystem* MakeEmitterNode(const char* file, bool stopped);
eng::Label* MakeLabelNode(const char* text, const TextStyle& style);
// A scroll view set up as `start` says, its sizes taken from `parent`'s height.
eng::ScrollView* MakeScrollNode(const Start& start, const eng::Node* parent);
// Places and sets up a node as a row says and adds it to `parent`.
void ApplyRow(eng::Node* node, eng::Node* parent, int z, const Spot& where, const ScaleRule& scale, const Start& start);

// Builds every row in order, keeping each node in its slot of `owner`; `owner` is the scene layer.
template <class Owner>
void BuildLayout(Owner& owner, std::span<const NodeRow<Owner>> rows) {
    for (const NodeRow<Owner>& row : rows) {
        eng::Node* parent = std::visit(
            [&](auto slot) -> eng::Node* {
                if constexpr (std::is_same_v<decltype(slot), std::monostate>) return &owner;
                else if constexpr (std::is_same_v<decltype(slot), eng::ScrollView* Owner::*>)
                    return owner.*slot ? (owner.*slot)->getContainer() : nullptr;
                else return owner.*slot;
            },
            row.parent);
        if (!parent) parent = &owner;
        eng::Node* made = std::visit(
            [&](auto slot) -> eng::Node* {
                using Pointer = std::remove_reference_t<decltype(owner.*slot)>;
                Pointer node = nullptr;
                if constexpr (std::is_same_v<Pointer, eng::Sprite*>) node = MakeSpriteNode(row.picture);
                else if constexpr (std::is_same_v<Pointer, eng::ProgressTimer*>) node = MakeBarNode(row.picture);
                else if constexpr (std::is_same_v<Pointer, eng::ParticleSystem*>)
                    node = MakeEmitterNode(row.picture, row.start.stopped);
                else if constexpr (std::is_same_v<Pointer, eng::Label*>) node = MakeLabelNode(row.picture, row.start.text);
                else if constexpr (std::is_same_v<Pointer, eng::ScrollView*>) node = MakeScrollNode(row.start, parent);
                else node = eng::Layer::create();
                owner.*slot = node;
                return node;
            },
            row.slot);
        ApplyRow(made, parent, row.z, row.where, row.scale, row.start);
    }
}

// Rows of alike nodes that member pointers cannot name one by one (markers, drops, hairs, slots):
// entry k is a sprite of pictures[k] -- or of the one `picture` -- at places[k], added to `parent`
// and set up alike. An empty picture name leaves entry k null, a gap in a numbered row.
void BuildSpriteArray(std::span<eng::Sprite*> nodes, eng::Node* parent, std::span<const std::string> pictures,
                      std::span<const Spot> places, int z, const ScaleRule& scale, const Start& start);
void BuildSpriteArray(std::span<eng::Sprite*> nodes, eng::Node* parent, const char* picture,
                      std::span<const Spot> places, int z, const ScaleRule& scale, const Start& start);

// The pictures a table's rows show (sprites' and bars'; emitters, labels and layers have none), each
// once, in row order: what a scene that follows has decoded ahead of it.
template <class Owner>
std::vector<std::string> LayoutPictures(std::span<const NodeRow<Owner>> rows) {
    std::vector<std::string> pictures;
    for (const NodeRow<Owner>& row : rows) {
        const bool shown = std::holds_alternative<eng::Sprite* Owner::*>(row.slot) ||
                           std::holds_alternative<eng::ProgressTimer* Owner::*>(row.slot);
        if (shown && row.picture && *row.picture) AddPictures(pictures, {row.picture});
    }
    return pictures;
}
