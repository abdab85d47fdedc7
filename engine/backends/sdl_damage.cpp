// Kept frames for SdlRenderer: a recorded frame redrawn only where it changed. The damage (world
// rectangles) is carried onto the output, widened by a pixel each way and rounded out to whole
// tiles; the damaged tiles are gathered into a few rectangles, and in each the whole frame is
// drawn again (quads outside it are not handed to SDL). Every pixel
// inside sees what a full redraw would draw there, in the same order, and the pixels outside
// keep the last frame, which drew them the same.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl_renderer.h"
#include "engine/draw_list.h"

namespace eng::backends {

struct SdlRenderer::TileRect {
    int x0, x1, y0, y1;  // tiles, ends excluded
};

namespace {

using TileRect = SdlRenderer::TileRect;

// Beyond this many rectangles the damaged tiles are gathered by bands of rows instead.
constexpr size_t kMaxRects = 16;
constexpr int kBandRows = 8;


// Runs of damaged tiles along each row, a run carried down while the row below has the same one.
std::vector<TileRect> runsOf(const std::vector<uint8_t>& tiles, int cols, int rows) {
    std::vector<TileRect> done, open, next;
    for (int y = 0; y < rows; ++y) {
        next.clear();
        for (int x = 0; x < cols;) {
            if (!tiles[static_cast<size_t>(y * cols + x)]) {
                ++x;
                continue;
            }
            int e = x;
            while (e < cols && tiles[static_cast<size_t>(y * cols + e)]) ++e;
            auto same = std::find_if(open.begin(), open.end(), [&](const TileRect& r) { return r.x0 == x && r.x1 == e; });
            if (same != open.end()) {
                TileRect r = *same;
                r.y1 = y + 1;
                open.erase(same);
                next.push_back(r);
            } else {
                next.push_back({x, e, y, y + 1});
            }
            x = e;
        }
        done.insert(done.end(), open.begin(), open.end());
        open.swap(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

// The damaged tiles of each band of rows as one rectangle, bands of the same width joined.
std::vector<TileRect> bandsOf(const std::vector<uint8_t>& tiles, int cols, int rows) {
    std::vector<TileRect> out;
    for (int y0 = 0; y0 < rows; y0 += kBandRows) {
        const int y1 = std::min(rows, y0 + kBandRows);
        TileRect box{cols, 0, rows, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < cols; ++x)
                if (tiles[static_cast<size_t>(y * cols + x)]) {
                    box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x + 1);
                    box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y + 1);
                }
        if (box.x1 <= box.x0) continue;
        if (!out.empty() && out.back().x0 == box.x0 && out.back().x1 == box.x1 && out.back().y1 == y0)
            out.back().y1 = box.y1;
        else
            out.push_back(box);
    }
    return out;
}

}  // namespace

// A picture cut by a clip inside the frame is stretched by SDL narrowed at the clip; where it also
// crossed the edge of a redrawn rectangle SDL would stretch it whole and cut the copy instead,
// which samples other texels. So a rectangle reaching into such a picture takes it in whole.
void SdlRenderer::widenForClips(const DrawList& frame, std::vector<TileRect>& rects, int w, int h) const {
    const int t = kDamageTile;
    struct Cut {
        int x0, x1, y0, y1;  // tiles round the picture
    };
    std::vector<Cut> cuts;
    for (size_t i = 0; i < frame.drawCount(); ++i) {
        Rect b, c;
        if (!frame.clippedQuad(i, &b, &c)) continue;
        const float x0 = std::floor(b.minX() * sx_) - 1.f, x1 = std::ceil(b.maxX() * sx_) + 1.f;
        const float y0 = std::floor(outHeight() - b.maxY() * sy_) - 1.f, y1 = std::ceil(outHeight() - b.minY() * sy_) + 1.f;
        // Inside the frame as SDL rounds it (a pixel either way counted in): one crossing the
        // frame's edge is stretched whole in both ways.
        const float fx0 = b.minX() * sx_, fx1 = b.maxX() * sx_;
        const float fy0 = outHeight() - b.maxY() * sy_, fy1 = outHeight() - b.minY() * sy_;
        const bool inFrame = fx0 >= -1.f && fy0 >= -1.f && fx1 <= outWidth() + 1.f && fy1 <= outHeight() + 1.f;
        // The clip as pixels, its edges rounded inwards (SDL's are rounded to the nearest).
        const float cx0 = std::ceil(c.minX() * sx_), cx1 = std::floor(c.maxX() * sx_);
        const float cy0 = std::ceil(outHeight() - c.maxY() * sy_), cy1 = std::floor(outHeight() - c.minY() * sy_);
        const bool insideClip = x0 >= cx0 && x1 <= cx1 && y0 >= cy0 && y1 <= cy1;
        // ... and rounded outwards, for whether it shows at all.
        const bool meetsClip = x1 > cx0 - 1.f && x0 < cx1 + 1.f && y1 > cy0 - 1.f && y0 < cy1 + 1.f;
        if (!inFrame || insideClip || !meetsClip) continue;
        cuts.push_back({std::max(0, static_cast<int>(x0)) / t, (std::min(static_cast<int>(x1), w) + t - 1) / t,
                        std::max(0, static_cast<int>(y0)) / t, (std::min(static_cast<int>(y1), h) + t - 1) / t});
    }
    if (cuts.empty()) return;
    for (TileRect& r : rects)
        for (bool grown = true; grown;) {
            grown = false;
            for (const Cut& k : cuts) {
                const bool meets = k.x0 < r.x1 && k.x1 > r.x0 && k.y0 < r.y1 && k.y1 > r.y0;
                const bool inside = k.x0 >= r.x0 && k.x1 <= r.x1 && k.y0 >= r.y0 && k.y1 <= r.y1;
                if (!meets || inside) continue;
                r = {std::min(r.x0, k.x0), std::max(r.x1, k.x1), std::min(r.y0, k.y0), std::max(r.y1, k.y1)};
                grown = true;
            }
        }
}

uint64_t SdlRenderer::keptFrame() const { return keepsFrame_ && renderer_ ? stamp_ : 0; }

void SdlRenderer::drawRecorded(Size design, const DrawList& frame, const std::vector<Rect>* damage) {
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
    const bool software = (info_.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The last frame's output size is still in outW_ x outH_: a new size keeps nothing.
    if (!damage || !software || !keepsFrame_ || w <= 0 || h <= 0 || w != outW_ || h != outH_) {
        redrawnShare_ = damagedShare_ = 1.0;
        redrawn_.assign(1, SDL_Rect{0, 0, w, h});
        FrameDrawer::drawRecorded(design, frame, nullptr);
        return;
    }
    begin(design, Color4B{0, 0, 0, 255}, false);

    const int t = kDamageTile;
    const int cols = (w + t - 1) / t, rows = (h + t - 1) / t;
    tiles_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    for (const Rect& r : *damage) {
        const float fx0 = std::floor(r.minX() * sx_) - 1.f, fx1 = std::ceil(r.maxX() * sx_) + 1.f;
        const float fy0 = std::floor(outHeight() - r.maxY() * sy_) - 1.f;
        const float fy1 = std::ceil(outHeight() - r.minY() * sy_) + 1.f;
        int x0 = 0, x1 = w, y0 = 0, y1 = h;
        if (std::isfinite(fx0) && std::isfinite(fx1) && std::isfinite(fy0) && std::isfinite(fy1)) {
            x0 = static_cast<int>(std::clamp(fx0, 0.f, outWidth()));
            x1 = static_cast<int>(std::clamp(fx1, 0.f, outWidth()));
            y0 = static_cast<int>(std::clamp(fy0, 0.f, outHeight()));
            y1 = static_cast<int>(std::clamp(fy1, 0.f, outHeight()));
        }
        if (x1 <= x0 || y1 <= y0) continue;
        for (int ty = y0 / t; ty <= (y1 - 1) / t; ++ty)
            for (int tx = x0 / t; tx <= (x1 - 1) / t; ++tx) tiles_[static_cast<size_t>(ty * cols + tx)] = 1;
    }
    const size_t damaged = static_cast<size_t>(std::count(tiles_.begin(), tiles_.end(), uint8_t{1}));
    redrawnShare_ = damagedShare_ = static_cast<double>(damaged) / static_cast<double>(tiles_.size());

    std::vector<TileRect> rects = runsOf(tiles_, cols, rows);
    if (rects.size() > kMaxRects) rects = bandsOf(tiles_, cols, rows);
    widenForClips(frame, rects, w, h);
    if (rects.empty()) {
        redrawn_.clear();
        return;
    }
    // What each way costs, in pixels SDL touches: every rectangle's own, and for every entry
    // reaching into it its whole area (SDL stretches a picture that crosses the edge of what it
    // draws into whole, into a picture of its own, before it cuts it). One rectangle round all
    // the damage, or the whole frame, may cost less than several.
    std::vector<Rect> reach;
    reach.reserve(frame.drawCount());
    for (size_t i = 0; i < frame.drawCount(); ++i) {
        Rect b;
        if (!frame.entryBounds(i, &b)) continue;
        reach.push_back(Rect{b.minX() * sx_, outHeight() - b.maxY() * sy_, b.size.width * sx_, b.size.height * sy_});
    }
    auto cost = [&reach, w, h](const std::vector<TileRect>& set) {
        double sum = 0.0;
        for (const TileRect& r : set) {
            const Rect area{static_cast<float>(r.x0 * t), static_cast<float>(r.y0 * t),
                            static_cast<float>(std::min(w, r.x1 * t) - r.x0 * t),
                            static_cast<float>(std::min(h, r.y1 * t) - r.y0 * t)};
            sum += static_cast<double>(area.size.width) * area.size.height;
            for (const Rect& b : reach)
                if (b.maxX() >= area.minX() && b.minX() <= area.maxX() && b.maxY() >= area.minY() && b.minY() <= area.maxY())
                    sum += std::max(1.0, static_cast<double>(b.size.width) * b.size.height);
        }
        return sum;
    };
    TileRect all{cols, 0, rows, 0};
    for (const TileRect& r : rects)
        all = {std::min(all.x0, r.x0), std::max(all.x1, r.x1), std::min(all.y0, r.y0), std::max(all.y1, r.y1)};
    std::vector<TileRect> one{all};
    widenForClips(frame, one, w, h);
    const double several = cost(rects), single = rects.size() > 1 ? cost(one) : several;
    const double whole = cost({TileRect{0, cols, 0, rows}});
    if (whole <= std::min(several, single)) {
        redrawnShare_ = 1.0;
        redrawn_.assign(1, SDL_Rect{0, 0, w, h});
        FrameDrawer::drawRecorded(design, frame, nullptr);
        return;
    }
    if (single < several) rects = one;
    redrawn_.clear();
    for (const TileRect& r : rects) {
        const int x0 = r.x0 * t, y0 = r.y0 * t;
        const SDL_Rect px{x0, y0, std::min(w, r.x1 * t) - x0, std::min(h, r.y1 * t) - y0};
        redrawn_.push_back(px);
        redrawIn(px, frame);
    }
    finish();
}

// The frame drawn into a picture the size of the rectangle, then copied into place. SDL cuts a
// stretched picture at a clip by narrowing its source, which moves its texels; at the edge of
// what it draws into it stretches the picture whole first and cuts the copy, as in a frame where
// the picture shows whole. The viewport carries the frame's pixels onto the picture.
void SdlRenderer::redrawIn(const SDL_Rect& px, const DrawList& frame) {
    flush();
    SDL_Texture* part = nullptr;
    {
        const DriverCalls calls;
        part = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, px.w, px.h);
        if (!part || SDL_SetRenderTarget(renderer_, part) != 0) {
            if (part) SDL_DestroyTexture(part);
            return;
        }
        const SDL_Rect view{-px.x, -px.y, outW_, outH_};
        SDL_RenderSetViewport(renderer_, &view);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // The rectangle as the clip (in the frame's pixels, as the viewport shows them): nothing
    // wholly outside it goes to SDL.
    clips_.assign(1, Clip{px, false});
    applyClip();
    frame.replay(*this);
    flush();
    clips_.clear();
    const DriverCalls calls;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(part, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, part, nullptr, &px);
    SDL_DestroyTexture(part);
    ++stamp_;
}

}  // namespace eng::backends
