#include "engine/backends/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/texture.h"

namespace eng::backends {

namespace {

// What a Texture's backendData holds for the SDL backend: one upload per renderer that drew it.
struct Upload {
    std::weak_ptr<RendererToken> owner;
    SDL_Texture* tex = nullptr;
    unsigned revision = 0;
    bool failed = false;
};

struct Uploads {
    std::vector<Upload> list;
    ~Uploads() {
        for (Upload& u : list)
            if (u.tex && !u.owner.expired()) SDL_DestroyTexture(u.tex);
    }
};

bool sameOwner(const std::weak_ptr<RendererToken>& a, const std::shared_ptr<RendererToken>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        // Our pictures and vertex colours carry straight alpha; a file that asks for premultiplied
        // blending was made for pictures whose colour already holds the alpha, so on a straight
        // picture the same look is ordinary alpha blending.
        case BlendMode::Premultiplied: return SDL_BLENDMODE_BLEND;
        case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
        case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

int roundToInt(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), token_(std::make_shared<RendererToken>()) {
    batch_.reserve(6 * 1024);
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info_) != 0) info_ = SDL_RendererInfo{};
    // SDL's software rasteriser snaps texture coordinates to whole texels, so a corner cut at the
    // frame's edge would shift the picture by up to a texel there; it bounds its own work to the
    // clip anyway. The GPU ones interpolate in floating point: cutting changes nothing they show.
    cutsExactly_ = (info_.flags & SDL_RENDERER_SOFTWARE) == 0 && renderer_ != nullptr;
    // GPU renderers take our RGBA bytes as they are (GL_RGBA); the software one draws from ARGB.
    for (Uint32 i = 0; i < info_.num_texture_formats; ++i)
        if (info_.texture_formats[i] == SDL_PIXELFORMAT_RGBA32 && (info_.flags & SDL_RENDERER_SOFTWARE) == 0)
            uploadFormat_ = SDL_PIXELFORMAT_RGBA32;
}

SdlRenderer::~SdlRenderer() {
    // Textures of this renderer die with it; pictures that still refer to them must know.
    token_.reset();
    const DriverCalls calls;
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void SdlRenderer::begin(Size design, Color4B clear, bool clearAll) {
    ++stamp_;
    submitted_ = 0;
    nonFinite_ = 0;
    batch_.clear();
    batchTex_ = nullptr;
    clips_.clear();
    if (SDL_GetRendererOutputSize(renderer_, &outW_, &outH_) != 0) outW_ = outH_ = 0;
    sx_ = design.width > 0.f && std::isfinite(design.width) ? outWidth() / design.width : 1.f;
    sy_ = design.height > 0.f && std::isfinite(design.height) ? outHeight() / design.height : 1.f;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    if (clearAll) SDL_RenderClear(renderer_);
}

void SdlRenderer::finish() {
    flush();
    const DriverCalls calls;
    SDL_RenderFlush(renderer_);
}

DrawContext& SdlRenderer::beginFrame(Size design) {
    begin(design, Color4B{0, 0, 0, 255});
    return *this;
}

void SdlRenderer::endFrame() {
    while (!clips_.empty()) popClip();
    finish();
}

// ---- pictures -------------------------------------------------------------------------------

void SdlRenderer::prepareTexture(const Texture& tex) {
    if (tex.valid()) textureFor(tex);
}

SDL_Texture* SdlRenderer::textureFor(const Texture& tex) {
    // backendData is the backend's own (mutable) slot on the shared picture.
    if (!tex.backendData) tex.backendData = std::make_shared<Uploads>();
    auto* uploads = static_cast<Uploads*>(tex.backendData.get());

    Upload* up = nullptr;
    for (Upload& u : uploads->list)
        if (sameOwner(u.owner, token_)) {
            up = &u;
            break;
        }
    if (up && up->failed) return nullptr;
    if (up && up->revision == tex.revision) return up->tex;

    if (!up) {
        std::erase_if(uploads->list, [](const Upload& u) { return u.owner.expired(); });
        uploads->list.push_back(Upload{token_, nullptr, 0, false});
        up = &uploads->list.back();
    }
    flush();  // the batch may still use the old copy

    // Every picture arrives as RGBA (decoded at load, drawn text, render targets).
    const size_t need = static_cast<size_t>(tex.width) * static_cast<size_t>(tex.height) * 4;
    if (!tex.pixels || tex.pixels->size() < need) {
        std::fprintf(stderr, "engine: picture \"%s\" has fewer pixels than its size\n", tex.name.c_str());
        up->failed = true;
        return nullptr;
    }
    int w = 0, h = 0;
    if (up->tex) SDL_QueryTexture(up->tex, nullptr, nullptr, &w, &h);
    if (!up->tex || w != tex.width || h != tex.height) {
        if (up->tex) SDL_DestroyTexture(up->tex);
        up->tex = SDL_CreateTexture(renderer_, uploadFormat_, SDL_TEXTUREACCESS_STATIC, tex.width, tex.height);
        if (!up->tex) {
            std::fprintf(stderr, "engine: cannot make picture \"%s\": %s\n", tex.name.c_str(), SDL_GetError());
            up->failed = true;
            return nullptr;
        }
        SDL_SetTextureScaleMode(up->tex, SDL_ScaleModeLinear);
    }
    if (uploadFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(up->tex, nullptr, tex.pixels->data(), tex.width * 4);
    } else {
        std::vector<unsigned char> argb(need);
        SDL_ConvertPixels(tex.width, tex.height, SDL_PIXELFORMAT_RGBA32, tex.pixels->data(), tex.width * 4,
                          uploadFormat_, argb.data(), tex.width * 4);
        SDL_UpdateTexture(up->tex, nullptr, argb.data(), tex.width * 4);
    }
    up->revision = tex.revision;
    return up->tex;
}

// ---- batching -------------------------------------------------------------------------------

SDL_Vertex* SdlRenderer::reserve(SDL_Texture* tex, BlendMode blend, size_t n) {
    if (!batch_.empty() && (tex != batchTex_ || blend != batchBlend_)) flush();
    batchTex_ = tex;
    batchBlend_ = blend;
    const size_t at = batch_.size();
    batch_.resize(at + n);
    return batch_.data() + at;
}

void SdlRenderer::flush() {
    if (batch_.empty()) return;
    const SDL_BlendMode mode = sdlBlend(batchBlend_);
    const DriverCalls calls;
    if (batchTex_)
        SDL_SetTextureBlendMode(batchTex_, mode);
    else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_RenderGeometry(renderer_, batchTex_, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    submitted_ += batch_.size();
    ++stamp_;
    batch_.clear();
}

void SdlRenderer::quad(SDL_Texture* tex, BlendMode blend, const Affine& m, Size size, SDL_Color color,
                       Vec2 uvTopLeft, Vec2 uvBottomRight) {
    // Corners of (0, 0, w, h): bottom-left, bottom-right, top-right, top-left (in turn round the
    // edge). The picture's top row (v0) belongs to the top edge y = h.
    const float w = size.width, h = size.height;
    const float u0 = uvTopLeft.x, v0 = uvTopLeft.y, u1 = uvBottomRight.x, v1 = uvBottomRight.y;
    const Corner c[4] = {{m.tx, m.ty, u0, v1},
                         {m.a * w + m.tx, m.b * w + m.ty, u1, v1},
                         {m.a * w + m.c * h + m.tx, m.b * w + m.d * h + m.ty, u1, v0},
                         {m.c * h + m.tx, m.d * h + m.ty, u0, v0}};
    for (const Corner& k : c)
        if (!std::isfinite(k.x) || !std::isfinite(k.y)) ++nonFinite_;
    if (clipGeometry_) {
        const Rect bounds = boundsOf(c);
        const float minX = bounds.minX(), maxX = bounds.maxX(), minY = bounds.minY(), maxY = bounds.maxY();
        // What can be seen: the output, or the clip inside it.
        float x0 = 0.f, y0 = 0.f, x1 = outWidth(), y1 = outHeight();
        if (!clips_.empty()) {
            const SDL_Rect& r = clips_.back().rect;
            x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
            x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
        }
        if (!(maxX > x0 && minX < x1 && maxY > y0 && minY < y1)) return;
        const float W = outWidth(), H = outHeight();
        if (cutsExactly_ && (minX < 0.f || maxX > W || minY < 0.f || maxY > H)) {
            clippedQuad(tex, blend, c, color);
            return;
        }
    }
    SDL_Vertex* v = reserve(tex, blend, 6);
    v[0] = {{c[0].x, c[0].y}, color, {c[0].u, c[0].v}};
    v[1] = {{c[1].x, c[1].y}, color, {c[1].u, c[1].v}};
    v[2] = {{c[3].x, c[3].y}, color, {c[3].u, c[3].v}};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {{c[2].x, c[2].y}, color, {c[2].u, c[2].v}};
}

void SdlRenderer::clippedQuad(SDL_Texture* tex, BlendMode blend, const Corner* corners, SDL_Color color) {
    // The quad cut to the output, one edge at a time (a convex polygon stays convex: at most 8
    // corners). Positions and texture coordinates are affine along every edge, so the cut points
    // take their coordinates by linear interpolation, exactly.
    Corner a[8], b[8];
    int n = 4;
    std::copy(corners, corners + 4, a);
    const float W = outWidth(), H = outHeight();
    auto cut = [&](auto inside, auto at) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Corner& p = a[i];
            const Corner& q = a[(i + 1) % n];
            const bool pin = inside(p), qin = inside(q);
            if (pin) b[m++] = p;
            if (pin != qin) b[m++] = at(p, q);
        }
        n = m;
        std::copy(b, b + m, a);
    };
    auto lerp = [](const Corner& p, const Corner& q, float t) {
        return Corner{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t};
    };
    auto atX = [&](float edge) {
        return [&lerp, edge](const Corner& p, const Corner& q) {
            Corner r = lerp(p, q, (edge - p.x) / (q.x - p.x));
            r.x = edge;
            return r;
        };
    };
    auto atY = [&](float edge) {
        return [&lerp, edge](const Corner& p, const Corner& q) {
            Corner r = lerp(p, q, (edge - p.y) / (q.y - p.y));
            r.y = edge;
            return r;
        };
    };
    cut([](const Corner& p) { return p.x >= 0.f; }, atX(0.f));
    if (n >= 3) cut([W](const Corner& p) { return p.x <= W; }, atX(W));
    if (n >= 3) cut([](const Corner& p) { return p.y >= 0.f; }, atY(0.f));
    if (n >= 3) cut([H](const Corner& p) { return p.y <= H; }, atY(H));
    if (n < 3) return;
    SDL_Vertex* v = reserve(tex, blend, static_cast<size_t>(n - 2) * 3);
    auto vertex = [&](const Corner& k) { return SDL_Vertex{{k.x, k.y}, color, {k.u, k.v}}; };
    for (int i = 1; i + 1 < n; ++i) {
        *v++ = vertex(a[0]);
        *v++ = vertex(a[i]);
        *v++ = vertex(a[i + 1]);
    }
}

// ---- DrawContext ----------------------------------------------------------------------------

void SdlRenderer::drawQuad(const DrawQuad& q) {
    if (!clips_.empty() && clips_.back().empty) return;
    if (q.color.a == 0) return;
    SDL_Texture* t = nullptr;
    if (q.texture) {
        if (!q.texture->valid()) return;
        t = textureFor(*q.texture);
        if (!t) return;
    }
    quad(t, q.blend, designToPixels() * q.toWorld, q.size, SDL_Color{q.color.r, q.color.g, q.color.b, q.color.a},
         q.uvTopLeft, q.uvBottomRight);
}

void SdlRenderer::drawTriangles(const Texture* tex, const DrawVertex* v, size_t count, BlendMode blend) {
    if (!v || count < 3) return;
    if (!clips_.empty() && clips_.back().empty) return;
    SDL_Texture* t = nullptr;
    if (tex) {
        if (!tex->valid()) return;
        t = textureFor(*tex);
        if (!t) return;
    }
    count -= count % 3;
    SDL_Vertex* out = reserve(t, blend, count);
    const float W = outWidth(), H = outHeight();
    size_t kept = 0;
    for (size_t i = 0; i < count; i += 3) {
        SDL_Vertex* tri = out + kept;
        for (size_t k = 0; k < 3; ++k) {
            const DrawVertex& in = v[i + k];
            if (!std::isfinite(in.pos.x) || !std::isfinite(in.pos.y) || !std::isfinite(in.uv.x) || !std::isfinite(in.uv.y))
                ++nonFinite_;
            tri[k].position = {in.pos.x * sx_, H - in.pos.y * sy_};
            tri[k].color = {in.color.r, in.color.g, in.color.b, in.color.a};
            tri[k].tex_coord = {in.uv.x, in.uv.y};
        }
        // A triangle wholly beyond one edge of the output shows nothing.
        if (clipGeometry_) {
            const SDL_FPoint& p = tri[0].position;
            const SDL_FPoint& q = tri[1].position;
            const SDL_FPoint& r = tri[2].position;
            if ((p.x <= 0.f && q.x <= 0.f && r.x <= 0.f) || (p.x >= W && q.x >= W && r.x >= W) ||
                (p.y <= 0.f && q.y <= 0.f && r.y <= 0.f) || (p.y >= H && q.y >= H && r.y >= H))
                continue;
        }
        kept += 3;
    }
    batch_.resize(static_cast<size_t>(out - batch_.data()) + kept);
}

void SdlRenderer::pushClip(const Rect& r) {
    Clip c{{0, 0, 0, 0}, true};
    const float x0 = r.minX() * sx_, x1 = r.maxX() * sx_;
    const float y0 = outHeight() - r.maxY() * sy_, y1 = outHeight() - r.minY() * sy_;
    if (!r.isEmpty() && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
        int l = std::max(0, roundToInt(x0)), t = std::max(0, roundToInt(y0));
        int rr = std::min(outW_, roundToInt(x1)), b = std::min(outH_, roundToInt(y1));
        if (!clips_.empty()) {
            const SDL_Rect& p = clips_.back().rect;
            l = std::max(l, p.x);
            t = std::max(t, p.y);
            rr = std::min(rr, p.x + p.w);
            b = std::min(b, p.y + p.h);
        }
        if (rr > l && b > t && (clips_.empty() || !clips_.back().empty)) c = {{l, t, rr - l, b - t}, false};
    }
    flush();
    clips_.push_back(c);
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty() || clips_.back().empty)
        SDL_RenderSetClipRect(renderer_, nullptr);  // an empty clip draws nothing at all (checked above)
    else
        SDL_RenderSetClipRect(renderer_, &clips_.back().rect);
}

}  // namespace eng::backends
