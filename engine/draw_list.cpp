#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/texture.h"

namespace eng {

namespace {

bool finiteRect(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// The overlap of two rectangles; empty (zero size) when they do not meet.
Rect overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), x1 = std::min(a.maxX(), b.maxX());
    const float y0 = std::max(a.minY(), b.minY()), y1 = std::min(a.maxY(), b.maxY());
    if (!(x1 > x0) || !(y1 > y0)) return Rect{x0, y0, 0.f, 0.f};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool sameAffine(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameVertex(const DrawVertex& a, const DrawVertex& b) { return a.pos == b.pos && a.color == b.color && a.uv == b.uv; }

}  // namespace

void DrawList::clear() {
    commands_.clear();
    draws_.clear();
    vertices_.clear();
    clips_.clear();
    current_ = -1;
    depth_ = 0;
}

void DrawList::drawQuad(const DrawQuad& q) {
    Draw d;
    d.blend = q.blend;
    d.texture = q.texture;
    if (q.texture) {
        d.serial = q.texture->serial;
        d.revision = q.texture->revision;
    }
    d.quad = q;
    d.clip = current_;
    const Affine& m = q.toWorld;
    const Vec2 c[4] = {m.apply({0.f, 0.f}), m.apply({q.size.width, 0.f}), m.apply({q.size.width, q.size.height}),
                       m.apply({0.f, q.size.height})};
    d.bounds = boundsOf(c);
    d.finite = finiteRect(d.bounds);
    commands_.push_back({Command::DrawEntry, draws_.size()});
    draws_.push_back(d);
}

void DrawList::drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) {
    if (!v) count = 0;
    Draw d;
    d.triangles = true;
    d.blend = blend;
    d.texture = tex;
    if (tex) {
        d.serial = tex->serial;
        d.revision = tex->revision;
    }
    d.first = vertices_.size();
    d.count = count;
    d.clip = current_;
    vertices_.insert(vertices_.end(), v, v + count);
    if (count > 0) {
        float x0 = v[0].pos.x, x1 = x0, y0 = v[0].pos.y, y1 = y0;
        for (size_t i = 1; i < count; ++i) {
            x0 = std::min(x0, v[i].pos.x), x1 = std::max(x1, v[i].pos.x);
            y0 = std::min(y0, v[i].pos.y), y1 = std::max(y1, v[i].pos.y);
        }
        d.bounds = Rect{x0, y0, x1 - x0, y1 - y0};
        for (size_t i = 0; i < count && d.finite; ++i)
            d.finite = std::isfinite(v[i].pos.x) && std::isfinite(v[i].pos.y);
        d.finite = d.finite && finiteRect(d.bounds);
    }
    commands_.push_back({Command::DrawEntry, draws_.size()});
    draws_.push_back(d);
}

void DrawList::pushClip(const Rect& r) {
    ClipState c{current_, r, r};
    if (current_ >= 0) c.effective = overlap(clips_[static_cast<size_t>(current_)].effective, r);
    commands_.push_back({Command::Push, clips_.size()});
    current_ = static_cast<int>(clips_.size());
    clips_.push_back(c);
    ++depth_;
}

void DrawList::popClip() {
    if (depth_ == 0) return;
    commands_.push_back({Command::Pop, 0});
    current_ = clips_[static_cast<size_t>(current_)].parent;
    --depth_;
}

void DrawList::closeClips() {
    while (depth_ > 0) popClip();
}

void DrawList::replay(DrawContext& ctx) const {
    for (const Command& c : commands_) {
        switch (c.kind) {
            case Command::DrawEntry: {
                const Draw& d = draws_[c.index];
                if (d.triangles)
                    ctx.drawTriangles(d.texture, vertices_.data() + d.first, d.count, d.blend);
                else
                    ctx.drawQuad(d.quad);
                break;
            }
            case Command::Push: ctx.pushClip(clips_[c.index].pushed); break;
            case Command::Pop: ctx.popClip(); break;
        }
    }
}

bool DrawList::sameClip(int a, const DrawList& other, int b) const {
    while (a >= 0 && b >= 0) {
        const ClipState& ca = clips_[static_cast<size_t>(a)];
        const ClipState& cb = other.clips_[static_cast<size_t>(b)];
        if (!(ca.pushed == cb.pushed)) return false;
        a = ca.parent;
        b = cb.parent;
    }
    return a < 0 && b < 0;
}

bool DrawList::sameDraw(const Draw& a, const DrawList& other, const Draw& b) const {
    if (a.triangles != b.triangles || a.blend != b.blend || a.texture != b.texture || a.serial != b.serial ||
        a.revision != b.revision || !a.finite || !b.finite)
        return false;
    if (!sameClip(a.clip, other, b.clip)) return false;
    if (a.triangles) {
        if (a.count != b.count) return false;
        for (size_t i = 0; i < a.count; ++i)
            if (!sameVertex(vertices_[a.first + i], other.vertices_[b.first + i])) return false;
        return true;
    }
    const DrawQuad& p = a.quad;
    const DrawQuad& q = b.quad;
    return sameAffine(p.toWorld, q.toWorld) && p.size == q.size && p.color == q.color && p.uvTopLeft == q.uvTopLeft &&
           p.uvBottomRight == q.uvBottomRight;
}

bool DrawList::sameAs(const DrawList& other) const {
    if (commands_.size() != other.commands_.size() || draws_.size() != other.draws_.size()) return false;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& a = commands_[i];
        const Command& b = other.commands_[i];
        if (a.kind != b.kind) return false;
        if (a.kind == Command::DrawEntry && !sameDraw(draws_[a.index], other, other.draws_[b.index])) return false;
        if (a.kind == Command::Push && !(clips_[a.index].pushed == other.clips_[b.index].pushed)) return false;
    }
    return true;
}

