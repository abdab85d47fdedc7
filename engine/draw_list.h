// A frame as plain data, and what changed since the last one.
//
// DrawList records what the director hands a drawer in one frame (quads, triangles, clips; each
// picture by its identity and pixel revision, so a render texture written or a label re-drawn
// counts as a change) and can hand it on again. Two lists compared give the damage: for every
// entry that differs (position by position; or, where an entry came or went and that damages
// less, everything between what both lists begin and end with alike), the world rectangles it
// covered before and covers now (each cut to its clip). Outside the damage, every pixel sees the same drawing in the same order,
// so a drawer that kept the last frame only has to redraw the damage.
//
// ChangeTracker is a FrameDrawer in front of another one: it records the frame, and at its end
// hands it on whole, only its damage, or (a frame that changes nothing) not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/draw.h"

namespace eng {

class DrawList final : public DrawContext {
public:
    void clear();
    bool empty() const { return commands_.empty(); }
    // Entries drawn (quads and triangle runs; clips not counted).
    size_t drawCount() const { return draws_.size(); }
    // The world rectangle entry i may draw in (cut to its clip); false when it shows nothing or has
    // no finite bounds.
    bool entryBounds(size_t i, Rect* out) const { return i < draws_.size() && draws_[i].finite && visibleBounds(draws_[i], out); }
    // A quad's whole world rectangle and the clip it is drawn under; false for triangles, for a
    // quad drawn without a clip and for one without finite bounds.
    bool clippedQuad(size_t i, Rect* bounds, Rect* clip) const {
        if (i >= draws_.size() || draws_[i].triangles || draws_[i].clip < 0 || !draws_[i].finite) return false;
        *bounds = draws_[i].bounds;
        *clip = clips_[static_cast<size_t>(draws_[i].clip)].effective;
        return true;
    }

    void drawQuad(const DrawQuad& quad) override;
    void drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    // Drops the clips still open (the end of a frame).
    void closeClips();

    // Hands the list to another context, in the order recorded.
    void replay(DrawContext& ctx) const;

    // Whether both lists draw the same: equal entries (pictures by identity and revision) under
    // equal clips, in the same order.
    bool sameAs(const DrawList& other) const;
    // The world rectangles where `now` may draw differently from `before`; false (and nothing
    // added) when a change has no finite bounds, so that the whole frame is to be redrawn.
    static bool damage(const DrawList& before, const DrawList& now, std::vector<Rect>* out);

private:
    struct ClipState {
        int parent;     // -1: none
        Rect pushed;    // as handed over
        Rect effective; // intersected with the parent's
    };
    struct Draw {
        bool triangles = false;
        BlendMode blend = BlendMode::Alpha;
        const Texture* texture = nullptr;
        uint64_t serial = 0;
        unsigned revision = 0;
        DrawQuad quad;         // quads
        size_t first = 0;      // triangles: their vertices in vertices_
        size_t count = 0;
        int clip = -1;
        Rect bounds;           // world, not yet cut to the clip
        bool finite = true;
    };
    struct Command {
        enum Kind : uint8_t { DrawEntry, Push, Pop } kind;
        size_t index;  // into draws_ or clips_
    };
    bool sameDraw(const Draw& a, const DrawList& other, const Draw& b) const;
    bool sameClip(int a, const DrawList& other, int b) const;
    // The draw's bounds cut to its clip; false when it shows nothing.
    bool visibleBounds(const Draw& d, Rect* out) const;

    std::vector<Command> commands_;
    std::vector<Draw> draws_;
    std::vector<DrawVertex> vertices_;
    std::vector<ClipState> clips_;
    int current_ = -1;
    int depth_ = 0;
};

class ChangeTracker final : public FrameDrawer {
public:
    explicit ChangeTracker(FrameDrawer& inner) : inner_(inner) {}
    // The drawer it hands frames to.
    FrameDrawer& inner() const { return inner_; }

    DrawContext& beginFrame(Size design) override;
    void endFrame() override;
    void prepareTexture(const Texture& tex) override { inner_.prepareTexture(tex); }

    // For an owner that shows the last drawn frame again by itself (a window that then skips its
    // present): frames that change nothing are skipped even when the drawer keeps nothing.
    void setSkipsUnchanged(bool on) { skipsUnchanged_ = on; }
    // Off: every frame is handed on whole (comparisons).
    void setEnabled(bool on) { enabled_ = on; }
    // The next frame is drawn whole, whatever it is (the output was lost or is to be shown again).
    void forget() { havePrevious_ = false; }
    // Called at the end of every frame with what it drew, whether drawn or skipped; what it draws
    // into the same drawer meanwhile counts as that frame.
    void setFrameObserver(std::function<void(Size design, const DrawList& frame)> f) { observer_ = std::move(f); }

    // Whether the last frame changed nothing and was not drawn.
    bool lastFrameUnchanged() const { return lastUnchanged_; }
    uint64_t framesEnded() const { return ended_; }
    uint64_t framesUnchanged() const { return unchanged_; }
    // Frames handed on with their damage only.
    uint64_t framesPartial() const { return partial_; }

private:
    FrameDrawer& inner_;
    DrawList lists_[2];
    int now_ = 0;
    Size design_;
    Size lastDesign_;
    bool havePrevious_ = false;
    uint64_t keptAfterDraw_ = 0;  // the inner drawer's kept-frame number after our last draw
    bool skipsUnchanged_ = false;
    bool enabled_ = true;
    bool lastUnchanged_ = false;
    uint64_t ended_ = 0, unchanged_ = 0, partial_ = 0;
    std::vector<Rect> damage_;
    std::function<void(Size, const DrawList&)> observer_;
};

}  // namespace eng