bool DrawList::visibleBounds(const Draw& d, Rect* out) const {
    if (d.triangles && d.count < 3) return false;
    Rect r = d.bounds;
    if (d.clip >= 0) r = overlap(r, clips_[static_cast<size_t>(d.clip)].effective);
    // A line or a point still touches pixels: only a cut by a clip makes it show nothing.
    if (d.clip >= 0 && (!(r.size.width > 0.f) || !(r.size.height > 0.f))) return false;
    *out = r;
    return true;
}

bool DrawList::damage(const DrawList& before, const DrawList& now, std::vector<Rect>* out) {
    // Entries compared position by position; where they differ, what either showed is damaged.
    // Of different lengths (an entry came or went) also: what both begin and end with alike
    // matched, and everything between damaged; the smaller of the two is taken. Clips enter
    // through the entries drawn under them.
    const size_t na = before.draws_.size(), nb = now.draws_.size();
    auto add = [](std::vector<Rect>& found, const DrawList& list, const Draw& d) {
        if (!d.finite) return false;
        Rect r;
        if (list.visibleBounds(d, &r)) found.push_back(r);
        return true;
    };
    std::vector<Rect> byPosition;
    for (size_t i = 0; i < std::max(na, nb); ++i) {
        const Draw* a = i < na ? &before.draws_[i] : nullptr;
        const Draw* b = i < nb ? &now.draws_[i] : nullptr;
        if (a && b && before.sameDraw(*a, now, *b)) continue;
        if ((a && !add(byPosition, before, *a)) || (b && !add(byPosition, now, *b))) return false;
    }
    if (na != nb) {
        size_t head = 0;
        while (head < na && head < nb && before.sameDraw(before.draws_[head], now, now.draws_[head])) ++head;
        size_t tail = 0;
        while (tail < na - head && tail < nb - head &&
               before.sameDraw(before.draws_[na - 1 - tail], now, now.draws_[nb - 1 - tail]))
            ++tail;
        std::vector<Rect> between;
        bool finite = true;
        for (size_t i = head; i < na - tail && finite; ++i) finite = add(between, before, before.draws_[i]);
        for (size_t i = head; i < nb - tail && finite; ++i) finite = add(between, now, now.draws_[i]);
        auto area = [](const std::vector<Rect>& v) {
            double sum = 0.0;
            for (const Rect& r : v) sum += static_cast<double>(r.size.width) * static_cast<double>(r.size.height);
            return sum;
        };
        if (finite && area(between) < area(byPosition)) byPosition.swap(between);
    }
    out->insert(out->end(), byPosition.begin(), byPosition.end());
    return true;
}

// ---- FrameDrawer's default ---------------------------------------------------------------------

void FrameDrawer::drawRecorded(Size design, const DrawList& frame, const std::vector<Rect>*) {
    DrawContext& ctx = beginFrame(design);
    frame.replay(ctx);
    endFrame();
}

// ---- ChangeTracker ----------------------------------------------------------------------------

DrawContext& ChangeTracker::beginFrame(Size design) {
    design_ = design;
    lists_[now_].clear();
    return lists_[now_];
}

void ChangeTracker::endFrame() {
    DrawList& now = lists_[now_];
    const DrawList& before = lists_[1 - now_];
    now.closeClips();
    ++ended_;
    const uint64_t kept = inner_.keptFrame();
    const bool keptOurs = kept != 0 && kept == keptAfterDraw_;
    const bool comparable = enabled_ && havePrevious_ && design_ == lastDesign_;
    lastUnchanged_ = comparable && (keptOurs || skipsUnchanged_) && now.sameAs(before);
    if (lastUnchanged_) {
        ++unchanged_;
    } else {
        damage_.clear();
        const bool partial = comparable && keptOurs && DrawList::damage(before, now, &damage_);
        if (partial) ++partial_;
        inner_.drawRecorded(design_, now, partial ? &damage_ : nullptr);
        havePrevious_ = true;
        lastDesign_ = design_;
    }
    // The observer may draw the same frame again (a check): what it leaves is the frame kept.
    if (observer_) observer_(design_, lastUnchanged_ ? before : now);
    if (!lastUnchanged_ || keptOurs) keptAfterDraw_ = inner_.keptFrame();
    if (!lastUnchanged_) now_ = 1 - now_;
}

}  // namespace eng
